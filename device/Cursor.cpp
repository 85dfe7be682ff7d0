/*
 * Keeps one table of mouse cursors, indexed by kind, together with the playback state of whichever
 * kind is current. LoadCursors empties the table and refills it from system cursors and from files
 * parsed into frames; SetCursor picks a kind and restarts its playback. AnimateCursor then moves
 * the step forward by the caller's clock and applies a new pointer only when the step changed.
 * CursorOf is the one place where a kind becomes a platform cursor, with the arrow as fallback.
 * Only the current kind has a step, so the step means nothing for other entries.
 */
#include "device/Cursor.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/Cursor.h"
#include "platform/CursorFile.h"

#include <cstdio>
#include <vector>

namespace {

// One kind: a still cursor, or the frames of an animated one with their timing.
struct CursorEntry {
    // Frames are created once and may be shown by several steps; sequence and stepDurations run in
    // parallel, both indexed by the step.
    std::vector<PlatformCursor*> frames;      // owned; one for a still cursor
    std::vector<int> sequence;                // frame of each step
    std::vector<std::uint32_t> stepDurations; // ms of each step
};

struct CursorSet {
    CursorEntry entries[kCursorCount];
    int current = kCursorIBeam;
    std::size_t step = 0;           // step of the current animated cursor
    std::uint32_t stepStart = 0;    // ms when that step began
    bool stepStarted = false;       // false until the animation has a start time
};

CursorSet gCursors;

// In the order of kinds 4 to 7: LoadCursors stores file i under kCursorKey + i, so reordering
// either side mixes up the pointers.
const char* const kCursorFiles[] = {"key.ani", "vertical.ani", "move.ani", "ibeam.cur"};

// refused is set when the path is no regular file (logged already).
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes, bool& refused)
{
    std::FILE* file = OpenFileStreamForReading(path, &refused);
    if (!file)
        return false;
    std::uint8_t chunk[16384];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // A zero count from fread means end of file or an error; only ferror tells them apart. An
    // empty file succeeds here and is left to the parser.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool EndsWith(const char* text, const char* suffix)
{
    // The length test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix. The match is case-sensitive.
    const std::string_view t(text), s(suffix);
    return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}

bool LoadCursorFile(const char* path, CursorEntry& entry)
{
    std::vector<std::uint8_t> bytes;
    const char* why = nullptr;
    bool refused = false;
    if (!ReadWholeFile(path, bytes, refused)) {
        if (refused)
            return false;
        why = "cannot read the file";
    } else if (EndsWith(path, ".ani")) {
        CursorAnimation animation;
        // The entry is filled only after parsing succeeds, so a rejected file leaves it empty and
        // CursorOf falls back to the arrow.
        if (ReadAnimatedCursorFile(bytes.data(), bytes.size(), animation, &why)) {
            for (const CursorImage& frame : animation.frames)
                entry.frames.push_back(CreateImageCursor(frame));
            entry.sequence = animation.sequence;
            entry.stepDurations = animation.stepDurations;
            return true;
        }
    } else {
        CursorImage image;
        if (ReadCursorFile(bytes.data(), bytes.size(), image, &why)) {
            entry.frames.push_back(CreateImageCursor(image));
            return true;
        }
    }
    LogError("failed to load cursor: %s", path);
    LogWarning("Cursor: %s; file=%s", why, path);
    return false;
}

// The cursor a kind shows now: its current frame, or the arrow when it has none.
PlatformCursor* CursorOf(int kind)
{
    const CursorEntry& entry = gCursors.entries[kind];
    PlatformCursor* cursor = nullptr;
    if (!entry.sequence.empty() && kind == gCursors.current)
        cursor = entry.frames[static_cast<std::size_t>(entry.sequence[gCursors.step])];
    else if (!entry.frames.empty())
        cursor = entry.frames.front();
    // The recursion is one level deep at most: the arrow itself returns null instead of asking for
    // the arrow again.
    return cursor ? cursor : (kind == kCursorArrow ? nullptr : CursorOf(kCursorArrow));
}

}  // namespace

void LoadCursors(const char* resourceDirectory)
{
    FreeCursors();
    gCursors.entries[kCursorArrow].frames.push_back(CreateSystemCursor(SystemCursor::Arrow));
    gCursors.entries[kCursorCross].frames.push_back(CreateSystemCursor(SystemCursor::Cross));
    gCursors.entries[kCursorSizeWestEast].frames.push_back(CreateSystemCursor(SystemCursor::SizeWestEast));
    gCursors.entries[kCursorSizeNorthSouth].frames.push_back(CreateSystemCursor(SystemCursor::SizeNorthSouth));
    for (int i = 0; i < 4; ++i) {
        char path[260];
        SafeSnprintf(path, sizeof path, "%s/Interface/Cursor/%s", resourceDirectory, kCursorFiles[i]);
        LoadCursorFile(path, gCursors.entries[kCursorKey + i]);
    }
}

void FreeCursors()
{
    for (CursorEntry& entry : gCursors.entries) {
        for (PlatformCursor* frame : entry.frames)
            DestroyCursor(frame);
        // Dropping the destroyed pointers lets FreeCursors run twice, or before the first load,
        // without destroying anything again.
        entry = CursorEntry{};
    }
    gCursors.step = 0;
    gCursors.stepStarted = false;
    // Must be tested before current is reset below, otherwise a hidden pointer would stay hidden.
    if (gCursors.current == kCursorHidden)
        ShowMouseCursor(true);
    gCursors.current = kCursorIBeam;
}

void SetCursor(int kind)
{
    if (kind == gCursors.current)
        return;
    const int previous = gCursors.current;
    // Set before CursorOf is called, which uses the step only for the current kind. An unknown
    // kind is stored as given, and GetCursorKind reports it.
    gCursors.current = kind;
    gCursors.step = 0;
    gCursors.stepStarted = false;
    if (kind == kCursorHidden) {
        ShowMouseCursor(false);
        return;
    }
    // Kinds outside the set show the arrow; so does a kind whose file did not load.
    ApplyCursor(CursorOf(kind >= 1 && kind < kCursorCount ? kind : kCursorArrow));
    if (previous == kCursorHidden)
        ShowMouseCursor(true);
}

int GetCursorKind()
{
    return gCursors.current;
}

int GetCursorFrame()
{
    const int kind = gCursors.current;
    if (kind < 0 || kind >= kCursorCount || gCursors.entries[kind].sequence.empty())
        return 0;
    return gCursors.entries[kind].sequence[gCursors.step];
}

void AnimateCursor(std::uint32_t nowMs)
{
    const int kind = gCursors.current;
    if (kind < 0 || kind >= kCursorCount || gCursors.entries[kind].sequence.size() < 2)
        return;
    const CursorEntry& entry = gCursors.entries[kind];
    // SetCursor has no clock, so the first call after a switch only records when step 0 began.
    if (!gCursors.stepStarted) {
        gCursors.stepStarted = true;
        gCursors.stepStart = nowMs;
        return;
    }
    const std::size_t before = gCursors.step;
    // Whole steps that have passed; a long stall skips the steps it missed.
    std::uint32_t total = 0;
    for (std::uint32_t d : entry.stepDurations)
        total += d;
    // A full cycle ends on the step it began on, so whole cycles can be dropped without touching
    // the step. With steps of 100, 200 and 100 ms, step 0 begun at 1000 and now 1950, the start
    // becomes 1950 - 950 % 400 = 1800; the loop below then moves to step 1, begun at 1900.
    if (total > 0 && nowMs - gCursors.stepStart >= total)
        gCursors.stepStart = nowMs - (nowMs - gCursors.stepStart) % total;
    while (nowMs - gCursors.stepStart >= entry.stepDurations[gCursors.step]) {
        gCursors.stepStart += entry.stepDurations[gCursors.step];
        gCursors.step = (gCursors.step + 1) % entry.sequence.size();
    }
    if (gCursors.step != before)
        ApplyCursor(CursorOf(kind));
}
