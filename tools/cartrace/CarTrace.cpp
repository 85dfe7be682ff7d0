#include "tools/cartrace/CarTrace.h"

#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"

#include "core/Log.h"
#include "tools/PlotFont.h"
#include "core/SafeFile.h"
#include "device/Screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kHundredKmh = 100.0f / 3.6f;  // m/s
constexpr int kPlotWidth = 960;
constexpr int kPlotHeight = 760;
constexpr int kMarginLeft = 64;
constexpr int kMarginRight = 16;
constexpr int kMarginBottom = 40;
constexpr int kMarginTop = 12;
constexpr int kPanelGap = 14;
constexpr int kGlyphScale = 2;               // pixels per font cell
constexpr int kGlyphHeight = kPlotGlyphHeight;

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kFrame{120, 120, 120};
constexpr Rgb kGrid{225, 225, 225};
constexpr Rgb kText{40, 40, 40};
constexpr Rgb kLine{20, 60, 160};
constexpr Rgb kWheelColours[kWheelCount] = {{215, 40, 40}, {240, 150, 20}, {40, 90, 220}, {30, 160, 60}};

class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h) * 4, 255) {}

    // (x, y) with y up from the bottom row.
    void Put(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        unsigned char* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    void Line(int x0, int y0, int x1, int y1, Rgb c)
    {
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Put(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }
    // Text with its lower-left corner at (x, y).
    void Text(int x, int y, const char* text, Rgb c)
    {
        DrawPlotText(x, y, text, kGlyphScale, [&](int px, int py) { Put(px, py, c); });
    }

    int width;
    int height;
    std::vector<unsigned char> pixels;
};

// One curve of a panel: a value of each sample (for the wheel index when the panel has four).
using SampleValue = float (*)(const TraceSample&, int wheel);

struct Panel {
    const char* title;
    float low;
    float high;
    float gridStep;
    SampleValue value;
    bool perWheel;  // four curves, one per wheel, in the wheel colours
};

// The range of value over the trace, widened to whole grid steps around it (at least one step).
void FitRange(const std::vector<TraceSample>& trace, SampleValue value, bool perWheel, float step, float& low,
              float& high)
{
    low = 0.0f;
    high = step;
    for (const TraceSample& s : trace) {
        for (int i = 0; i < (perWheel ? kWheelCount : 1); ++i) {
            const float v = value(s, i);
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    if (high - low < step)
        high = low + step;
}

// The heading of the car's travel in degrees (0 along +y, + to the left), from the positions
// before and after each sample.
std::vector<float> Headings(const std::vector<TraceSample>& trace)
{
    std::vector<float> headings(trace.size(), 0.0f);
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const TraceSample& from = trace[i > 0 ? i - 1 : i];
        const TraceSample& to = trace[i + 1 < trace.size() ? i + 1 : i];
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        headings[i] = dx == 0.0f && dy == 0.0f ? (i > 0 ? headings[i - 1] : 0.0f)
                                               : std::atan2(-dx, dy) * 180.0f / 3.14159265f;
    }
    return headings;
}

constexpr float kDegrees = 180.0f / 3.14159265f;

}  // namespace

std::string FormatTraceCsv(const std::vector<TraceSample>& trace)
{
    std::string text = "time,speed,rpm,gear,throttle,brake,steer";
    static const char* const kWheels[kWheelCount] = {"fl", "fr", "rl", "rr"};
    for (const char* quantity : {"slipRatio", "slipAngle", "load"}) {
        for (const char* wheel : kWheels)
            text += std::string(",") + quantity + "_" + wheel;
    }
    text += ",latG,longG\n";
    char line[512];
    for (const TraceSample& s : trace) {
        int n = std::snprintf(line, sizeof(line), "%.3f,%.4f,%.1f,%d,%.4f,%.4f,%.5f", double(s.time), double(s.speed),
                              double(s.rpm), s.gear, double(s.throttle), double(s.brake), double(s.steering));
        for (const float* values : {s.slipRatio, s.slipAngle, s.load}) {
            for (int i = 0; i < kWheelCount; ++i)
                n += std::snprintf(line + n, sizeof(line) - std::size_t(n), ",%.5f", double(values[i]));
        }
        std::snprintf(line + n, sizeof(line) - std::size_t(n), ",%.4f,%.4f\n", double(s.latG), double(s.longG));
        text += line;
    }
    return text;
}

std::vector<unsigned char> PlotTrace(const std::vector<TraceSample>& trace, int width, int height,
                                     const char* scriptName)
{
    Canvas canvas(width, height);
    float duration = 1.0f;
    float topSpeed = 10.0f;
    int topGear = 5;
    for (const TraceSample& s : trace) {
        duration = std::max(duration, s.time);
        topSpeed = std::max(topSpeed, s.speed);
        topGear = std::max(topGear, s.gear);
    }
    const std::string script = scriptName ? scriptName : "";
    // The heading is not a field of the samples: the lane change's panel reads it from here.
    static thread_local std::vector<float> headings;
    static thread_local const TraceSample* headingBase = nullptr;
    headings = Headings(trace);
    headingBase = trace.empty() ? nullptr : trace.data();

    std::vector<Panel> panels;
    const float speedTop = std::ceil(topSpeed / 10.0f) * 10.0f;
    const Panel speed{"speed m/s", 0.0f, speedTop, 10.0f, [](const TraceSample& s, int) { return s.speed; }, false};
    if (script == "skidpad") {
        // Round the circle: how much side grip at what speed, and the steering it took.
        panels = {speed,
                  {"lateral g", 0, 0, 0.25f, [](const TraceSample& s, int) { return s.latG; }, false},
                  {"steer deg", 0, 0, 5.0f, [](const TraceSample& s, int) { return s.steering * kDegrees; }, false},
                  {"slip angle deg", 0, 0, 2.0f, [](const TraceSample& s, int i) { return s.slipAngle[i] * kDegrees; },
                   true}};
    } else if (script == "lanechange") {
        // The manoeuvre itself: the path across the road, the heading, the steering and the side g.
        panels = {{"path across m", 0, 0, 1.0f, [](const TraceSample& s, int) { return s.x; }, false},
                  {"heading deg", 0, 0, 2.0f,
                   [](const TraceSample& s, int) {
                       const std::size_t i = headingBase ? std::size_t(&s - headingBase) : 0;
                       return i < headings.size() ? headings[i] : 0.0f;
                   },
                   false},
                  {"steer deg", 0, 0, 2.0f, [](const TraceSample& s, int) { return s.steering * kDegrees; }, false},
                  {"lateral g", 0, 0, 0.25f, [](const TraceSample& s, int) { return s.latG; }, false}};
    } else {
        // Launch and brake: the speed, the engine and the gearbox, and the wheels' slip.
        panels = {speed,
                  {"rpm", 0.0f, 8000.0f, 1000.0f, [](const TraceSample& s, int) { return s.rpm; }, false},
                  {"gear", 0.0f, float(topGear + 1), 1.0f, [](const TraceSample& s, int) { return float(s.gear); },
                   false},
                  {"slip ratio", -1.0f, 1.0f, 0.5f, [](const TraceSample& s, int i) { return s.slipRatio[i]; }, true}};
    }
    for (Panel& panel : panels) {
        if (panel.low == 0.0f && panel.high == 0.0f)
            FitRange(trace, panel.value, panel.perWheel, panel.gridStep, panel.low, panel.high);
    }

    const int panelCount = int(panels.size());
    const int plotLeft = kMarginLeft;
    const int plotRight = width - kMarginRight;
    const int panelHeight = (height - kMarginBottom - kMarginTop - (panelCount - 1) * kPanelGap) / panelCount;
    auto xOf = [&](float t) { return plotLeft + int(std::lround(t / duration * float(plotRight - plotLeft))); };
    const float timeStep = duration > 30.0f ? 10.0f : duration > 10.0f ? 5.0f : 1.0f;
    char label[32];
    for (int k = 0; k < panelCount; ++k) {
        const Panel& panel = panels[std::size_t(k)];
        // Panel 0 on top: its bottom is highest.
        const int bottom = kMarginBottom + (panelCount - 1 - k) * (panelHeight + kPanelGap);
        const int top = bottom + panelHeight;
        auto yOf = [&](float v) {
            const float u = std::clamp((v - panel.low) / (panel.high - panel.low), 0.0f, 1.0f);
            return bottom + int(std::lround(u * float(panelHeight)));
        };
        for (float v = panel.low; v <= panel.high + 1e-3f; v += panel.gridStep)
            canvas.Line(plotLeft, yOf(v), plotRight, yOf(v), kGrid);
        for (float t = 0.0f; t <= duration + 1e-3f; t += timeStep)
            canvas.Line(xOf(t), bottom, xOf(t), top, kGrid);
        canvas.Line(plotLeft, bottom, plotRight, bottom, kFrame);
        canvas.Line(plotLeft, top, plotRight, top, kFrame);
        canvas.Line(plotLeft, bottom, plotLeft, top, kFrame);
        canvas.Line(plotRight, bottom, plotRight, top, kFrame);
        std::snprintf(label, sizeof(label), "%g", double(panel.high));
        canvas.Text(4, top - kGlyphHeight * kGlyphScale, label, kText);
        std::snprintf(label, sizeof(label), "%g", double(panel.low));
        canvas.Text(4, bottom, label, kText);
        canvas.Text(plotLeft + 6, top - kGlyphHeight * kGlyphScale - 4, panel.title, kText);

        auto plot = [&](int wheel, Rgb colour) {
            int lastX = 0, lastY = 0;
            bool first = true;
            for (const TraceSample& s : trace) {
                const int x = xOf(s.time);
                const int y = yOf(panel.value(s, wheel));
                if (!first)
                    canvas.Line(lastX, lastY, x, y, colour);
                lastX = x;
                lastY = y;
                first = false;
            }
        };
        if (!panel.perWheel) {
            plot(0, kLine);
            continue;
        }
        static const char* const kNames[kWheelCount] = {"fl", "fr", "rl", "rr"};
        for (int i = 0; i < kWheelCount; ++i) {
            plot(i, kWheelColours[i]);
            canvas.Text(plotRight - 4 * 28 + i * 28, top - kGlyphHeight * kGlyphScale - 4, kNames[i], kWheelColours[i]);
        }
    }
    for (float t = 0.0f; t <= duration + 1e-3f; t += timeStep) {
        std::snprintf(label, sizeof(label), "%g", double(t));
        canvas.Text(xOf(t) - 4, kMarginBottom - 16, label, kText);
    }
    canvas.Text(plotRight - 7 * 8, 4, "time s", kText);
    headings.clear();
    headingBase = nullptr;
    return std::move(canvas.pixels);
}

std::string FormatTraceSummary(const char* scriptName, const TraceSummary& summary)
{
    char line[256];
    char hundred[48];
    if (summary.time100 >= 0.0f)
        std::snprintf(hundred, sizeof hundred, "0-100 km/h %.2f s", double(summary.time100));
    else
        std::snprintf(hundred, sizeof hundred, "never reaches 100 km/h");
    std::snprintf(line, sizeof line, "%s: %d steps, %.2f s; top speed %.2f m/s in gear %d; %s", scriptName,
                  summary.samples, double(summary.duration), double(summary.topSpeed), summary.topGearReached,
                  hundred);
    return line;
}

bool RunCarTrace(const char* scriptName, const char* directory, TraceSummary* summary)
{
    std::unique_ptr<DrivingScript> script = CreateDrivingScript(scriptName ? scriptName : "");
    if (!script) {
        LogError("CarTrace: unknown script; script=%s", scriptName ? scriptName : "");
        return false;
    }
    CarPhysicsParams params;
    BuildSampleCarParams(params);
    std::vector<TraceSample> trace;
    if (!RunDrivingScript(*script, params, trace))
        return false;

    const std::string base = std::string(directory) + "/" + script->GetName();
    const std::string csvPath = base + ".csv";
    const std::string pngPath = base + ".png";
    const std::string csv = FormatTraceCsv(trace);
    if (!WriteFileReplacing(csvPath.c_str(), csv.data(), csv.size()))
        return false;
    const std::vector<unsigned char> picture = PlotTrace(trace, kPlotWidth, kPlotHeight, script->GetName());
    if (!WriteRgbaPngFile(pngPath.c_str(), kPlotWidth, kPlotHeight, picture.data()))
        return false;
    if (summary) {
        *summary = TraceSummary{};
        summary->csvPath = csvPath;
        summary->pngPath = pngPath;
        summary->samples = int(trace.size());
        for (const TraceSample& s : trace) {
            summary->duration = s.time;
            summary->topSpeed = std::max(summary->topSpeed, s.speed);
            summary->topGearReached = std::max(summary->topGearReached, s.gear);
            if (summary->time100 < 0.0f && s.speed >= kHundredKmh)
                summary->time100 = s.time;
        }
    }
    return true;
}
