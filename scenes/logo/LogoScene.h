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
// device (the game runs silent) the player refuses the movies and they are passed over. After
// the movies the scene stays as it is (the way on into the game comes with the game's own
// scenes). A movie that cannot be opened is logged and skipped. Main thread only.

#include "scenes/ClientScene.h"

#include <cstdint>
#include <memory>

class QvmPlayer;
class Widget;

class LogoScene : public ClientScene {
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

    LogoScene();
    ~LogoScene() override;

    // Black clear colour; finds "movieBtn" (Error "Could not find widget '%s'" without it) and
    // makes it the keyboard anchor.
    void OnLoad(DataNode* definition) override;
    // The movie clock and the frame upload; now is the device clock.
    void Update(std::uint32_t now) override;
    // A press skips the movies; every event is taken.
    bool OnMouse(const InputEvent& event) override;
    // A key-down skips the movies; every key is taken.
    bool OnKey(const KeyMessage& message) override;
    // "skip" and "closeModal"; anything else is not handled.
    bool OnAction(Widget* source, DataNode* action) override;

    // The next step: the first movie, the second, then the end of the movies.
    void Advance();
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

    Widget* movieBtn = nullptr;                 // the window manager's
    std::unique_ptr<QvmPlayer> player;          // null when no movie is open
    std::uint32_t frameDuration = 0;            // ms per frame
    unsigned movieTexture = 0;                  // GL name; the widget's drawable holds the texture
    std::uint32_t movieWidth = 0;
    std::uint32_t movieHeight = 0;
    int step = kStepNone;
    std::uint32_t startTime = 0;                // clock when frame 0 was due; 0 not started
    int currentFrame = -1;
    bool finished = true;                       // the first update opens the first movie
    std::uint32_t lastUpdateTime = 0;
};
