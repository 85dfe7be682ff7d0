#pragma once
// The race's heads-up windows the UI data names by class: the mini map ("miniMap") and the
// ranking ("rankWindow"). Complete, empty widgets loaded from their definitions; what they show
// grows here.

#include "ui/WindowWidget.h"

class MiniMapWidget : public Widget {
public:
    MiniMapWidget() = default;
    bool OnStateChanged(int) override { return false; }
};

class RankWindow : public WindowWidget {
public:
    RankWindow() = default;
};
