#pragma once
// The debug scene's window class "debugWin": a complete, empty window loaded from its definition.

#include "ui/WindowWidget.h"

class DebugWindow : public WindowWidget {
public:
    DebugWindow() = default;
};
