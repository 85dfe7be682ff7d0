#pragma once
// The "debug" scene: a grey screen for trying windows out; R reloads it from its definition and
// G opens or closes the widget gallery "galleryWin", E the data editor "dataEditorWin" and C the
// culling tester's window "cullingWin", O the options "newOptionWin" (modal, as the garage opens
// them). Its windows' actions "openModal <window>" (or "modal <window>", as the garage says it)
// and "closeModal" open a registered window as modal and close the front modal window;
// "popupMenu <window>" opens that popup menu at the pointer; "openWindow <window>" and
// "closeWindow <window>" open and close a window; "lobby" opens the lobby's channel list; "quickRace" starts an offline race
// against AI cars on the first course (game/QuickRace.h) and shows "racing", "timeAttack" a time
// attack there against the ghost of the best lap, "jumpContest" a jump contest against AI cars on
// the jump course; "playLastReplay" shows the last race in "replay".
// The sample list "navList" of
// "navWin" gets its disabled row (the one reading str_nav_row_off) at load: rows are disabled by
// code, not by data. A scene of windows only; the culling window gets a small world of its own.

#include "engine/Scene.h"

class Camera;
class SceneEnv;
class WindowWidget;

class DebugScene : public Scene {
public:
    DebugScene();
    // The culling tester's world and cameras go, its views first.
    ~DebugScene() override;
    // Turns the culling tester's tested camera.
    void Update(std::uint32_t now) override;
    bool OnKey(const KeyMessage& message) override;
    bool OnAction(Widget* source, DataNode* action) override;
    void OnLoad(DataNode* definition) override;
    // The gallery's values that only code sets: the lap time, the price, the meters, the slider
    // and the scrub. Widgets it does not find are skipped.
    static void FillGallery(WindowWidget& gallery);

private:
    // "lobby": the channel list, or the room when the session is in one. With the environment's
    // TARVENNE_DEBUG_USER and TARVENNE_DEBUG_PASSWORD and no channel server yet, that account
    // logs in first (the lobby opens when it is in); otherwise without a channel server the
    // session goes offline first and, without a car, sits in the first catalogued one.
    void OpenLobby();
    // "playLastReplay": the player's last race in the replay scene (the list without one); back
    // here when it is left.
    void PlayLastReplay();
    // Opens the named window, or closes it when it is open; false when there is none.
    bool ToggleWindow(const char* name);
    // The culling window's world, made the first time it opens: a ring of the sample car's
    // parts, a tested camera at the centre and a viewing camera above; false without a device.
    bool SetUpCullingTester();
    void ForgetCullingTester();

    // The handlers of the scene's action table (OnAction); "openModal", "openWindow" and
    // "popupMenu" are not taken when there is no such window.
    bool DoOpenModal(Widget* source, DataNode* action);
    bool DoLobby(Widget* source, DataNode* action);
    bool DoOpenWindow(Widget* source, DataNode* action);
    bool DoCloseWindow(Widget* source, DataNode* action);
    bool DoCloseModal(Widget* source, DataNode* action);
    bool DoQuickRace(Widget* source, DataNode* action);
    bool DoPlayLastReplay(Widget* source, DataNode* action);
    bool DoJumpContest(Widget* source, DataNode* action);
    bool DoTimeAttack(Widget* source, DataNode* action);
    bool DoPopupMenu(Widget* source, DataNode* action);

    SceneEnv* cullingWorld = nullptr;  // owned
    Camera* testedCamera = nullptr;    // one reference
    Camera* viewingCamera = nullptr;   // one reference
    float testedAngle = 0.0f;          // radians about the vertical
    std::uint32_t lastTurn = 0;
    bool lobbyLoginAsked = false;      // the developer's login for the lobby is under way
};
