/*
 * Looks the five labels up only after the base class has evaluated the definition they come from.
 */
#include "scenes/hud/DebugWindow.h"

DebugWindow::~DebugWindow() = default;

void DebugWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("camera", camera);
    RequireChild("fps", fps);
    RequireChild("renderStats", renderStats);
    RequireChild("lightInfo", lightInfo);
    RequireChild("filterStats", filterStats);
}
