#pragma once
// The interface's own pictures, drawn by code:
// - "Interface/frame.tex" (32 x 32): a window frame for nine-tile images, cut into corners of
//   12 x 12 texels and edges and a centre 8 texels across. The frame's look does not change
//   along an edge tile or across the centre tile, so the stretched tiles join without a seam.
// - "Interface/sample.tex" (64 x 32): a picture whose turn and flip show at a glance: a blue to
//   green ground, a white arrow pointing right, a red dot in the upper-left corner and a yellow
//   bar along the bottom.
// - "Interface/button.tex" (128 x 32): the three looks of a button side by side, each a rounded
//   plate of 40 x 24 texels starting 4 texels from the top, at x 2, 44 and 86: normal (steel
//   blue, lit from above), over (brighter, with a gold rim) and pushed (darker, lit from below).
// - "Interface/toggle.tex" (128 x 64): the six looks of a toggle switch, a pill-shaped track with
//   a round knob in cells of 40 x 24 texels at x 2, 44 and 86 (normal, over, pushed): the off
//   looks (grey, knob left) 4 texels from the top, the on looks (green, knob right) 36 from it.
// - "Interface/uparrow.tex", "downarrow.tex", "leftarrow.tex", "rightarrow.tex" (16 x 16): the
//   scroll bar's arrow buttons, a raised grey square with a dark triangle pointing that way.
// - "Interface/Emotion/smile.tex", "frown.tex" (16 x 16): the chat emotion icons, a round yellow
//   face on a clear ground, its mouth bent up or down.
// - "Interface/Icon/defaultCarIcon.tex" (256 x 64): a seat's car icon when none can be drawn, a
//   grey coupe from its right side on a clear ground.
// - "Interface/ime.tex" (32 x 16): the input method's indicator, English (a blue plate with a
//   bar) on the left half, native (a red plate with a ring) on the right.
// - "Interface/LoadingIMG/00.tex" to "02.tex" (256 x 192): the loading screen's pictures, a road
//   under the sky at three times of day with a light band at the bottom for the tips.
// - "Interface/licenseCentre.tex" (512 x 512): the licence centre's backdrop, the daytime loading
//   picture squeezed into a square (the screen stretches it back to 4:3) with a chequered start
//   line across the road.
// - "Interface/digits.tex" (256 x 32): the glyphs of the image texts, white seven-segment figures
//   with a dark outline on a clear ground, each 24 texels high from y 4: "0" to "9" 16 across at
//   x 0, 16, ... 144; ":" at 160 and "." at 168, 8 across; "-" at 176, 16 across.
// - "Interface/check.tex" (32 x 16): the check box, a sunken light square, at x 0; its tick, a
//   dark green hook on a clear ground, at x 16.
// - "Interface/money.tex", "cash.tex" (16 x 16): the price icons, a gold coin and a green
//   banknote on a clear ground.
// - "Interface/ui_colorpicker.tex" (256 x 128): the colour picker's image, the hues across (red at
//   both ends), white along the bottom, each pure hue halfway up, black along the top.
// - "Interface/SliderArrow.tex" (16 x 16): the number slider's marker, a white triangle with a dark
//   rim pointing up from the bottom edge, its tip over the middle.
// - "Interface/Sign/straight.tex", "leftEasy.tex", "rightEasy.tex", "leftHairpin.tex",
//   "rightHairpin.tex", "leftS.tex", "rightS.tex", "leftHard.tex", "rightHard.tex", "caution.tex",
//   "tunnel.tex", "water.tex", "rough.tex" (64 x 64): the race's corner signs, a road sign with
//   rounded corners and a dark rim 4 texels wide, 2 texels in from a clear ground. The straight
//   road is a blue plate with a white arrow pointing up; the rest are yellow plates with a black
//   symbol: an arrow from the bottom that bends gently ("Easy"), turns square ("Hard"), swings
//   aside and straight again ("S") or turns back down ("Hairpin") to its side, each right sign
//   the mirror of its left one; an exclamation mark ("caution"), a tunnel portal, three waves
//   ("water") and two bumps ("rough").
//
//     MakeUiTextures("build/run/Resource");     // writes them all under "Interface/"
//     MakeUiTextures("build/Asset", true);      // TGA sources for the resource build instead
//
// Pixels are stored as the engine uploads them: B, G, R, A, the picture's bottom row first.

#include "render/Image.h"

#include <string>
#include <vector>

// The pictures as RGBA images (one level, linear, clamped to the edge).
void DrawFrameImage(Image& image);
void DrawSampleImage(Image& image);
void DrawButtonImage(Image& image);
void DrawToggleImage(Image& image);
// Direction 0 up, 1 down, 2 left, 3 right.
void DrawArrowImage(Image& image, int direction);
void DrawEmotionImage(Image& image, bool smile);
void DrawDefaultCarIconImage(Image& image);
void DrawImeImage(Image& image);
// index 0, 1 or 2.
void DrawLoadingImage(Image& image, int index);
void DrawLicenseCentreImage(Image& image);
// The glyph set of image texts, the check box with its tick, the coin (cash false) or the note.
void DrawDigitsImage(Image& image);
void DrawCheckImage(Image& image);
void DrawCurrencyImage(Image& image, bool cash);
void DrawColorPickerImage(Image& image);
void DrawSliderArrowImage(Image& image);
// The corner signs' names in sign-code order from 1, and one of them drawn (false after a log
// line for a name outside the list).
std::vector<std::string> GetSignPictureNames();
bool DrawSignImage(Image& image, const char* name);
// Writes every picture above, and the shops' pictures (ShopIcons.h), under a resource directory
// (the folders are made when missing); false after a log line.
bool MakeUiTextures(const char* resourceDirectory, bool asSources = false);
// A picture written as a `.tex` file, or with asSource as the TGA file the resource build makes
// that `.tex` from; and every missing folder along a path.
bool SaveUiPicture(const Image& image, const std::string& texPath, bool asSource);
bool MakeUiFolders(const std::string& path);
