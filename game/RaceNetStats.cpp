/*
 * Turns running network counters into rates and lays them out, with the racers' figures, as
 * fixed-width text. Update stores the rates in the members and Table reads them, so between two
 * periods Table shows the last finished one, and zeros before the first.
 */
#include "game/RaceNetStats.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text over 511 characters is cut to fit the buffer; vsnprintf still ends it with a null.
std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace

bool RaceNetStats::Update(std::int32_t frameMs, const NetStats& counters)
{
    timer -= frameMs;
    if (timer > 0)
        return false;
    // timer is zero or below here, so seconds is at least 1: 10 ms left and a 30 ms frame give
    // 1.020 s, and 51 packets make 50 per second.
    const float seconds = float(kNetStatsPeriodMs - timer) * 0.001f;
    packetsIn = float(counters.packetsReceived) / seconds;
    packetsOut = float(counters.packetsSent) / seconds;
    bytesIn = float(counters.bytesReceived) / seconds;
    bytesOut = float(counters.bytesSent) / seconds;
    // The overshoot is not carried over, since the rates above already cover it.
    timer = kNetStatsPeriodMs;
    return true;
}

std::string RaceNetStats::Row(const RacerNetRow& row)
{
    if (!row.present)
        return std::string();
    return Format("%-7s %7d %7d %7d %7d %7d %7.1f %7.1f %7.1f %7.1f %7.1f", row.name.c_str(), row.input, row.packet,
                  row.simulated, row.interpolated, row.extrapolated, double(row.packetRate), double(row.inputRate),
                  double(row.peakVerticalSpeed), double(row.peakYawRate), double(row.peakRollPitchRate));
}

std::vector<std::string> RaceNetStats::Table(const std::vector<RacerNetRow>& rows, int latencyMs) const
{
    std::vector<std::string> lines;
    lines.reserve(kNetStatsRows + 2);
    lines.push_back(Format("%-7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s   %-7s %7s %7s %7s %7s %7s %7s %7s %7s %7s %7s",
                           "Player", "inp%", "pkt%", "sim%", "int%", "ext%", "pkt/s", "inp/s", "Zvel", "Zrot", "XYrot",
                           "Player", "inp%", "pkt%", "sim%", "int%", "ext%", "pkt/s", "inp/s", "Zvel", "Zrot", "XYrot"));
    // Fills in for racers past the end of rows; being const, it lets both choices below bind by
    // reference without a copy.
    const RacerNetRow none;
    for (int i = 0; i < kNetStatsRows; ++i) {
        const RacerNetRow& left = i < int(rows.size()) ? rows[std::size_t(i)] : none;
        const RacerNetRow& right = i + kNetStatsRows < int(rows.size()) ? rows[std::size_t(i + kNetStatsRows)] : none;
        lines.push_back(Format("%-40s  %-40s", Row(left).c_str(), Row(right).c_str()));
    }
    lines.push_back(Format("latency(%4dms) bytes/sec in(%7.1f) out(%7.1f) packets/sec in(%7.1f) out(%7.1f)", latencyMs,
                           double(bytesIn), double(bytesOut), double(packetsIn), double(packetsOut)));
    return lines;
}
