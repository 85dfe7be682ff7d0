#pragma once
// FrameProfiler: times named sections of a frame and shows them as an overlay in the top right
// corner of the screen, one row per section, indented by nesting depth, with a bar proportional
// to its time (40 ms fill the panel) and the text "%s (%0.3f ms)".
//
// There is one profiler (gFrameProfiler), made at engine start-up; Ctrl and "=" switch it on and
// off between frames. Callers test the enabled flag before opening or closing a section, which
// ProfileScope does for them:
//
//     { ProfileScope scope("SceneManager::Update"); ... }         // nothing when off
//     gFrameProfiler->AddValue("physics contacts", 1, count);       // a value row
//     gFrameProfiler->EndFrame(width, height);   // at the end of the frame, before the swap
//
// Names are static texts matched by pointer: a section opened twice in a row grows one row.
// Sections are recorded into one buffer while the overlay draws the other; EndFrame exchanges
// them, so the overlay shows the frame just finished. Recording never allocates. Main thread only.
//
// For a log line rather than the overlay, the rows of a run of whole frames can be averaged:
//
//     gFrameProfiler->StartAveraging(600);   // from the next frame on, also with the overlay off
//     ...
//     if (const FrameAverage* average = gFrameProfiler->TakeAverage()) ...   // once, when done
//
// The run records the sections as the overlay does, sums each row by name and depth over the
// frames and times each frame from one EndFrame to the next (the whole loop, swap included).

#include <cstdint>
#include <vector>

class Font;

// One row of the overlay.
struct ProfileEntry {
    const char* name = nullptr;  // static text; null ends the list
    std::int64_t ticks = 0;      // device clock ticks; negative while the section is open
    int depth = 0;               // nesting depth, 0 at the top
    float value = 0.0f;          // milliseconds for sections
};

// The rows of a run of frames, averaged per frame: a row missing from some frames counts 0 there.
struct FrameAverage {
    struct Row {
        const char* name = nullptr;  // the static text of the section or value row
        int depth = 0;
        double msPerFrame = 0.0;     // the row's total over the run divided by the frames
    };
    int frames = 0;                  // frames in the run
    double meanFrameMs = 0.0;        // EndFrame to EndFrame
    double medianFrameMs = 0.0;      // the middle frame (the mean of the two middle ones)
    double p95FrameMs = 0.0;         // the 95th percentile of the same
    double p99FrameMs = 0.0;         // the 99th
    double worstFrameMs = 0.0;
    std::vector<Row> rows;           // in the order they first appeared
};

class FrameProfiler {
public:
    static constexpr int kMaxEntries = 64;   // rows recorded per frame
    static constexpr int kMaxDepth = 16;     // deeper sections are counted but not recorded
    static constexpr float kFullBarMs = 40.0f;
    // Ticks of a clock and their rate (ticks per second).
    using TickSource = std::uint64_t (*)();

    FrameProfiler();
    ~FrameProfiler();
    FrameProfiler(const FrameProfiler&) = delete;
    FrameProfiler& operator=(const FrameProfiler&) = delete;

    // Clears both buffers and looks up the fonts "perf_small" and "perf_big" (when fonts exist).
    void Init();

    // Whether sections are recorded: while the overlay is on, or while a run is being averaged.
    bool IsEnabled() const { return enabled || averaging; }
    // The overlay (Ctrl and "="); it records while on.
    bool IsOverlayOn() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    void Toggle() { enabled = !enabled; }

    // Averages the rows of the next `frames` whole frames: the run starts at the next EndFrame
    // (so its first frame is whole) and ends at the EndFrame of its last one; the result waits
    // for TakeAverage. A run already going starts over; frames <= 0 cancels it.
    void StartAveraging(int frames);
    // Whether a run is asked for or going.
    bool IsAveraging() const { return averaging || framesAsked > 0; }
    // The finished run, once (null before it ends and after it was taken); valid until the
    // next StartAveraging or TakeAverage.
    const FrameAverage* TakeAverage();

    // While on and recording, the drawing sections wait for the GL to finish what they queued
    // (WaitForGl at their end), so that the rasteriser's work shows in the section that asked
    // for it rather than in the buffer swap, where a software rasteriser such as llvmpipe does
    // it otherwise. A developer's measure: it costs the overlap of CPU and GPU.
    void SetWaitForGl(bool on) { waitForGl = on; }
    bool IsWaitingForGl() const { return waitForGl; }
    void WaitForGl();

    // Opens a section; name must be a static text.
    void Begin(const char* name);
    // Closes the innermost open section (nothing at depth 0).
    void End();
    // Appends a value row at the current depth plus depthOffset, without timing.
    void AddValue(const char* name, int depthOffset, float value);

    // At the end of a frame: the recorded rows become the shown ones, recording starts empty, and
    // the overlay is drawn when enabled. width x height is the virtual screen (0 x 0: 400 x 300).
    void EndFrame(float width, float height);
    // Draws the overlay of the shown rows (only when enabled).
    void Draw(float width, float height);

    // The rows of the frame being recorded and of the frame shown, each ended by a null name.
    const ProfileEntry* GetRecording() const { return recording; }
    const ProfileEntry* GetDisplay() const { return display; }
    int GetRecordedCount() const { return count; }
    int GetDepth() const { return depth; }

    // The clock and its rate; the device clock by default (tests give their own).
    void SetTickSource(TickSource source, std::uint64_t ticksPerSecond);
    // The clock now, and a span of it in milliseconds.
    std::uint64_t ReadNow() const;
    float TicksToMs(std::int64_t ticks) const;

    // Where the overlay puts a row's bar: left edge and length, in virtual screen units.
    static void BarGeometry(float width, float height, int depth, float valueMs, float* x0, float* length);

private:
    // At EndFrame: the run's clock and row sums take the frame just finished.
    void AccumulateFrame();
    // Adds the recorded entry to its row (made when new) and gives the row's index, -1 when full.
    int SumEntry(int index);

    bool enabled = false;
    Font* smallFont = nullptr;    // "perf_small", one reference; for screens up to 400 wide
    Font* bigFont = nullptr;      // "perf_big", one reference
    int stack[kMaxDepth] = {};    // entry index of each open section by depth
    int depth = 0;                // open sections, counted beyond kMaxDepth
    ProfileEntry buffers[2][kMaxEntries + 1];
    ProfileEntry* display = nullptr;    // drawn by the overlay
    ProfileEntry* recording = nullptr;  // written by the sections
    int count = 0;                      // entries in the recording buffer
    TickSource readTicks = nullptr;     // null: the device clock
    std::uint64_t tickRate = 0;         // ticks per second of readTicks; 0: the device's

    // The averaged run. The tables are sized when the run is asked for, never while recording.
    // A row is a section under one parent row: the same name at the same depth under another
    // parent (the world pass of the mirror and of the mini-map) is a row of its own.
    struct RowSum {
        const char* name;
        int depth;
        int parent;   // index in rowSums, -1 at the top
        double totalMs;
    };
    int framesAsked = 0;                // a run to start at the next EndFrame
    bool averaging = false;             // a run is recording
    int framesLeft = 0;                 // frames still to take into the run
    std::uint64_t frameStart = 0;       // ticks at the EndFrame that began the current frame
    std::vector<RowSum> rowSums;        // at most kMaxEntries, each under its parent, siblings in first-seen order
    int entryRows[kMaxEntries] = {};    // the row of each entry of the frame being summed
    std::vector<double> frameTimes;     // milliseconds of each frame of the run
    FrameAverage average;
    bool averageReady = false;
    bool waitForGl = false;
};

// The program's profiler (null before engine start-up and after shut-down).
extern FrameProfiler* gFrameProfiler;

// Opens a section for the lifetime of the scope when the profiler is on.
class ProfileScope {
public:
    explicit ProfileScope(const char* name)
    {
        if (gFrameProfiler != nullptr && gFrameProfiler->IsEnabled()) {
            profiler = gFrameProfiler;
            profiler->Begin(name);
        }
    }
    ~ProfileScope()
    {
        if (profiler != nullptr)
            profiler->End();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    FrameProfiler* profiler = nullptr;
};

// Sums the spans of one part of a loop and adds them as one value row when it goes out of scope
// (a section per pass would give a row per pass). Nothing is timed when the profiler is off.
//
//     ProfileTally physics("Physics::Step");
//     for (...) { physics.Start(); Step(); physics.Stop(); }
class ProfileTally {
public:
    explicit ProfileTally(const char* name)
        : name(name), profiler(gFrameProfiler != nullptr && gFrameProfiler->IsEnabled() ? gFrameProfiler : nullptr)
    {
    }
    ~ProfileTally()
    {
        if (profiler != nullptr)
            profiler->AddValue(name, 0, profiler->TicksToMs(ticks));
    }
    void Start()
    {
        if (profiler != nullptr)
            ticks -= static_cast<std::int64_t>(profiler->ReadNow());
    }
    void Stop()
    {
        if (profiler != nullptr)
            ticks += static_cast<std::int64_t>(profiler->ReadNow());
    }
    ProfileTally(const ProfileTally&) = delete;
    ProfileTally& operator=(const ProfileTally&) = delete;

private:
    const char* name;
    FrameProfiler* profiler;
    std::int64_t ticks = 0;   // the spans' sum once each Start has its Stop
};
