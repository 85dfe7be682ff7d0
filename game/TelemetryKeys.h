#pragma once
// The recorded values of a car the replay's value list names, 101 in all: position, orientation
// and velocity, the speeds and rpm the replay rebuilds, the controls, gear, rank, lap and lap time,
// 24 bits of the flag word, the body before the step, and eight values of each wheel. Each key is
// a field of the 472-byte car state record by its byte offset (taken from the record's named
// fields) and how to read it: a 32-bit integer, a float, or one bit of the flag word.
//
//   for (const TelemetryKey& key : TelemetryKeys())
//       list->SetCellText(row++, 1, key.name);
//   double value = ReadTelemetryValue(record, key);
//
// The palette colours the picked values' curves and rows in turn.

#include "core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

enum TelemetryType : std::int32_t {
    kTelemetryInteger = 0,
    kTelemetryFloat = 1,
    kTelemetryFlag = 2,
};

struct TelemetryKey {
    std::u16string name;
    std::int32_t offset = 0;   // bytes into the car state record
    std::int32_t type = kTelemetryFloat;
    std::uint32_t mask = 0;    // the flag's bit
};

constexpr int kTelemetryKeyCount = 101;
constexpr int kTelemetryPaletteSize = 6;

// The keys in the list's order ("gear" stands twice).
const std::vector<TelemetryKey>& TelemetryKeys();
// The key's value in a record (the record's bytes: a CarStateRecord, 472 of them).
double ReadTelemetryValue(const void* record, const TelemetryKey& key);
// "% 13.3f" of a value.
std::u16string FormatTelemetryValue(double value);
// Colour n of the picks, in turn from green.
Vector4 TelemetryColour(int n);
