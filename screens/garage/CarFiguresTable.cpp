/*
 * Formats a car's figures into one column of a list widget and works out the kilometres a car has
 * left. Whole-number rows run through a shared loop, while torque, top speed and acceleration have
 * formats of their own.
 */
#include "screens/garage/CarFiguresTable.h"

#include "core/Text.h"
#include "game/CarStats.h"
#include "ui/ListWidget.h"

#include <algorithm>

namespace {

// Cell texts are formatted into buffers of this many characters.
constexpr std::size_t kCellChars = 1024;

// Each row listed here needs a case in IntegerFigure, or its cell would show 0.
constexpr int kIntegerRows[] = {kSpecRowDisplacement, kSpecRowMass,   kSpecRowWidth,  kSpecRowLength, kSpecRowClearance,
                                kSpecRowWheelbase,    kSpecRowTrack, kSpecRowHeight, kSpecRowPower};

int IntegerFigure(const CarSpec& spec, int row)
{
    switch (row) {
    case kSpecRowDisplacement: return spec.displacementInt;
    case kSpecRowMass: return spec.massInt;
    case kSpecRowWidth: return spec.widthMm;
    case kSpecRowLength: return spec.lengthMm;
    case kSpecRowClearance: return spec.fourthDimMm;
    case kSpecRowWheelbase: return spec.wheelbaseMm;
    case kSpecRowTrack: return spec.trackMm;
    case kSpecRowHeight: return spec.heightMm;
    case kSpecRowPower: return spec.powerInt;
    default: return 0;
    }
}

}  // namespace

void FillSpecColumn(ListWidget* list, int column, const CarSpec* spec)
{
    if (!list)
        return;
    char16_t text[kCellChars];
    for (int row : kIntegerRows) {
        // Emptying the buffer first means a null spec clears the cell instead of repeating the
        // previous text.
        text[0] = 0;
        if (spec)
            SafeSwprintf(text, kCellChars, u"%d", IntegerFigure(*spec, row));
        list->SetCellText(row, column, text);
    }
    text[0] = 0;
    // Torque and maximum revs share a cell: 300 and 6500 read "300/6500".
    if (spec)
        SafeSwprintf(text, kCellChars, u"%d/%d", spec->torqueInt, spec->maxRpmInt);
    list->SetCellText(kSpecRowTorque, column, text);
    text[0] = 0;
    if (spec)
        SafeSwprintf(text, kCellChars, u"%.2f", static_cast<double>(spec->topSpeed));
    list->SetCellText(kSpecRowTopSpeed, column, text);
    text[0] = 0;
    if (spec)
        SafeSwprintf(text, kCellChars, u"%.2f", static_cast<double>(spec->accelTime));
    list->SetCellText(kSpecRowAccel, column, text);
}

int KilometresLeft(int lifespan, std::uint32_t wear)
{
    // Only the low 16 bits count as distance: wear 0x00010064 means 100 used, so a lifespan of
    // 1000 leaves 900. Use beyond the lifespan gives 0, not a negative number.
    const int used = static_cast<int>(wear & 0xFFFFu);
    return std::max(0, lifespan - used);
}
