#pragma once
// Part descriptions: the text the part shop and the garage's part lists show for a part, taken
// from the string table and filled with the figures of the car before and after the part.
//
// The text is chosen by key: "part_<type>_<part>_desc" for that part, else
// "part_common_<type>_desc" for its part type (both only for a part id of 1 or more, and filled
// with figures), else "part_<type>_desc" as it stands. A text's placeholders are '%' and one
// letter; lower-case letters read the first car, upper-case the second, and at most six are
// filled:
//
//     h, H  power, hp (truncated)              k, K  mass, kg (truncated)
//     r, R  top rpm (truncated)                t, T  gear change time, s (GetShiftTime / 1000)
//     d, D  driveRatioFactor x 100 (truncated)
//     s     grip change: compoundFactor[kCompoundLatFriction] (second - first) x 100, "%.1f"
//     a     aero drag change: aeroCd (second - first), "%.2f"
//     w     wing downforce change: downforceCd (second - first), "%.2f"
//     i     wheel size, part type 43: the part's "inchUp" + the first car's cached baseInch
//     c     engine part (type 5): the display text of "car.<engine name>"
//     p     engine part: "<hp>HP/<rpm>RPM" of the cached car named "car.<engine name>"
//
// "%%" is a percent sign. The filled text is formatted with the typed formatter: a text whose
// items do not match the six value texts ("%5d", "%S", a seventh placeholder) is logged
// "Invalid description string format" and the plain "part_<type>_desc" is shown instead.
//
//     char16_t text[256];
//     if (MakePartDescription(text, 256, &before, &after, kPartEngine, engineId)) ... show text ...
//
// The cars are built with Car::CreateForSimulation (with or without a render device). Main
// thread only.

#include "car/PartCounts.h"

#include <cstddef>
#include <cstdint>

struct CarDataSet;
struct CarPhysicsParams;
struct CarSetup;

// Characters of a description text read from the string table, and of one value text.
constexpr int kDescriptionFormatChars = 260;
constexpr int kDescriptionValueChars = 64;
// Placeholders filled in one text.
constexpr int kDescriptionValueCount = 6;

using DescriptionValues = char16_t[kDescriptionValueCount][kDescriptionValueChars];

// One car as the filler reads it.
struct DescriptionCar {
    const CarPhysicsParams* params = nullptr;
    int carId = 0;   // its cached statistics (%i)
};

bool IsDescriptionLetter(char16_t letter);

// Walks format (terminated) and, for each placeholder while fewer than six values exist, writes
// the next value text and turns its letter into 's'. Returns the number of values made. A
// description letter without a rule ('S') logs "Invalid description string format" and stays.
int FillPartDescription(char16_t* format, const DescriptionCar& first, const DescriptionCar& second, int partType,
                        int partId, DescriptionValues& values);
// Fills text (a copy is made) and formats it into out (count characters, always terminated);
// false, logged, when its items do not match the values (out is then left empty).
bool FormatPartDescription(char16_t* out, std::size_t count, const char16_t* text, const DescriptionCar& first,
                           const DescriptionCar& second, int partType, int partId);

// From two car setups: false, nothing written, for a null out, count 0, a missing setup, part
// type 45 or outside 0..44, an unnamed part or a car that cannot be built.
bool MakePartDescription(char16_t* out, std::size_t count, const CarSetup* first, const CarSetup* second, int partType,
                         int partId);
// The same from two cars' data.
bool MakePartDescriptionFromSpecs(char16_t* out, std::size_t count, const CarDataSet* first, const CarDataSet* second,
                                  int partType, int partId);
// The same from car ids and their installed part ids (kPartTypeCount each, by part type).
bool MakePartDescriptionFromParts(char16_t* out, std::size_t count, int firstCarId, const std::uint32_t* firstParts,
                                  int secondCarId, const std::uint32_t* secondParts, int partType, int partId);
