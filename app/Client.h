#pragma once
// Client: the application object, the one object the process entry creates and runs.
//
// It owns the order in which the program starts (Init: logging, crash handler, configuration,
// string table, window and engine, input configuration, game session, registries, the first
// scene, the launcher bridge), runs the main loop until the window closes (MessageLoop, one
// TickFrame per pass), and takes the program down in a fixed order (Shutdown), saving
// "clientconfig.g" and "input.g". A fatal Error thrown during start-up or a frame is caught by
// Run, logged as "ERROR: %s", shown in the error box, and the program shuts down.
//
//     Client client;
//     client.SetCrashHandler(&crashHandler);
//     int exitCode = client.Run();     // 0 after a normal run
//
// The window's events reach WindowProc as Windows messages (app/WindowMessages.h); the four
// window timers run from the client's own timer table. Main thread only.

#include "app/WindowMessages.h"
#include "app/WindowTimers.h"
#include "device/DisplaySettings.h"

#include <cstdint>
#include <string>
#include <vector>

class CrashHandler;
class Device;
class LauncherBridge;
class NullScene;

// The proposed window rectangle of WM_SIZING, changed in place.
struct SizingRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// WM_SIZING: keeps the configured aspect ratio of width x height while edge (1 left ... 8
// bottom-right, Windows' numbering) is dragged.
void KeepAspectRatio(int edge, SizingRect& rect, int width, int height);

class Client {
public:
    static constexpr int kBuildRevision = 10005;
    // Frames per second the main loop holds itself to when vertical sync is off.
    static constexpr int kMaxFrameRate = 120;
    // How often the settings handed to the crash path are brought up to date, milliseconds.
    static constexpr std::uint32_t kSnapshotIntervalMs = 5000;

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Init, MessageLoop, Shutdown; returns the process's exit code (non-zero after a fatal error).
    int Run();
    // The start-up sequence; false stops the program with "Failed to initialize.".
    bool Init();
    // The shut-down sequence; takes down only what start-up made, so it is safe after a start-up
    // that failed at any step.
    void Shutdown();
    bool CreateMainWindow();
    // The start-up the first frame does not wait for, run by the tick that drew the first frame,
    // after it (by the first tick of a minimised start): the audio (engine start-up's last step)
    // and the environment cube map. Logs "Client: start-up phase; phase=after_first_frame".
    void FinishStartUp();
    // Runs frames until the quit message.
    void MessageLoop();
    // One frame.
    void TickFrame();
    // Delivers every timer due at now (millisecond clock) to the window procedure as WM_TIMER.
    void RunDueTimers(std::uint32_t now);
    // The window procedure.
    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // What a message no handler of the program takes gets.
    std::intptr_t DefWindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Ends the main loop after the messages already waiting.
    void PostQuitMessage() { quitPosted = true; }
    bool IsQuitPosted() const { return quitPosted; }

    void SetCrashHandler(CrashHandler* handler) { crashHandler = handler; }
    // The wall clock the midnight timer is computed from (tests give their own).
    void SetWallClock(WallClock clock) { timers.SetClocks(nullptr, clock); }
    // The data-root directory the engine loads (tests point it elsewhere); null: "Resource/Data".
    void SetDataRootDirectory(const char* directory) { dataRootDirectory = directory ? directory : ""; }
    WindowTimers& GetTimers() { return timers; }

    bool IsActive() const { return active; }
    bool IsInitialised() const { return initialised; }
    bool IsLauncherMode() const { return launcherMode; }
    // For tools and tests that drive the window procedure without a full start-up.
    void SetActive(bool on) { active = on; }
    void SetInitialised(bool on) { initialised = on; }
    std::uint32_t GetFrameCount() const { return frameCount; }

    // Read by the login connection in launcher mode: the launcher's account and key texts.
    char launcherAccount[28] = {};
    char launcherKey[32] = {};

private:
    void DispatchWindowEvents();
    bool HandleMouseMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void RefreshConfigSnapshot();
    // Puts the player's language back over a fallback to English before the settings are saved.
    void RestoreChosenLanguage();

    bool active = false;       // the window is not minimised: frames are drawn
    bool initialised = false;  // start-up has completed
    bool launcherMode = false; // a launcher answered the bridge's handshake

    CrashHandler* crashHandler = nullptr;
    LauncherBridge* launcherBridge = nullptr;
    NullScene* nullScene = nullptr;       // listens to the session while no scene does; a reference
    std::string dataRootDirectory;
    DisplaySettings displaySettings;
    WindowTimers timers;
    std::uint32_t timerNowMs = 0;          // the time the timers being delivered fell due at
    WindowMessageTranslator translator;
    std::vector<WindowMessage> messages;   // one event's messages, reused
    bool quitPosted = false;

    // What start-up has made, for shut-down.
    bool logHandlersAdded = false;
    bool videoStarted = false;          // for the graphics profile's adapter probe
    bool configRegistered = false;
    bool inputConfigLoaded = false;
    bool startUpDone = false;           // start-up completed: shut-down saves the player's files
    // The language the player chose, when its strings were missing and the run fell back to
    // English: the fallback is for this run only, the choice is what gets saved.
    std::string chosenLanguage;

    std::uint32_t frameCount = 0;
    std::vector<Device*> inputDevices;  // the input system's devices, gathered each frame
    bool firstFrameReported = false;
    bool startUpFinished = false;      // FinishStartUp ran (after the first frame)
    bool audioMuted = false;           // the application lost the focus: the sound stays muted
    std::uint32_t lastSnapshotMs = 0;
    std::string lastSnapshot;
};

// The running client; the window procedure and the crash callback reach it only here.
Client* GetClient();
void SetClient(Client* client);

// The scenes' way out: posts the running client's quit message.
void QuitFromScene(int exitCode);
// Whether the running client was started by a launcher.
bool IsLauncherRunning();
// The crash handler's callback: the crash message, by async-signal-safe means only.
void CrashCallback();
// The input-flush hook: polls and resets the input devices and clears the game actions' press
// flags, unless packedCombo is the chat key.
void FlushInput(const std::uint32_t* packedCombo);
// FlushInput without a key: the driving controls' flush when the UI takes the input.
void FlushAllInput();
// The device's post-window hook: the render options from the configuration.
bool ApplyRenderOptions();
// The string table of the configured language, falling back to English.
bool LoadLanguageStrings();
