#pragma once
// OptionWindow ("optionWindow"; the garage's "newOptionWin"): the player's settings.
//
// Sound, graphics, display mode and the driving options are shown from their configuration
// values when the window opens and written back only by "applyOptions" (which also saves
// "clientconfig.g" and "input.g" through the safe writer) or "resetOptions". A new display mode
// is tried at once and must be kept ("commitResize") within 15 s in "newConfirmResizeWin", or
// it is reverted; an option that needs a restart opens "newNeedRestartWin" afterwards.
//
// Bindings: a click on a cell of the five binding grids ("newControlOptionWin",
// "newCameraOptionWin", "newMenuOptionWin", "newMacroOptionWin", "newChatOptionWin"; each row
// named after its action, cells in columns 2 to 4) captures the next key, button or axis for that
// action and column. The capture changes the live bindings at once; a binding another action
// held is cleared ("no_longer_bound" in red in "statusLabel"). Force feedback and mouse steering
// act at once too. Closing without applying puts the bindings of before back.
//
// Chat macros: the eight edits go to the session on apply; the garage scene forwards the
// server's answer through the community listener's OnSetChatMacrosOk / OnSetChatMacrosFailed.
//
// Replays: "optReplayList" lists the player's replay files each time the window opens, one row
// per file with its course, drivers and laps read from the file's header alone (the car states
// stay on disk, so a long list opens at once); a file whose header is refused shows as
// unreadable and cannot be picked. "watchOptReplay" (or a double click on a row) plays the
// selected replay in the replay scene.
//
// While a capture runs the scene manager ignores the mouse and the keyboard; hiding or
// destroying the window ends the capture. Main thread only.

#include "game/session/CommunityListener.h"
#include "ui/WindowWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CheckWidget;
class EditWidget;
class GlDevice;
class GridWindow;
class LabelWidget;
class ListWidget;
class ScrollBarWidget;
class SpinWidget;

class OptionWindow : public WindowWidget, public CommunityListener {
public:
    static constexpr int kFeedbackSpinCount = 5;
    static constexpr int kMacroCount = 8;
    static constexpr int kMacroLength = 40;            // characters an edit takes
    static constexpr int kBindingColumns = 3;
    static constexpr int kConfirmResizeMs = 15000;
    static constexpr int kRacingActionCount = 43;
    static constexpr int kUiActionTableCount = 12;

    // Capture modes (detectMode).
    enum DetectMode {
        kDetectIdle = 0,
        kDetectButton = 1,        // racing or user-interface action: a key or button
        kDetectAxis = 2,          // an axis other than steering
        kDetectSteerFirst = 3,    // steering, first half
        kDetectSteerSecond = 4,   // steering, second half
        kDetectMenu = 5,          // a menu direction
        kStoreButton = 6,
        kStoreAxis = 7,
        kStoreMenu = 8,
    };

    OptionWindow();
    ~OptionWindow() override;

    void Eval(DataNode* node) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Update(std::uint32_t elapsedMs) override;
    void Show() override;
    void Hide() override;

    // The server's answers to the macros sent by "applyOptions", forwarded by the scene.
    void OnSetChatMacrosOk() override;
    void OnSetChatMacrosFailed(std::uint8_t number) override;

    // The device whose display modes the window lists and switches; null: the program's render
    // device.
    static void SetDisplayDevice(GlDevice* device);

    int GetDetectMode() const { return detectMode; }
    int GetConfirmCountdown() const { return confirmCountdown; }
    bool NeedsRestart() const { return needRestart; }
    bool HasInputBackup() const { return inputBackup != nullptr; }
    // The binding cell of a grid row's action and column (0..2); null when the grids lack it.
    Widget* FindBindingCell(const char* action, int column) const;

private:
    // The action words' handlers.
    bool DoApplyOptions(Widget* source, DataNode* action);
    bool DoResetOptions(Widget* source, DataNode* action);
    bool DoCommitResize(Widget* source, DataNode* action);
    bool DoCancelResize(Widget* source, DataNode* action);
    bool DoNextEdit(Widget* source, DataNode* action);
    bool DoDeleteBinding(Widget* source, DataNode* action);
    bool DoWatchReplay(Widget* source, DataNode* action);

    // ---- Options (OptionSettings.cpp) ----
    void RequireOptionWidgets();
    void LoadOptionWidgets();
    void LoadDisplayModes();
    // Writes the options; true when the display mode changed and waits for its confirmation.
    void ApplyOptions();
    void ApplyControlOptions();
    void LoadControls();
    void ResetOptions();
    void CommitResize();
    void RevertResize();
    void UpdateConfirmCounter();
    void OpenModalChild(WindowWidget* window);
    void CloseModalChild(WindowWidget* window);

    // ---- Bindings (OptionBindings.cpp) ----
    void CollectBindingCells();
    void RefreshCellTexts();
    void ShowDeleteTip();
    // Starts a capture for the cell; false when the widget is no binding cell.
    bool StartCapture(Widget* cell);
    void StepCapture();
    void StoreCapture();
    void EndCapture();
    // Clears the first other binding the new one of action node `name`, column `column`
    // collides with.
    void ResolveConflicts(const char* name, int column);
    bool DeleteBinding(Widget* cell);
    void SetStatus(const char16_t* text, bool warning);

    // ---- Replays (OptionReplays.cpp) ----
    void FillReplayList();
    // Plays the selected row's replay; false (nothing changes) without a playable row.
    bool WatchSelectedReplay();

    // ---- Macros ----
    void LoadMacros();
    void SendMacros();
    void ShowSceneMessage(const char16_t* text);

    // Widgets found by Eval; children, not owned.
    SpinWidget* feedbackSpins[kFeedbackSpinCount] = {};
    SpinWidget* resolutionSpin = nullptr;
    SpinWidget* graphicDetailSpin = nullptr;
    SpinWidget* reflectionSpin = nullptr;
    SpinWidget* shadowSpin = nullptr;
    SpinWidget* motionBlurSpin = nullptr;
    CheckWidget* screenGlowChk = nullptr;
    CheckWidget* fullscreenChk = nullptr;
    CheckWidget* vsyncChk = nullptr;
    CheckWidget* bumpMappingChk = nullptr;
    SpinWidget* racingViewRangeSpin = nullptr;
    SpinWidget* roomMirrorRangeSpin = nullptr;
    SpinWidget* roomMirrorDetailSpin = nullptr;
    SpinWidget* textureQualitySpin = nullptr;
    SpinWidget* fsaaSpin = nullptr;
    CheckWidget* shaderChk = nullptr;
    CheckWidget* perPixelChk = nullptr;
    CheckWidget* trilinearChk = nullptr;
    ScrollBarWidget* masterVolumeSlider = nullptr;
    ScrollBarWidget* effectVolumeSlider = nullptr;
    ScrollBarWidget* musicVolumeSlider = nullptr;
    CheckWidget* showDirectionChk = nullptr;
    CheckWidget* showGuideChk = nullptr;
    SpinWidget* steerSensitivitySpin = nullptr;
    CheckWidget* bgMusicChk = nullptr;
    CheckWidget* bgMusicRandomChk = nullptr;
    CheckWidget* autoReverseChk = nullptr;
    CheckWidget* useMouseChk = nullptr;

    Widget* axisCells[4][kBindingColumns] = {};
    Widget* racingCells[kRacingActionCount][kBindingColumns] = {};
    Widget* menuCells[4][kBindingColumns] = {};
    Widget* uiCells[kUiActionTableCount][kBindingColumns] = {};
    Widget* chatCells[3][kBindingColumns] = {};
    LabelWidget* statusLabel = nullptr;

    std::unique_ptr<DataNode> inputBackup;  // the bindings when the window opened; null once applied
    int detectMode = kDetectIdle;
    int detectAxis = 4;       // 4: none
    int detectRacing = kRacingActionCount;
    int detectColumnA = 0;
    int detectMenu = 4;
    int detectUi = kUiActionTableCount;
    int detectColumnB = 0;

    ListWidget* replayList = nullptr;
    LabelWidget* replayStatusLabel = nullptr;
    std::vector<std::string> replayPaths;

    LabelWidget* macroLabels[kMacroCount] = {};
    EditWidget* macroEdits[kMacroCount] = {};
    std::u16string sentMacros[kMacroCount];  // trimmed texts of the last send

    WindowWidget* needRestartWin = nullptr;
    WindowWidget* confirmResizeWin = nullptr;
    LabelWidget* confirmResizeCounterLabel = nullptr;
    bool needRestart = false;
    int pendingWidth = 0;
    int pendingHeight = 0;
    int pendingFrequency = 0;
    bool pendingFullscreen = false;
    int confirmCountdown = -1;  // ms left to keep a display change; -1 idle, -2 starting
    bool registered = false;    // in the scene manager's update list
};
