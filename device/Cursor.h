#pragma once
// The mouse cursor set: eight cursors loaded once at start-up, switched by kind.
//
// Kinds 0 to 3 are the system's arrow, cross, west-east and north-south sizing cursors; 4 to 7
// are the game's own, read from "key.ani", "vertical.ani", "move.ani" and "ibeam.cur" under
// "<resource directory>/Interface/Cursor/". Kind 8 hides the pointer. The widgets report the
// kind they want and the window manager sets it; the device sets the key pointer (4) when it
// opens the window.
//
// Animated cursors play their frames on the frame clock: AnimateCursor runs with every counted
// frame, so a frame shows for its own time rounded up to the next frame of the main loop.
// Main thread only.

#include <cstdint>

enum CursorKind : int {
    kCursorArrow = 0,
    kCursorCross = 1,
    kCursorSizeWestEast = 2,
    kCursorSizeNorthSouth = 3,
    kCursorKey = 4,         // the game's normal pointer
    kCursorVertical = 5,
    kCursorMove = 6,
    kCursorIBeam = 7,       // current before the first SetCursor
    kCursorHidden = 8,
};

constexpr int kCursorCount = 8;

// Loads the set; a file that cannot be read or parsed logs "failed to load cursor: %s" and leaves
// its kind showing the arrow. Loading again replaces the set and starts again from kind 7.
void LoadCursors(const char* resourceDirectory = "Resource");
// Frees the set; the pointer is shown again and the kind is 7, as before loading.
void FreeCursors();

// Selects a kind; nothing happens when it is already current.
void SetCursor(int kind);
int GetCursorKind();
// Steps the current animated cursor to the frame due at nowMs.
void AnimateCursor(std::uint32_t nowMs);
// The frame the current kind shows (0 for a still cursor).
int GetCursorFrame();
