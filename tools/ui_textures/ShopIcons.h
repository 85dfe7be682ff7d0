#pragma once
// The shops' pictures, drawn by code beside the interface's own (UiTextures.h):
// - "Interface/Icon/partTypes.tex" (512 x 512): one 64 x 64 cell per part type, eight to a row in
//   part type order (cell n at x 64 * (n % 8), y 64 * (n / 8) from the top), then the three staff
//   types (cells 45 to 47: driver, race queen, engineer). Each cell is a dark rounded tile with
//   a light symbol of the part (a tyre, a brake disc, a spray of paint, a rocket ...) and an
//   accent in the colour of its shop category.
// - "Interface/Icon/makers.tex" (128 x 128): the makers' badges, 128 x 32 each, one under the
//   other in the catalogue's maker order (tarvenne, sorvanda, ardane, velmora): an emblem on the
//   left and the maker's name in capitals.
// - "Interface/Icon/engineFour.tex", "engineTurbo.tex", "engineThree.tex", "engineSix.tex"
//   (64 x 64): engine blocks with as many cylinders, the turbo one with its snail-shaped charger.
// - "Interface/Icon/cards.tex" (128 x 64): the cards of a car's class ("L0" to "L5", "F") and drive
//   ("FF", "FR", "MR", "4WD"), 40 x 16 each, three to a row in that order from the top left: a
//   coloured plate with its name in dark capitals.
//
//     MakeShopIcons("build/Asset/Interface", true);   // TGA sources for the resource build
//
// Pixels are stored as the engine uploads them: B, G, R, A, the picture's bottom row first.

#include "render/Image.h"

#include <string>
#include <vector>

constexpr int kPartIconCell = 64;
constexpr int kPartIconColumns = 8;
constexpr int kPartIconCells = 48;   // 45 part types and 3 staff types
constexpr int kMakerBadgeWidth = 128;
constexpr int kMakerBadgeHeight = 32;
constexpr int kCardWidth = 40;
constexpr int kCardHeight = 16;
constexpr int kCardColumns = 3;

// The atlas of part type and staff type symbols.
void DrawPartTypeIcons(Image& image);
// The makers' names in badge order.
std::vector<std::string> GetMakerBadgeNames();
void DrawMakerBadges(Image& image);
// The engine pictures' names ("engineFour" ...), and one of them drawn (false after a log line
// for a name outside the list).
std::vector<std::string> GetEnginePictureNames();
bool DrawEnginePicture(Image& image, const char* name);
// The cards' names in atlas order, and the atlas.
std::vector<std::string> GetCardNames();
void DrawCards(Image& image);
// Writes them all under "<interface folder>/Icon/" as .tex files, or TGA sources; false after a
// log line.
bool MakeShopIcons(const std::string& interfaceFolder, bool asSources);
