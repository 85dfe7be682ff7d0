#pragma once
// RaceNetStats: the race's network statistics for the debug windows: once a second the traffic
// rates from the network layer's counters (which it then clears), and a table with one row per
// racer from its controller's statistics, racers 0-7 on the left and 8-15 beside them.
//
//   RaceNetStats stats;
//   each frame: if (stats.Update(frameMs, gNetStats)) { ClearNetStats(); rows... }
//   std::vector<std::string> lines = stats.Table(rows, latencyMs);
//
// Main thread only.

#include "platform/NetSocket.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr std::int32_t kNetStatsPeriodMs = 1000;
constexpr int kNetStatsRows = 8;   // racers i and i + 8 share a row

// One racer's row: its name and its controller's statistics.
struct RacerNetRow {
    bool present = false;          // false: an empty text in its place
    std::string name;
    int input = 0;                 // percentages
    int packet = 0;
    int simulated = 0;
    int interpolated = 0;
    int extrapolated = 0;
    float packetRate = 0.0f;       // per second
    float inputRate = 0.0f;
    float peakVerticalSpeed = 0.0f;
    float peakYawRate = 0.0f;
    float peakRollPitchRate = 0.0f;
};

class RaceNetStats {
public:
    // Counts the frame down; when the second is over, the rates over the time that passed (the
    // frame may overshoot it) from counters. True then: the caller clears the counters.
    bool Update(std::int32_t frameMs, const NetStats& counters);

    float GetBytesIn() const { return bytesIn; }
    float GetBytesOut() const { return bytesOut; }
    float GetPacketsIn() const { return packetsIn; }
    float GetPacketsOut() const { return packetsOut; }
    std::int32_t GetTimer() const { return timer; }

    // The header, 8 rows pairing racer i with racer i + 8 (up to 16 racers in rows), then the
    // latency and the rates.
    std::vector<std::string> Table(const std::vector<RacerNetRow>& rows, int latencyMs) const;
    static std::string Row(const RacerNetRow& row);

private:
    std::int32_t timer = kNetStatsPeriodMs;
    float bytesIn = 0.0f;
    float bytesOut = 0.0f;
    float packetsIn = 0.0f;
    float packetsOut = 0.0f;
};
