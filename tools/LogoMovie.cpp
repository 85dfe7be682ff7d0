#include "tools/LogoMovie.h"

#include "core/Log.h"
#include "tools/AviWriter.h"
#include "tools/XvidEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kQuantiser = 3;

struct Point {
    double x, y;
};
using Stroke = std::vector<Point>;  // a polyline in the letter's unit box, y down

Stroke Arc(double cx, double cy, double rx, double ry, double fromDegrees, double toDegrees)
{
    Stroke s;
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDegrees + (toDegrees - fromDegrees) * i / steps) * kPi / 180.0;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

// A smooth curve through the points (Catmull-Rom).
Stroke Smooth(const std::vector<Point>& points)
{
    Stroke s;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point p0 = points[i == 0 ? 0 : i - 1], p1 = points[i], p2 = points[i + 1];
        const Point p3 = points[std::min(i + 2, points.size() - 1)];
        for (int k = 0; k < 12; ++k) {
            const double t = k / 12.0, t2 = t * t, t3 = t2 * t;
            auto blend = [&](double a, double b, double c, double d) {
                return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            s.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    s.push_back(points.back());
    return s;
}

std::vector<Stroke> Letter(char c)
{
    switch (c) {
    case 'Q':
        return {Arc(0.5, 0.5, 0.42, 0.46, -90, 270), {{0.58, 0.68}, {0.92, 1.02}}};
    case 'V':
        return {{{0.06, 0.04}, {0.5, 0.96}, {0.94, 0.04}}};
    case 'G':
        return {Arc(0.5, 0.5, 0.42, 0.46, -40, 290), {{0.55, 0.55}, {0.93, 0.55}, {0.93, 0.85}}};
    case 'S':
        return {Smooth({{0.86, 0.16}, {0.5, 0.03}, {0.14, 0.2}, {0.3, 0.44}, {0.7, 0.56}, {0.86, 0.8}, {0.5, 0.97},
                        {0.12, 0.84}})};
    case 'O':
        return {Arc(0.5, 0.5, 0.42, 0.46, -90, 270)};
    case 'R': {
        Stroke bowl = {{0.14, 0.96}, {0.14, 0.04}, {0.55, 0.04}};
        Stroke round = Arc(0.55, 0.27, 0.3, 0.23, -90, 90);
        bowl.insert(bowl.end(), round.begin() + 1, round.end());
        bowl.push_back({0.14, 0.5});
        return {bowl, {{0.48, 0.5}, {0.9, 0.96}}};
    }
    default:
        return {};
    }
}

struct Segment {
    Point a, b;
};

// The strokes of a word placed on the screen, cut to the first reveal fraction of their length.
std::vector<Segment> Word(const char* text, double left, double top, double letterWidth, double letterHeight,
                          double gap, double reveal)
{
    std::vector<Segment> all;
    for (int i = 0; text[i]; ++i) {
        const double x0 = left + i * (letterWidth + gap);
        for (const Stroke& stroke : Letter(text[i]))
            for (std::size_t k = 0; k + 1 < stroke.size(); ++k)
                all.push_back({{x0 + stroke[k].x * letterWidth, top + stroke[k].y * letterHeight},
                               {x0 + stroke[k + 1].x * letterWidth, top + stroke[k + 1].y * letterHeight}});
    }
    double total = 0;
    for (const Segment& s : all)
        total += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    double budget = total * std::clamp(reveal, 0.0, 1.0);
    std::vector<Segment> shown;
    for (const Segment& s : all) {
        const double length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        if (budget <= 0)
            break;
        if (length <= budget) {
            shown.push_back(s);
        } else {
            const double t = budget / length;
            shown.push_back({s.a, {s.a.x + (s.b.x - s.a.x) * t, s.a.y + (s.b.y - s.a.y) * t}});
        }
        budget -= length;
    }
    return shown;
}

double DistanceToSegment(double px, double py, const Segment& s)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - s.a.x) * dx + (py - s.a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.a.x + t * dx), py - (s.a.y + t * dy));
}

double Smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Farther than this from every stroke (in pixels at 240 lines) a pixel shows no ink or glow.
constexpr double kReach = 40.0;

// A pixel's distance to the nearest segment, kReach when none is nearer.
double Nearest(double x, double y, const std::vector<Segment>& segments)
{
    double best = kReach;
    for (const Segment& s : segments) {
        if (x < std::min(s.a.x, s.b.x) - best || x > std::max(s.a.x, s.b.x) + best ||
            y < std::min(s.a.y, s.b.y) - best || y > std::max(s.a.y, s.b.y) + best)
            continue;
        best = std::min(best, DistanceToSegment(x, y, s));
    }
    return best;
}

void Put(unsigned char* bgr, int width, int x, int y, Rgb c)
{
    unsigned char* p = bgr + (static_cast<std::size_t>(y) * width + x) * 3;
    p[0] = static_cast<unsigned char>(std::clamp(c.b, 0.0, 1.0) * 255.0 + 0.5);
    p[1] = static_cast<unsigned char>(std::clamp(c.g, 0.0, 1.0) * 255.0 + 0.5);
    p[2] = static_cast<unsigned char>(std::clamp(c.r, 0.0, 1.0) * 255.0 + 0.5);
}

void RenderQvg(const LogoShape& shape, double t, unsigned char* bgr)
{
    const double w = shape.width, h = shape.height, cx = w / 2, cy = h / 2;
    const double scale = h / 240.0;
    const double letterW = 58 * scale, letterH = 76 * scale, gap = 16 * scale;
    const double left = cx - (3 * letterW + 2 * gap) / 2, top = cy - letterH / 2;
    const auto word = Word("QVG", left, top, letterW, letterH, gap, Smoothstep(0.08, 0.62, t));
    const double ringRadius = 104 * scale, ringWidth = 3.2 * scale;
    const double ringSweep = Smoothstep(0.0, 0.45, t) * 2 * kPi;
    const double turn = t * 1.4;
    const double fade = Smoothstep(0.0, 0.08, t) * (1 - Smoothstep(0.9, 1.0, t));
    const double sweepX = left - 40 * scale + (3 * letterW + 2 * gap + 80 * scale) * Smoothstep(0.62, 0.9, t);
    const Rgb gold{1.0, 0.78, 0.3}, deep{0.02, 0.04, 0.14}, glow{0.1, 0.22, 0.5};

    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double r = std::hypot(px - cx, py - cy) / (h * 0.7);
            Rgb c = Mix(glow, deep, std::clamp(r, 0.0, 1.0));
            // The ring, drawn round as it turns, with twelve ticks.
            const double d = std::hypot(px - cx, py - cy);
            double angle = std::atan2(py - cy, px - cx) - turn;
            angle = std::fmod(angle + 4 * kPi, 2 * kPi);
            if (angle <= ringSweep) {
                const double ring = std::clamp(ringWidth - std::fabs(d - ringRadius) + 0.5, 0.0, 1.0);
                c = Mix(c, Rgb{0.5, 0.62, 0.9}, ring);
                const double tick = std::fmod(angle, 2 * kPi / 12);
                if (tick < 0.05 && d > ringRadius + 5 * scale && d < ringRadius + 13 * scale)
                    c = Mix(c, Rgb{0.7, 0.8, 1.0}, 0.9);
            }
            if (!word.empty() && px > left - 12 && px < left + 3 * letterW + 2 * gap + 12 && py > top - 12 &&
                py < top + letterH + 12) {
                const double dist = Nearest(px, py, word);
                const double halo = std::exp(-dist / (6 * scale)) * 0.35;
                c = Mix(c, gold, halo);
                const double ink = std::clamp(4.5 * scale - dist + 0.5, 0.0, 1.0);
                Rgb letter = gold;
                const double shine = std::exp(-std::pow((px - sweepX - (py - cy) * 0.4) / (10 * scale), 2));
                letter = Mix(letter, Rgb{1, 1, 0.95}, shine);
                c = Mix(c, letter, ink);
            }
            Put(bgr, shape.width, x, y, {c.r * fade, c.g * fade, c.b * fade});
        }
    }
}

void RenderSor(const LogoShape& shape, double t, unsigned char* bgr)
{
    const double w = shape.width, h = shape.height, cx = w / 2, cy = h / 2;
    const double scale = h / 240.0;
    const double letterW = 54 * scale, letterH = 72 * scale, gap = 18 * scale;
    const double rise = (1 - Smoothstep(0.1, 0.55, t)) * 60 * scale;
    const double left = cx - (3 * letterW + 2 * gap) / 2, top = cy - letterH / 2 + rise;
    const auto word = Word("SOR", left, top, letterW, letterH, gap, 1.0);
    const double show = Smoothstep(0.1, 0.5, t);
    const double fade = Smoothstep(0.0, 0.08, t) * (1 - Smoothstep(0.9, 1.0, t));
    const double spin = t * kPi * 0.8;
    const double size = 70 * scale + 40 * scale * Smoothstep(0.0, 0.6, t);
    const Rgb silver{0.9, 0.92, 0.96}, crimson{0.32, 0.02, 0.05}, dark{0.1, 0.0, 0.02};

    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double stripes = 0.5 + 0.5 * std::sin((px + py) / (9 * scale) - t * 12);
            Rgb c = Mix(dark, crimson, 0.55 + 0.25 * stripes * (py / h));
            // The diamond: a square turned by spin, its outline only.
            const double rx = px - cx, ry = py - cy;
            const double u = rx * std::cos(spin) + ry * std::sin(spin);
            const double v = -rx * std::sin(spin) + ry * std::cos(spin);
            const double edge = std::fabs(std::max(std::fabs(u + v), std::fabs(u - v)) / std::sqrt(2.0) - size);
            c = Mix(c, Rgb{0.95, 0.55, 0.5}, std::clamp(2.5 * scale - edge + 0.5, 0.0, 1.0) * 0.8);
            if (show > 0 && px > left - 12 && px < left + 3 * letterW + 2 * gap + 12 && py > top - 12 &&
                py < top + letterH + 12) {
                const double dist = Nearest(px, py, word);
                c = Mix(c, Rgb{1, 0.8, 0.8}, std::exp(-dist / (5 * scale)) * 0.3 * show);
                const double ink = std::clamp(5 * scale - dist + 0.5, 0.0, 1.0) * show;
                c = Mix(c, Mix(silver, Rgb{0.6, 0.62, 0.7}, (py - top) / letterH), ink);
            }
            Put(bgr, shape.width, x, y, {c.r * fade, c.g * fade, c.b * fade});
        }
    }
}

// A tiny deterministic noise source for the whoosh.
struct Noise {
    std::uint32_t state = 0x2545F491;
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967296.0 * 2.0 - 1.0;
    }
};

}  // namespace

void RenderLogoFrame(LogoKind kind, const LogoShape& shape, int frame, unsigned char* bgr)
{
    const double t = shape.frames > 1 ? static_cast<double>(frame) / (shape.frames - 1) : 0.0;
    if (kind == LogoKind::Qvg)
        RenderQvg(shape, t, bgr);
    else
        RenderSor(shape, t, bgr);
}

std::vector<std::int16_t> SynthesizeLogoSound(LogoKind kind, const LogoShape& shape)
{
    const double seconds = static_cast<double>(shape.frames) / shape.framesPerSecond;
    const auto count = static_cast<std::size_t>(seconds * shape.sampleRate);
    std::vector<std::int16_t> out(count * 2);
    Noise noise;
    double low = 0;
    const double rate = shape.sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i / rate;
        double left = 0, right = 0;
        if (kind == LogoKind::Qvg) {
            // A whoosh whose brightness rises, then a chime of A major with its octave.
            const double cutoff = 0.01 + 0.2 * Smoothstep(0.0, 1.2, t);
            low += (noise.Next() - low) * cutoff;
            const double whoosh = low * Smoothstep(0.0, 0.9, t) * (1 - Smoothstep(1.1, 1.5, t)) * 0.9;
            double chime = 0;
            if (t > 1.3) {
                const double u = t - 1.3;
                for (double f : {440.0, 554.37, 659.25, 880.0})
                    chime += std::sin(2 * kPi * f * u) * std::exp(-u * 2.2) * 0.11;
            }
            const double pan = Smoothstep(0.0, 1.4, t);
            left = whoosh * (1 - pan) + chime;
            right = whoosh * pan + chime;
        } else {
            // A low boom falling in pitch, then a metallic ping panned from left to right.
            double boom = 0;
            if (t > 0.2) {
                const double u = t - 0.2;
                boom = std::sin(2 * kPi * (55 * u + 20 * (1 - std::exp(-u * 6)) / 6)) * std::exp(-u * 3.0) * 0.5;
            }
            double ping = 0;
            if (t > 1.0) {
                const double u = t - 1.0;
                for (double f : {1000.0, 1510.0, 2230.0, 3120.0})
                    ping += std::sin(2 * kPi * f * u) * std::exp(-u * (2.5 + f / 1500)) * 0.07;
            }
            const double pan = Smoothstep(1.0, 2.2, t);
            left = boom + ping * (1 - pan);
            right = boom + ping * pan;
        }
        out[2 * i] = static_cast<std::int16_t>(std::clamp(left, -1.0, 1.0) * 32000);
        out[2 * i + 1] = static_cast<std::int16_t>(std::clamp(right, -1.0, 1.0) * 32000);
    }
    return out;
}

bool MakeLogoAvi(LogoKind kind, const char* path, const LogoShape& shape)
{
    XvidEncoder encoder;
    if (!encoder.Create(shape.width, shape.height, shape.framesPerSecond, kQuantiser))
        return false;
    WaveFormat audio{};
    audio.formatTag = kWaveFormatPcm;
    audio.channels = 2;
    audio.samplesPerSec = static_cast<std::uint32_t>(shape.sampleRate);
    audio.bitsPerSample = 16;
    audio.blockAlign = 4;
    audio.avgBytesPerSec = audio.samplesPerSec * audio.blockAlign;
    AviWriter avi(AviWriterOptions(), shape.width, shape.height, shape.framesPerSecond, audio);

    const std::vector<std::int16_t> sound = SynthesizeLogoSound(kind, shape);
    const std::size_t framesOfSound = sound.size() / 2;
    std::vector<unsigned char> picture(static_cast<std::size_t>(shape.width) * shape.height * 3);
    std::vector<unsigned char> compressed;
    std::size_t soundDone = 0;
    for (int f = 0; f < shape.frames; ++f) {
        RenderLogoFrame(kind, shape, f, picture.data());
        if (!encoder.Encode(picture.data(), compressed))
            return false;
        avi.AddVideo(compressed.data(), compressed.size());
        // Interleaved: the sound of each frame after its picture.
        const std::size_t until = framesOfSound * static_cast<std::size_t>(f + 1) / static_cast<std::size_t>(shape.frames);
        if (until > soundDone) {
            avi.AddAudio(sound.data() + soundDone * 2, (until - soundDone) * 4);
            soundDone = until;
        }
    }
    return avi.Save(path);
}

bool ParseLogoKind(const char* name, LogoKind& kind)
{
    if (std::strcmp(name, "qvg") == 0)
        kind = LogoKind::Qvg;
    else if (std::strcmp(name, "sor") == 0)
        kind = LogoKind::Sor;
    else
        return false;
    return true;
}
