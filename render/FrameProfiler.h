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

#include <cstdint>

class Font;

// One row of the overlay.
struct ProfileEntry {
    const char* name = nullptr;  // static text; null ends the list
    std::int64_t ticks = 0;      // device clock ticks; negative while the section is open
    int depth = 0;               // nesting depth, 0 at the top
    float value = 0.0f;          // milliseconds for sections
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

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    void Toggle() { enabled = !enabled; }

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

    // Where the overlay puts a row's bar: left edge and length, in virtual screen units.
    static void BarGeometry(float width, float height, int depth, float valueMs, float* x0, float* length);

private:
    float TicksToMs(std::int64_t ticks) const;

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
