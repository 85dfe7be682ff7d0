#pragma once
// The interface's own pictures, drawn by code:
// - "Interface/frame.tex" (32 x 32): a window frame for nine-tile images, cut into corners of
//   12 x 12 texels and edges and a centre 8 texels across. The frame's look does not change
//   along an edge tile or across the centre tile, so the stretched tiles join without a seam.
// - "Interface/sample.tex" (64 x 32): a picture whose turn and flip show at a glance: a blue to
//   green ground, a white arrow pointing right, a red dot in the upper-left corner and a yellow
//   bar along the bottom.
//
//     MakeUiTextures("build/run/Resource");     // writes both under "Interface/"
//
// Pixels are stored as the engine uploads them: B, G, R, A, the picture's bottom row first.

#include "render/Image.h"

// The two pictures as RGBA images (one level, linear, clamped to the edge).
void DrawFrameImage(Image& image);
void DrawSampleImage(Image& image);
// Writes "Interface/frame.tex" and "Interface/sample.tex" under a resource directory (the
// folders are made when missing); false after a log line.
bool MakeUiTextures(const char* resourceDirectory);
