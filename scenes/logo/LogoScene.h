#pragma once
// LogoScene: the scene the program shows first ("logo"): the two logo movies, "Media/qvg.qvm"
// then "Media/sor.qvm", one after the other inside the widget "movieBtn" of its windows.
//
// The first movie opens on the first update once the device clock has passed 870 ms; each frame
// is picked from the clock (frame duration from the movie's header), every frame between the
// last one shown and it is decoded in order, and the picture is uploaded into the texture that
// "movieBtn" shows as its background, fitted to the movie's aspect ratio inside the widget's box.
// The second movie follows on the update after the first one's last frame. A mouse press or a
// key press that no window takes, or the action "skip" (the button's own), ends the movies at
// once:
//
//     scene
//         id logo
//         window ( id movieWin, popup modeless, bounds ( ... ),
//                  button ( id movieBtn, bounds ( ... ), action ( skip ) ) )
//
// The movie's sound streams through the sound system's device on its last voice; without a
// device (the game runs silent) the movies play without sound. When a movie ends or is skipped
// its texture leaves "movieBtn", so nothing of it stays on the screen. A movie that cannot be
// opened is logged and skipped.
//
// After the movies comes the offline step, once whatever skips arrive: the car-statistics cache
// is rebuilt and loaded, the offline profile "save/player.g" is loaded (the session goes
// offline) and "newGarage" follows; without a profile the new-player window "sorvandaWin" opens
// with "nameEdit" (17 characters at most). "update_user_name" checks the name, creates the
// profile and loads it, and "license" follows; a refused name or a profile that cannot be made
// shows its text in "loginErrorWin2". A profile that exists but does not load is set aside as
// "save/player.g.bad" by the profile itself, so the new player never overwrites it.
//
// The scene also answers the session's login events with the login scene's texts, in its own
// windows ("loginWaitingWin", "loginErrorWin"): they matter only when a login starts while it is
// the current scene. Main thread only.

#include "game/session/GarageListener.h"
#include "scenes/ClientScene.h"

#include <cstdint>
#include <memory>

class EditWidget;
class LabelWidget;
class QvmPlayer;
class Widget;
class WindowWidget;

class LogoScene : public ClientScene, public GarageListener {
public:
    // The device clock before the first movie opens, ms.
    static constexpr std::uint32_t kFirstMovieDelayMs = 870;
    static constexpr const char* kFirstMovie = "Media/qvg.qvm";
    static constexpr const char* kSecondMovie = "Media/sor.qvm";
    // Steps.
    static constexpr int kStepNone = 0;          // no movie opened yet
    static constexpr int kStepFirst = 1;
    static constexpr int kStepSecond = 2;
    static constexpr int kStepOver = -1;
    // Characters "nameEdit" takes.
    static constexpr int kNameMaxLength = 17;

    LogoScene();
    ~LogoScene() override;

    // Black clear colour; finds "movieBtn", the login windows and "nameEdit" (Error "Could not
    // find widget '%s'" for a missing one) and makes "movieBtn" the keyboard anchor.
    void OnLoad(DataNode* definition) override;
    // The movie clock and the frame upload; now is the device clock.
    void Update(std::uint32_t now) override;
    // The logo polls no controls (its keys come as window messages).
    bool UpdateInput() override;
    // A press skips the movies; every event is taken.
    bool OnMouse(const InputEvent& event) override;
    // A key-down skips the movies; every key is taken.
    bool OnKey(const KeyMessage& message) override;
    // "skip", "update_user_name", "exit", "logout", "closeModal", "disconnect"; anything else is
    // not handled.
    bool OnAction(Widget* source, DataNode* action) override;

    // The next step: the first movie, the second, then the end of the movies and the offline step.
    void Advance();
    // "update_user_name": the name of "nameEdit" checked, the profile made and loaded, then
    // "license"; otherwise the reason in "loginErrorWin2".
    void CreateNewPlayer();
    bool IsOfflineStepDone() const { return offlineStepDone; }
    bool HasProtocolError() const { return protocolError; }

    // The session's login events.
    void OnConnected() override;
    void OnConnectFailed() override;
    void OnDisconnected() override;
    void OnServerLost() override;
    void Quit() override;
    void OnLoginChallengeResult(std::uint8_t status) override;
    void OnPasswordResult(std::uint8_t result) override;
    void OnLoginComplete() override;
    void OnSlot105() override;
    void OnSlot106() override;
    void OnNewPlayer() override;
    void OnCreatePlayerResult(const char16_t* name, bool accepted) override;
    int GetStep() const { return step; }
    int GetCurrentFrame() const { return currentFrame; }
    bool IsMoviePlaying() const { return player != nullptr; }
    Widget* GetMovieWidget() const { return movieBtn; }
    std::uint32_t GetMovieWidth() const { return movieWidth; }
    std::uint32_t GetMovieHeight() const { return movieHeight; }

private:
    // Opens the movie into a new texture shown by "movieBtn"; false (logged) when it cannot be
    // played.
    bool OpenMovie(const char* path);
    void CloseMovie();
    void UploadPicture();
    // After the movies: the statistics cache, then the profile or the new-player window.
    void RunOfflineStep();
    // A damaged profile set aside by the load: the player hears where it went.
    void TellDamagedProfile();
    // The text of a string-table key in "waitingStatic".
    void ShowStatus(const char* key);
    // The text in "errorStatic", and "loginErrorWin" opened.
    void ShowError(const char16_t* text);
    // The text in "errorStatic2", and "loginErrorWin2" opened.
    void ShowNameError(const char16_t* text);

    Widget* movieBtn = nullptr;                 // the window manager's, as are the widgets below
    WindowWidget* loginErrorWin = nullptr;
    LabelWidget* errorStatic = nullptr;     // required; null when it is no label
    Widget* errorOkBtn = nullptr;
    WindowWidget* loginErrorWin2 = nullptr;
    LabelWidget* errorStatic2 = nullptr;    // required; null when it is no label
    WindowWidget* loginWaitingWin = nullptr;
    LabelWidget* waitingStatic = nullptr;   // required; null when it is no label
    Widget* waitingCancelBtn = nullptr;
    std::unique_ptr<QvmPlayer> player;          // null when no movie is open
    std::uint32_t frameDuration = 0;            // ms per frame
    unsigned movieTexture = 0;                  // GL name; the widget's drawable holds the texture
    EditWidget* nameEdit = nullptr;
    std::uint32_t movieWidth = 0;
    std::uint32_t movieHeight = 0;
    bool protocolError = false;                 // the login server reported a protocol mismatch
    bool offlineStepDone = false;               // the offline step runs once
    bool focusNamePending = false;              // "nameEdit" takes the focus at the next update
    int step = kStepNone;
    std::uint32_t startTime = 0;                // clock when frame 0 was due; 0 not started
    int currentFrame = -1;
    bool finished = true;                       // the first update opens the first movie
    std::uint32_t lastUpdateTime = 0;
};
