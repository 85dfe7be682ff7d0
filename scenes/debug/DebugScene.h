#pragma once
// The "debug" scene: a grey screen for trying windows out; R reloads it from its definition and
// G opens or closes the widget gallery "galleryWin". Its windows' actions "openModal <window>"
// and "closeModal" open a registered window as modal and close the front modal window;
// "popupMenu <window>" opens that popup menu at the pointer; "quickRace" starts an offline race
// against AI cars on the first course (game/QuickRace.h) and shows "racing". The sample list "navList" of
// "navWin" gets its disabled row (the one reading str_nav_row_off) at load: rows are disabled by
// code, not by data. A scene of windows only, without a 3-D world.

#include "engine/Scene.h"

class WindowWidget;

class DebugScene : public Scene {
public:
    DebugScene();
    bool OnKey(const KeyMessage& message) override;
    bool OnAction(Widget* source, DataNode* action) override;
    void OnLoad(DataNode* definition) override;
    // The gallery's values that only code sets: the lap time, the price, the meters, the slider
    // and the scrub. Widgets it does not find are skipped.
    static void FillGallery(WindowWidget& gallery);
};
