#pragma once
// The figures table of the car change and car information windows ("carDetailSpecList", a
// list of three columns: the caption from the UI data, a car to compare with, the car shown).
// One value row per figure of a CarSpec; row 0 is the table's heading, rows 5 and 9 hold no
// figure:
//
//     FillSpecColumn(list, 1, &stock);    // the stock car of the model
//     FillSpecColumn(list, 2, &shown);    // the car itself
//     FillSpecColumn(list, 1, nullptr);   // an empty column
//
// Main thread only.

#include <cstdint>

class CarSpec;
class ListWidget;

// The table's rows.
enum SpecRow : int {
    kSpecRowDisplacement = 1,   // cc
    kSpecRowMass = 2,           // kg
    kSpecRowWidth = 3,          // mm
    kSpecRowLength = 4,         // mm
    kSpecRowClearance = 5,      // mm
    kSpecRowWheelbase = 6,      // mm
    kSpecRowTrack = 7,          // mm
    kSpecRowHeight = 8,         // mm
    kSpecRowPower = 10,         // PS
    kSpecRowTorque = 11,        // N m / rpm
    kSpecRowTopSpeed = 12,      // km/h
    kSpecRowAccel = 13,         // s, 0 to 100 km/h
};

// Writes the figures of spec into column of every value row; a null spec writes empty texts.
void FillSpecColumn(ListWidget* list, int column, const CarSpec* spec);

// "%d Km" of the kilometres an owned car has left: the car's lifespan less the wear's low 16 bits,
// never below 0.
int KilometresLeft(int lifespan, std::uint32_t wear);
