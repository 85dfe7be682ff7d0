#pragma once
// DebugWindow ("debugWin"): the race's developer window. It holds five labels the UI data fills,
// "camera", "fps", "renderStats", "lightInfo" and "filterStats", found when the window is built;
// a definition without one of them is refused ("Could not find widget '%s'", the window is not
// made). The race scene opens it with its other debug windows on the developer key.
//
// Main thread only.

#include "ui/WindowWidget.h"

class DebugWindow : public WindowWidget {
public:
    DebugWindow() = default;
    ~DebugWindow() override;

    void Eval(DataNode* node) override;

    Widget* GetCamera() const { return camera; }
    Widget* GetFps() const { return fps; }
    Widget* GetRenderStats() const { return renderStats; }
    Widget* GetLightInfo() const { return lightInfo; }
    Widget* GetFilterStats() const { return filterStats; }

private:
    // Children of the window, not owned; null until the window is built.
    Widget* camera = nullptr;
    Widget* fps = nullptr;
    Widget* renderStats = nullptr;
    Widget* lightInfo = nullptr;
    Widget* filterStats = nullptr;
};
