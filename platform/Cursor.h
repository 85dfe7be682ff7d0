#pragma once
// Mouse cursors of the system: the built-in shapes and pictures made into cursors.
//
// A `PlatformCursor` is an opaque handle owned by whoever created it. The engine's cursor set
// creates its eight cursors once and switches between them with ApplyCursor:
//
//     PlatformCursor* arrow = CreateSystemCursor(SystemCursor::Arrow);
//     ApplyCursor(arrow);
//     ShowMouseCursor(false);    // hides whichever cursor is current
//
// A video driver without cursors (the offscreen one) gives null handles; applying null is a no-op.

struct CursorImage;
struct PlatformCursor;

enum class SystemCursor {
    Arrow,
    Cross,
    SizeWestEast,
    SizeNorthSouth,
};

PlatformCursor* CreateSystemCursor(SystemCursor shape);
// Null when the picture is empty or the driver has no colour cursors.
PlatformCursor* CreateImageCursor(const CursorImage& image);
void DestroyCursor(PlatformCursor* cursor);  // null is allowed

// Makes cursor the pointer over the program's windows.
void ApplyCursor(PlatformCursor* cursor);
// The cursor last applied (null before the first).
PlatformCursor* GetAppliedCursor();
void ShowMouseCursor(bool show);
bool IsMouseCursorShown();
