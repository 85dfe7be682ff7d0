#pragma once
// The car trace: one driving script run with the sample car on the flat road, written as a CSV
// of every step and a PNG plot.
//
// CSV columns: time (s), speed (m/s), rpm, gear, throttle, brake, steer (rad), then per wheel
// (FL, FR, RL, RR) slip ratio, slip angle (rad) and load (N), then lateral and longitudinal g.
// The plot stacks four panels over time: speed, rpm, gear, and the four wheels' slip ratios.
//
//   TraceSummary summary;
//   if (RunCarTrace("launch", "out", &summary)) ...   // out/launch.csv, out/launch.png
//
// The physics SDK and the data root (surfaces, carphysics) must exist.

#include "tools/carsupport/DrivingScript.h"

#include <string>
#include <vector>

struct TraceSummary {
    std::string csvPath;
    std::string pngPath;
    int samples = 0;
    float duration = 0.0f;       // s
    float topSpeed = 0.0f;       // m/s
    float time100 = -1.0f;       // s to 100 km/h, -1 when never
    int topGearReached = 0;
};

// Runs the named script and writes "<dir>/<script>.csv" and "<dir>/<script>.png". False, after a
// log line, for an unknown script or when a file cannot be written.
bool RunCarTrace(const char* scriptName, const char* directory, TraceSummary* summary = nullptr);

// The CSV text of a trace (header line first).
std::string FormatTraceCsv(const std::vector<TraceSample>& trace);
// The plot as width x height RGBA pixels, rows bottom-up.
std::vector<unsigned char> PlotTrace(const std::vector<TraceSample>& trace, int width, int height);
