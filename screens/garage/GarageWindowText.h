#pragma once
// Small text helpers the garage's windows share: a car's display text, the string-table text of
// a catalogue item under a key pattern ("manufacturer." or "nation." and the name), and the strict reading
// of a number an action carries.
//
//     label->SetText(CarDisplayText(carId));                              // "Sample Coupe"
//     label->SetText(CatalogText("nation", spec.nation, "nation."));   // "Norland"
//     int n;
//     if (!ParseActionNumber(arg.c_str(), n)) ... refuse, log ...
//
// Main thread only; the texts belong to the string table.

// The car's name in the string table (its key is the car's catalogue name); "" for an unknown car.
const char16_t* CarDisplayText(int carId);
// The text of the key prefix + the item's catalogue name of that type + suffix; "" when the
// catalogue has no such item.
const char16_t* CatalogText(const char* type, int id, const char* prefix, const char* suffix = "");
// A whole decimal number (an optional '-', then digits, nothing else) that fits an int.
bool ParseActionNumber(const char* text, int& value);
