#pragma once
// BgLoadingScreen: the screen a thread of its own ("loader") draws while a scene switch loads
// the next scene on the main thread: a background picture, a random tip of up to three lines,
// a warning line on the first loads of a run, and a progress bar that runs against the time the
// same transition took before (the configuration value "transition_<from>_<to>_<1 or 2>").
//
// The scene manager makes it at its first switch and keeps it for the run:
//
//     loading.BeginLoading("logo", "newGarage");   // the loader takes the window and draws
//     ... load the next scene ...
//     loading.EndLoading();                         // the loader lets go; the main thread draws
//     if (loading.IsPendingScene("newGarage")) ...  // a switch to it is under way
//
// The loader draws with an OpenGL context of its own on the main window. Only one context may
// draw into a window at a time, so while it draws the main thread's context is bound to a hidden
// window (Window::ParkContext), and EndLoading waits for the loader to let go of the window
// (it is woken at once, so the wait is the rest of one frame) before it takes the window back.
// The loader reads its picture itself and rasterizes its texts with a rasterizer of its own: it
// never touches the texture cache, the fonts or the configuration. Each load hands the loader a
// record of its own under a lock; the time the loader measures goes back with that record and
// is stored on the main thread. Without a window (tools, tests) the loader keeps time and counts
// frames but draws nothing.
//
// The public operations are for the main thread.

#include "core/MathGeometry.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ConfigValue;
class TextRasterizer;
class Texture;
class Window;
struct Lock;
struct Semaphore;
struct SharedGlContext;
struct Thread;

// One quad of the loading screen.
struct LoadingQuad {
    float color[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    unsigned texture = 0;                        // GL texture name of the loader's context, or 0
    Texture* textureObject = nullptr;            // a text's texture (one reference), or null
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;

    // Nothing when alpha <= 0.
    void Draw() const;
};

// What one load hands the loader.
struct LoadingRecord {
    int load = 0;                       // counts the loads of the run, from 1
    std::uint32_t startTime = 0;        // ms, the device's clock
    int expectedMs = 10000;
    std::u16string tips[3];
    std::u16string warning;
    int picture = 0;                    // 0..2
};

// The screen of one load: built and drawn by the loader thread.
class LoadingScreen {
public:
    static constexpr int kQuadCount = 43;

    // Lays the quads out on a screen of width x height units from the record; textures only
    // with a context (withGl).
    LoadingScreen(const LoadingRecord& record, float width, float height, bool withGl);
    virtual ~LoadingScreen();
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;

    // Draws the whole screen with the bar at progress (0..1) into a viewport of the given pixels.
    void Draw(float progress, int viewportWidth, int viewportHeight);
    // Sets the bar's right edge from progress.
    void SetProgress(float progress);
    const LoadingQuad& GetQuad(int index) const { return quads[index]; }

private:
    void SetText(TextRasterizer& raster, int index, const std::u16string& text, int border, float centerX,
                 float bottom);

    LoadingQuad quads[kQuadCount];
    float width;
    float height;
    bool withGl;
};

class BgLoadingScreen {
public:
    // The loader sleeps this long between frames.
    static constexpr int kFrameMs = 15;

    // Starts the loader thread; with window (the render device's, when null), its context is
    // made by each BeginLoading, on the main thread, with the window's context current, and
    // deleted by the EndLoading after it.
    explicit BgLoadingScreen(Window* window = nullptr);
    // Stops and joins the loader and deletes its context.
    virtual ~BgLoadingScreen();
    BgLoadingScreen(const BgLoadingScreen&) = delete;
    BgLoadingScreen& operator=(const BgLoadingScreen&) = delete;

    // A load from the scene fromScene (empty when none) to toScene starts.
    void BeginLoading(const std::string& fromScene, const std::string& toScene);
    // The next scene has loaded: the loader stops and lets go of the window.
    void EndLoading();
    bool IsLoading() const { return loading.load(); }
    bool IsPendingScene(const std::string& sceneName) const { return IsLoading() && pendingScene == sceneName; }
    const std::string& GetPendingScene() const { return pendingScene; }
    // The scene the current (or last) load started from; empty when none.
    const std::string& GetSource() const { return source; }

    // For tests and the profiler: frames the loader drew, in all.
    int GetFramesDrawn() const { return framesDrawn.load(); }
    // Whether the loader holds a GL context now (only while a load is under way).
    bool HoldsContext() const { return context != nullptr; }
    // The record of the current (or last) load.
    const LoadingRecord& GetRecord() const { return record; }
    // The name of the expected-time value of the current (or last) load.
    const std::string& GetExpectedName() const { return expectedName; }
    // The measured time of the last finished load; -1 before the first.
    int GetLastMeasuredMs() const { return lastMeasured; }

    // Forgets the transitions started so far, as a new run would (tests).
    static void ResetTransitionCounts();
    // The new expectation after a load expected to take expectedMs took measuredMs.
    static int NextExpectation(int expectedMs, int measuredMs);
    // The bar's progress elapsedMs into a load expected to take expectedMs.
    static float Progress(std::uint32_t elapsedMs, int expectedMs);

private:
    static void ThreadMain(std::uintptr_t self);
    void Run();
    void RunLoad(const LoadingRecord& load);
    // Main thread: waits until the loader left the load it was given, then stores its time.
    void FinishPreviousLoad(int waitMs);
    std::uint32_t Now() const;

    Thread* thread = nullptr;
    std::atomic<bool> loading{false};
    std::atomic<bool> running{true};
    std::atomic<int> framesDrawn{0};
    std::string pendingScene;
    std::string source;
    Semaphore* wake = nullptr;          // one signal per load, one at shut-down
    Semaphore* tick = nullptr;          // cuts the loader's sleep short at EndLoading
    Semaphore* done = nullptr;          // the loader left a load (and the window)
    Lock* lock = nullptr;               // guards shared and measured
    LoadingRecord record;               // the main thread's copy of the current load
    LoadingRecord shared;               // what the loader copies at its wake
    int measured = -1;                  // written by the loader at the end of a load
    int measuredLoad = 0;               // the load it belongs to
    bool awaitingLoader = false;        // a load was handed over and not yet finished
    ConfigValue* expected = nullptr;    // the current load's expected time (main thread only)
    std::string expectedName;
    int lastMeasured = -1;
    Window* window = nullptr;           // not owned
    SharedGlContext* context = nullptr; // the loader's during a load, made and deleted on the main thread
    bool contextRefused = false;        // the driver would not make it: loads draw nothing
    bool windowHandedOver = false;      // the main context is parked
};
