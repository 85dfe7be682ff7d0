#include "tools/cartrace/CarTrace.h"

#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"

#include "core/Log.h"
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
constexpr int kPanelCount = 4;
constexpr int kMarginLeft = 64;
constexpr int kMarginRight = 16;
constexpr int kMarginBottom = 40;
constexpr int kMarginTop = 12;
constexpr int kPanelGap = 14;
constexpr int kGlyphScale = 2;               // pixels per font cell
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

struct Rgb {
    unsigned char r, g, b;
};

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kFrame{120, 120, 120};
constexpr Rgb kGrid{225, 225, 225};
constexpr Rgb kText{40, 40, 40};
constexpr Rgb kLine{20, 60, 160};
constexpr Rgb kWheelColours[kWheelCount] = {{215, 40, 40}, {240, 150, 20}, {40, 90, 220}, {30, 160, 60}};

// A 3 x 5 font for the plot's labels: rows top to bottom, '#' set.
struct Glyph {
    char c;
    const char* rows;  // 15 characters
};

constexpr Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..#.##..####"},
    {'4', "#.##.####..#..#"}, {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#.#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {'a', ".#.#.#####.##.#"}, {'b', "##.#.###.#.###."},
    {'c', "####..#..#..###"}, {'d', "##.#.##.##.###."}, {'e', "####..##.#..###"}, {'f', "####..##.#..#.."},
    {'g', "####..#.##.####"}, {'h', "#.##.#####.##.#"}, {'i', "###.#..#..#.###"}, {'j', "..#..#..##.####"},
    {'k', "#.##.###.#.##.#"}, {'l', "#..#..#..#..###"}, {'m', "#.########.##.#"}, {'n', "##.#.##.##.##.#"},
    {'o', "####.##.##.####"}, {'p', "####.#####..#.."}, {'q', "####.##.####..#"}, {'r', "##.#.###.#.##.#"},
    {'s', "####..###..####"}, {'t', "###.#..#..#..#."}, {'u', "#.##.##.##.####"}, {'v', "#.##.##.##.#.#."},
    {'w', "#.##.########.#"}, {'x', "#.##.#.#.#.##.#"}, {'y', "#.##.#.#..#..#."}, {'z', "###..#.#.#..###"},
    {'.', ".............#."}, {'/', "..#..#.#.#..#.."}, {'-', "......###......"}, {':', "....#.....#...."},
};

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
        for (const char* p = text; *p; ++p, x += (kGlyphWidth + 1) * kGlyphScale) {
            const char ch = char(std::tolower(static_cast<unsigned char>(*p)));
            const Glyph* glyph = nullptr;
            for (const Glyph& g : kGlyphs) {
                if (g.c == ch)
                    glyph = &g;
            }
            if (!glyph)
                continue;
            const std::size_t length = std::strlen(glyph->rows);
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < kGlyphWidth; ++column) {
                    const std::size_t index = std::size_t(row * kGlyphWidth + column);
                    if (index >= length || glyph->rows[index] != '#')
                        continue;
                    for (int sy = 0; sy < kGlyphScale; ++sy) {
                        for (int sx = 0; sx < kGlyphScale; ++sx)
                            Put(x + column * kGlyphScale + sx, y + (kGlyphHeight - 1 - row) * kGlyphScale + sy, c);
                    }
                }
            }
        }
    }

    int width;
    int height;
    std::vector<unsigned char> pixels;
};

struct Panel {
    const char* title;
    float low;
    float high;
    float gridStep;
};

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

std::vector<unsigned char> PlotTrace(const std::vector<TraceSample>& trace, int width, int height)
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
    const float speedTop = std::ceil(topSpeed / 10.0f) * 10.0f;
    const Panel panels[kPanelCount] = {
        {"speed m/s", 0.0f, speedTop, 10.0f},
        {"rpm", 0.0f, 8000.0f, 1000.0f},
        {"gear", 0.0f, float(topGear + 1), 1.0f},
        {"slip ratio", -1.0f, 1.0f, 0.5f},
    };
    const int plotLeft = kMarginLeft;
    const int plotRight = width - kMarginRight;
    const int panelHeight = (height - kMarginBottom - kMarginTop - (kPanelCount - 1) * kPanelGap) / kPanelCount;
    auto xOf = [&](float t) { return plotLeft + int(std::lround(t / duration * float(plotRight - plotLeft))); };
    const float timeStep = duration > 30.0f ? 10.0f : duration > 10.0f ? 5.0f : 1.0f;
    char label[32];
    for (int k = 0; k < kPanelCount; ++k) {
        const Panel& panel = panels[k];
        // Panel 0 on top: its bottom is highest.
        const int bottom = kMarginBottom + (kPanelCount - 1 - k) * (panelHeight + kPanelGap);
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

        auto plot = [&](auto value, Rgb colour) {
            int lastX = 0, lastY = 0;
            bool first = true;
            for (const TraceSample& s : trace) {
                const int x = xOf(s.time);
                const int y = yOf(value(s));
                if (!first)
                    canvas.Line(lastX, lastY, x, y, colour);
                lastX = x;
                lastY = y;
                first = false;
            }
        };
        switch (k) {
        case 0: plot([](const TraceSample& s) { return s.speed; }, kLine); break;
        case 1: plot([](const TraceSample& s) { return s.rpm; }, kLine); break;
        case 2: plot([](const TraceSample& s) { return float(s.gear); }, kLine); break;
        default: {
            static const char* const kNames[kWheelCount] = {"fl", "fr", "rl", "rr"};
            for (int i = 0; i < kWheelCount; ++i) {
                plot([i](const TraceSample& s) { return s.slipRatio[i]; }, kWheelColours[i]);
                canvas.Text(plotRight - 4 * 28 + i * 28, top - kGlyphHeight * kGlyphScale - 4, kNames[i], kWheelColours[i]);
            }
            break;
        }
        }
    }
    for (float t = 0.0f; t <= duration + 1e-3f; t += timeStep) {
        std::snprintf(label, sizeof(label), "%g", double(t));
        canvas.Text(xOf(t) - 4, kMarginBottom - 16, label, kText);
    }
    canvas.Text(plotRight - 7 * 8, 4, "time s", kText);
    return std::move(canvas.pixels);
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
    const std::vector<unsigned char> picture = PlotTrace(trace, kPlotWidth, kPlotHeight);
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
