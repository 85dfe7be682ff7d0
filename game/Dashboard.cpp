#include "game/Dashboard.h"

#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "platform/Gl.h"
#include "game/RaceSim.h"
#include "render/Font.h"
#include "ui/UiDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr float kMsToKmh = 3.6f;
constexpr float kRadPerSecToRpm = 9.54929631978034f;
constexpr std::uint32_t kBlinkCycleMs = 400;
constexpr std::uint32_t kBlinkOnMs = 200;
constexpr int kArcSegments = 48;
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kLampRed[4] = {1.0f, 0.1f, 0.05f, 1.0f};
const float kLampAmber[4] = {1.0f, 0.7f, 0.0f, 1.0f};
const float kNeedle[4] = {1.0f, 0.25f, 0.1f, 1.0f};

bool Usable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

void ReadColour(DataNode* node, const char* key, float (&rgba)[4])
{
    static const char* const kParts[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "%s.%s", key, kParts[i]);
        rgba[i] = node->GetFloat(path, rgba[i]);
    }
}

void ReadPoint(DataNode* node, const char* key, Vector2& point)
{
    char path[64];
    std::snprintf(path, sizeof path, "%s.x", key);
    point.x = node->GetFloat(path, point.x);
    std::snprintf(path, sizeof path, "%s.y", key);
    point.y = node->GetFloat(path, point.y);
}

void ReadGauge(DataNode* node, const char* name, DashboardGaugeConfig& gauge, float defaultMax, float defaultRed)
{
    char path[64];
    auto key = [&](const char* field) {
        std::snprintf(path, sizeof path, "%s.%s", name, field);
        return path;
    };
    gauge.x = node->GetFloat(key("x"), gauge.x);
    gauge.y = node->GetFloat(key("y"), gauge.y);
    gauge.radius = node->GetFloat(key("radius"), gauge.radius);
    std::snprintf(path, sizeof path, "%s.center", name);
    ReadPoint(node, std::string(path).c_str(), gauge.center);
    std::snprintf(path, sizeof path, "%s.start", name);
    ReadPoint(node, std::string(path).c_str(), gauge.start);
    std::snprintf(path, sizeof path, "%s.end", name);
    ReadPoint(node, std::string(path).c_str(), gauge.end);
    const float maxValue = node->GetFloat(key("maxValue"), defaultMax);
    const float redValue = node->GetFloat(key("redValue"), defaultRed);
    if (!Usable(maxValue) || !std::isfinite(redValue)) {
        LogError("Dashboard: a gauge range that is not above 0 takes the default; gauge=%s max=%g red=%g", name,
                 double(maxValue), double(redValue));
        gauge.maxValue = defaultMax;
        gauge.redValue = defaultRed;
    } else {
        gauge.maxValue = maxValue;
        gauge.redValue = redValue;
    }
    if (!Usable(gauge.radius)) {
        LogError("Dashboard: a dial radius that is not above 0 takes the default; gauge=%s", name);
        gauge.radius = DashboardGaugeConfig{}.radius;
    }
}

float AngleFromDown(Vector2 direction)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length <= 0.0f)
        return 0.0f;
    return std::acos(std::clamp(-direction.y / length, -1.0f, 1.0f));
}

}  // namespace

// --- Configuration ---------------------------------------------------------------------------------

void DashboardConfig::Clear()
{
    *this = DashboardConfig(0);
}

DashboardConfig::DashboardConfig(int)
{
    speedometer.maxValue = kDefaultSpeedMax;
    speedometer.redValue = kDefaultSpeedRed;
    tachometer.maxValue = kDefaultRpmMax;
    tachometer.redValue = kDefaultRpmRed;
}

void DashboardConfig::Load(DataNode* node)
{
    if (!node)
        return;
    margin = node->GetFloat("margin", margin);
    if (!std::isfinite(margin) || margin < 0.0f)
        margin = 0.0f;
    ReadColour(node, "marker.color", markerColor);
    ReadColour(node, "marker.redColor", redColor);
    ReadColour(node, "face.color", faceColor);
    ReadGauge(node, "speedometer", speedometer, kDefaultSpeedMax, kDefaultSpeedRed);
    ReadGauge(node, "tachometer", tachometer, kDefaultRpmMax, kDefaultRpmRed);
}

void DashboardConfig::SetRanges(float topSpeed, float redSpeed, float maxRpm, float redRpm)
{
    if (!Usable(topSpeed) || !std::isfinite(redSpeed) || !Usable(maxRpm) || !std::isfinite(redRpm)) {
        LogError("Dashboard: the car's ranges are not usable, the dashboard's own are kept; topSpeed=%g maxRpm=%g",
                 double(topSpeed), double(maxRpm));
        return;
    }
    speedometer.maxValue = std::floor(topSpeed / 10.0f) * 10.0f + (std::fmod(topSpeed, 10.0f) > 0.0f ? 10.0f : 0.0f);
    speedometer.redValue = redSpeed;
    tachometer.maxValue =
        std::floor(maxRpm / 1000.0f) * 1000.0f + 1000.0f + (std::fmod(maxRpm, 1000.0f) > 0.0f ? 1000.0f : 0.0f);
    tachometer.redValue = redRpm;
}

// --- Scales ----------------------------------------------------------------------------------------

float Dashboard::MajorStep(float maximum)
{
    if (maximum > 25000.0f)
        return 4000.0f;
    if (maximum > 18000.0f)
        return 3000.0f;
    if (maximum > 10000.0f)
        return 2000.0f;
    if (maximum >= 1000.0f)
        return 1000.0f;
    if (maximum < 210.0f)
        return 20.0f;
    if (maximum < 310.0f)
        return 30.0f;
    return 40.0f;
}

float Dashboard::MinorStep(float maximum)
{
    if (maximum <= 1000.0f)
        return 10.0f;
    if (maximum <= 10000.0f)
        return 200.0f;
    return 500.0f;
}

float Dashboard::ValueToAngle(const Gauge& gauge, float value)
{
    // A value that is not a number holds the needle at the start, as a negative one does.
    const float v = std::isfinite(value) ? value : 0.0f;
    const float t = gauge.maxValue > 0.0f ? std::clamp(v, 0.0f, gauge.maxValue) / gauge.maxValue : 0.0f;
    return kPi - (gauge.startAngle + (gauge.endAngle - gauge.startAngle) * t);
}

void Dashboard::SpeedDigits(float kmh, char (&out)[4])
{
    const int n = std::isfinite(kmh) && kmh > 0.0f ? int(std::min(kmh, 1.0e6f)) : 0;
    out[0] = char('0' + (n / 100) % 10);
    out[1] = char('0' + (n / 10) % 10);
    out[2] = char('0' + n % 10);
    out[3] = 0;
}

char Dashboard::GearGlyph(int gear, bool hasCar)
{
    if (!hasCar || gear < 0)
        return 'D';
    if (gear == 0)
        return 'R';
    if (gear <= 9)
        return char('0' + gear);
    return 0;
}

void Dashboard::BuildGauge(Gauge& gauge, const DashboardGaugeConfig& config, float unitScale)
{
    gauge = Gauge();
    gauge.config = config;
    gauge.maxValue = config.maxValue * unitScale;
    gauge.redValue = config.redValue * unitScale;
    gauge.startAngle = AngleFromDown(config.start - config.center);
    gauge.endAngle = 2.0f * kPi - AngleFromDown(config.end - config.center);
    const float major = MajorStep(gauge.maxValue);
    const float minor = MinorStep(gauge.maxValue);
    for (int i = 0; float(i) * major <= gauge.maxValue; ++i) {
        Mark mark;
        mark.value = float(i) * major;
        mark.major = true;
        mark.red = mark.value >= gauge.redValue;
        mark.bigLabel = i % 5 == 0;
        const int n = int(mark.value);
        mark.label = n >= 1000 ? n / 1000 : n;
        mark.angle = ValueToAngle(gauge, mark.value);
        gauge.marks.push_back(mark);
    }
    for (int i = 0; float(i) * minor <= gauge.maxValue; ++i) {
        const float value = float(i) * minor;
        if (std::fmod(value, major) == 0.0f)
            continue;
        Mark mark;
        mark.value = value;
        mark.red = value >= gauge.redValue;
        mark.angle = ValueToAngle(gauge, value);
        gauge.marks.push_back(mark);
    }
    gauge.built = true;
}

void Dashboard::Create(const DashboardConfig& config)
{
    Release();
    std::memcpy(markerColor, config.markerColor, sizeof markerColor);
    std::memcpy(redColor, config.redColor, sizeof redColor);
    std::memcpy(faceColor, config.faceColor, sizeof faceColor);
    margin = config.margin;
    BuildGauge(speedometer, config.speedometer, kMsToKmh);
    BuildGauge(tachometer, config.tachometer, 1.0f);
}

void Dashboard::Release()
{
    speedometer = Gauge();
    tachometer = Gauge();
    blink = false;
    tractionLit = false;
}

void Dashboard::UpdateLamps(std::uint32_t nowMs)
{
    if (!readings.hasCar)
        return;
    const float rpm = std::fabs(readings.engineSpeed) * kRadPerSecToRpm;
    blink = tachometer.built && rpm > tachometer.redValue && nowMs % kBlinkCycleMs < kBlinkOnMs;
    tractionLit = readings.traction;
}

void Dashboard::Layout(float width, float height)
{
    speedometer.centre = Vector2(speedometer.config.x * width, speedometer.config.y * height);
    speedometer.radius = speedometer.config.radius * height;
    tachometer.radius = tachometer.config.radius * height;
    tachometer.centre = Vector2(tachometer.config.x * width, tachometer.config.y * height);
    if (margin != 0.0f)
        tachometer.centre.x = speedometer.centre.x - speedometer.radius - tachometer.radius - margin * height;
}

// --- Drawing ----------------------------------------------------------------------------------------

void Dashboard::DrawText(Font* font, float x, float y, const char* text, const float rgba[4], bool centred)
{
    if (!font || !text || !*text)
        return;
    char16_t wide[8] = {};
    int length = 0;
    for (; length < 7 && text[length]; ++length)
        wide[length] = char16_t(static_cast<unsigned char>(text[length]));
    float size[2] = {0.0f, 0.0f};
    font->MeasureText(size, wide);
    const float x0 = centred ? x - size[0] * 0.5f : x;
    font->DrawText(x0, y - font->GetAscender() * 0.5f, wide, length, rgba);
}

void Dashboard::DrawGauge(const Gauge& gauge, Font* font)
{
    const float cx = gauge.centre.x;
    const float cy = gauge.centre.y;
    const float r = gauge.radius;
    if (r <= 0.0f)
        return;
    BeginUiDrawing(0);
    // The face.
    gl.Color4f(faceColor[0], faceColor[1], faceColor[2], faceColor[3]);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Vertex2f(cx, cy);
    for (int i = 0; i <= kArcSegments; ++i) {
        const float a = 2.0f * kPi * float(i) / float(kArcSegments);
        gl.Vertex2f(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    gl.End();
    // The marks: a needle modelled along +y turned by the mark's angle.
    gl.Begin(GL_QUADS);
    for (const Mark& mark : gauge.marks) {
        const float* colour = mark.red ? redColor : markerColor;
        gl.Color4f(colour[0], colour[1], colour[2], colour[3]);
        const float inner = mark.major ? 0.80f * r : 0.90f * r;
        const float half = (mark.major ? 0.018f : 0.009f) * r;
        const float dx = -std::sin(mark.angle);
        const float dy = std::cos(mark.angle);
        const float px = -dy * half;
        const float py = dx * half;
        gl.Vertex2f(cx + dx * inner + px, cy + dy * inner + py);
        gl.Vertex2f(cx + dx * inner - px, cy + dy * inner - py);
        gl.Vertex2f(cx + dx * r * 0.97f - px, cy + dy * r * 0.97f - py);
        gl.Vertex2f(cx + dx * r * 0.97f + px, cy + dy * r * 0.97f + py);
    }
    gl.End();
    // The red-line lamp.
    if (&gauge == &tachometer && blink) {
        gl.Color4f(kLampRed[0], kLampRed[1], kLampRed[2], kLampRed[3]);
        gl.Begin(GL_TRIANGLE_FAN);
        for (int i = 0; i < 16; ++i) {
            const float a = 2.0f * kPi * float(i) / 16.0f;
            gl.Vertex2f(cx + 0.08f * r * std::cos(a), cy - 0.72f * r + 0.08f * r * std::sin(a));
        }
        gl.End();
    }
    // The needle.
    const float angle = ValueToAngle(gauge, gauge.value);
    const float dx = -std::sin(angle);
    const float dy = std::cos(angle);
    gl.Color4f(kNeedle[0], kNeedle[1], kNeedle[2], kNeedle[3]);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex2f(cx - dy * 0.035f * r, cy + dx * 0.035f * r);
    gl.Vertex2f(cx + dy * 0.035f * r, cy - dx * 0.035f * r);
    gl.Vertex2f(cx + dx * 0.88f * r, cy + dy * 0.88f * r);
    gl.End();
    // The labels of the major marks.
    for (const Mark& mark : gauge.marks) {
        if (mark.label < 0)
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "%d", mark.label);
        const float place = 0.66f;
        DrawText(font, cx - std::sin(mark.angle) * place * r, cy + std::cos(mark.angle) * place * r, text,
                 mark.red ? redColor : markerColor, true);
    }
}

void Dashboard::Draw(Font* font, Font* digitFont)
{
    if (!digitFont)
        digitFont = font;
    const float kmh = readings.hasCar ? readings.speed * kMsToKmh : 0.0f;
    const float rpm = readings.hasCar ? std::fabs(readings.engineSpeed) * kRadPerSecToRpm : 0.0f;
    if (speedometer.built) {
        speedometer.value = kmh;
        DrawGauge(speedometer, font);
        char digits[4];
        SpeedDigits(kmh, digits);
        DrawText(digitFont, speedometer.centre.x, speedometer.centre.y - 0.45f * speedometer.radius, digits, kWhite, true);
    }
    if (tachometer.built) {
        tachometer.value = rpm;
        DrawGauge(tachometer, font);
        const char glyph[2] = {GearGlyph(readings.gear, readings.hasCar), 0};
        DrawText(digitFont, tachometer.centre.x, tachometer.centre.y - 0.45f * tachometer.radius, glyph, kWhite, true);
        if (tractionLit)
            DrawText(font, tachometer.centre.x, tachometer.centre.y + 0.3f * tachometer.radius, "TCS", kLampAmber, true);
    }
}

RaceDashboardWidget::~RaceDashboardWidget()
{
    if (digitFont)
        digitFont->Release();
}

void RaceDashboardWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    const char* name = node ? node->GetString("digitFont", nullptr) : nullptr;
    if (name && !digitFont)
        digitFont = ::GetFont(name);
}

void RaceDashboardWidget::DrawContent()
{
    dashboard.Layout(GetWidth(), GetHeight());
    dashboard.Draw(GetFont(), digitFont);
}

bool CreateCarDashboard(Dashboard& dial, const RaceSimGauges& gauges, int slot)
{
    DataNode* root = GetDataRoot();
    const std::string path = "dashboard." + gauges.dashboard;
    DataNode* node = root && !gauges.dashboard.empty() ? root->FindPath(path.c_str()) : nullptr;
    if (!node) {
        LogWarning("cannot find dashboard [%s]; slot=%d", gauges.dashboard.c_str(), slot);
        return false;
    }
    DashboardConfig config;
    config.Load(node);
    config.SetRanges(gauges.topSpeed, gauges.topSpeed, gauges.maxRpm, gauges.redRpm);
    dial.Create(config);
    return true;
}

DashboardReading MakeDashboardReading(const RaceSimGauges* gauges)
{
    DashboardReading reading;
    reading.hasCar = gauges != nullptr;
    if (gauges) {
        reading.speed = gauges->speed;
        reading.engineSpeed = gauges->engineSpeed;
        reading.gear = gauges->gear;
        reading.traction = gauges->tractionLight;
    }
    return reading;
}

std::string CarDashboardName(int carId, const std::int32_t* parts)
{
    std::int32_t dashboardPart = parts ? parts[kPartDashboard] : 0;
    if (dashboardPart == 0) {
        std::int32_t defaults[kPartTypeCount] = {};
        GetDefaultParts(carId, defaults);
        dashboardPart = defaults[kPartDashboard];
    }
    const char* name = IdCatalog::NameOf("dashboard", dashboardPart);
    return name ? name : std::string();
}
