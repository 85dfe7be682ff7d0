/*
 * Formats one car state record into the value list: key i fills row i, so rows must keep
 * TelemetryKeys() order.
 */
#include "scenes/replay/ReplayTelemetryList.h"

#include "game/TelemetryKeys.h"
#include "ui/ListWidget.h"

void FillTelemetryValues(ListWidget& list, const void* record)
{
    if (!record)
        return;
    const std::vector<TelemetryKey>& keys = TelemetryKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        list.SetCellText(int(i), 2, FormatTelemetryValue(ReadTelemetryValue(record, keys[i])).c_str());
}
