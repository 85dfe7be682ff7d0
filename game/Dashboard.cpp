#include "game/Dashboard.h"

#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "device/RenderTarget.h"
#include "game/RaceSim.h"
#include "platform/Gl.h"
#include "render/Material.h"
#include "render/MaterialCache.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/RenderedTextures.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "render/UiBatch.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr float kDashboardMsToKmh = 3.6f;
constexpr float kDashboardRadPerSecToRpm = 9.54929631978034f;
constexpr std::uint32_t kBlinkCycleMs = 400;
constexpr std::uint32_t kBlinkOnMs = 200;
constexpr const char* kScaleTextureName = "dashboardGuage.tex";
constexpr std::size_t kKeptScales = 32;
const Vector3 kAxisZ(0.0f, 0.0f, 1.0f);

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

// The value of key joined to the folder; empty (with a log line) when it would be too long.
std::string ReadPath(DataNode* node, const std::string& folder, const char* key)
{
    const char* value = node->GetString(key, "");
    if (!*value)
        return std::string();
    std::string path = folder.empty() ? std::string(value) : JoinPath(folder.c_str(), value);
    if (path.size() >= DashboardConfig::kMaxPath) {
        LogError("Dashboard: a path longer than %zu characters is not used; key=%s", DashboardConfig::kMaxPath, key);
        return std::string();
    }
    return path;
}

// A path format applied to one integer (the format's own text, so "%d" and "%c" both work);
// formats with anything else than one integer conversion give nothing.
std::string FormatPath(const std::string& format, int value)
{
    if (format.empty())
        return std::string();
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i)
        if (format[i] == '%') {
            if (i + 1 < format.size() && format[i + 1] == '%') {
                ++i;
                continue;
            }
            if (i + 1 >= format.size() || std::strchr("dic", format[i + 1]) == nullptr)
                return std::string();
            ++conversions;
        }
    if (conversions != 1)
        return std::string();
    char out[DashboardConfig::kMaxPath];
    const int n = std::snprintf(out, sizeof out, format.c_str(), value);
    return n > 0 && std::size_t(n) < sizeof out ? std::string(out) : std::string();
}

void ReadGauge(DataNode* node, const std::string& folder, const char* name, DashboardGaugeConfig& gauge,
               float defaultMax, float defaultRed)
{
    char path[64];
    auto key = [&](const char* field) {
        std::snprintf(path, sizeof path, "%s.%s", name, field);
        return path;
    };
    gauge.primary = ReadPath(node, folder, key("primary"));
    gauge.secondary = ReadPath(node, folder, key("secondary"));
    gauge.pin = ReadPath(node, folder, key("pin"));
    gauge.red = ReadPath(node, folder, key("red"));
    gauge.x = node->GetFloat(key("x"), gauge.x);
    gauge.y = node->GetFloat(key("y"), gauge.y);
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
}

float AngleFromDown(const Vector3& direction)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length <= 0.0f)
        return 0.0f;
    return std::acos(std::clamp(-direction.y / length, -1.0f, 1.0f));
}

// A resource that is there: the lamps and the warning mesh are optional, and a missing one is
// simply absent rather than the placeholder cube a failed load gives.
bool ResourceExists(const std::string& path)
{
    ResourceManager* resources = GetResourceManager();
    return !path.empty() && resources && FileExists(resources->ResolveName(path.c_str()).c_str());
}

Node* Load(const std::string& path)
{
    return path.empty() ? nullptr : LoadNode(path.c_str());
}

void Drop(Node*& node)
{
    if (node) {
        node->Release();
        node = nullptr;
    }
}

bool FindPoint(Node* node, const char* name, Vector3& out)
{
    const Locator* locator = node ? node->FindLocator(name) : nullptr;
    if (!locator)
        return false;
    out = Vector3(locator->transform.m[12], locator->transform.m[13], locator->transform.m[14]);
    return true;
}

// Moves a mesh so that the centre of its own bounds lies on point.
void CentreOn(Node* mesh, const Vector3& point)
{
    const Vector3 c = mesh->GetMeshBounds().Center();
    mesh->SetLocalTransform(Matrix4::Translation(point - c));
}

bool Overlap(const float a[4], const float b[4])
{
    // Touching counts as overlapping.
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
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
    const std::string folder = node->GetString("folder", "");
    margin = node->GetFloat("margin", margin);
    if (!std::isfinite(margin) || margin < 0.0f)
        margin = 0.0f;
    bigMarker = ReadPath(node, folder, "marker.bigMarker");
    smallMarker = ReadPath(node, folder, "marker.smallMarker");
    ReadColour(node, "marker.color", markerColor);
    ReadColour(node, "marker.redColor", redColor);
    ReadColour(node, "face.color", faceColor);
    ReadColour(node, "bezel.color", bezelColor);
    ReadColour(node, "needle.color", needleColor);
    ReadColour(node, "digit.color", digitColor);
    asmLamp = ReadPath(node, folder, "indicator.asm");
    tcsLamp = ReadPath(node, folder, "indicator.tcs");
    oilLamp = ReadPath(node, folder, "indicator.oil");
    const std::string small = ReadPath(node, folder, "font.small");
    const std::string big = ReadPath(node, folder, "font.big");
    const std::string digit = ReadPath(node, folder, "font.digit");
    const std::string gear = ReadPath(node, folder, "font.gear");
    for (int i = 0; i < 10; ++i) {
        smallDigits[i] = FormatPath(small, i);
        bigDigits[i] = FormatPath(big, i);
        displayDigits[i] = FormatPath(digit, i);
    }
    const int gears[3] = {'D', 'N', 'R'};
    for (int i = 0; i < 3; ++i)
        gearGlyphs[i] = FormatPath(gear, gears[i]);
    ReadGauge(node, folder, "speedometer", speedometer, kDefaultSpeedMax, kDefaultSpeedRed);
    ReadGauge(node, folder, "tachometer", tachometer, kDefaultRpmMax, kDefaultRpmRed);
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

Vector2 Dashboard::PlaceLabel(const Vector2& centre, const float label[4], const float mark[4])
{
    const Vector2 labelCentre(0.5f * (label[0] + label[2]), 0.5f * (label[1] + label[3]));
    const Vector2 markCentre(0.5f * (mark[0] + mark[2]), 0.5f * (mark[1] + mark[3]));
    const float dx = markCentre.x - labelCentre.x, dy = markCentre.y - labelCentre.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return centre;
    const float ux = dx / length, uy = dy / length;
    for (float t = length; t > 0.0f; t -= length / 20.0f) {
        const float moved[4] = {label[0] + ux * t, label[1] + uy * t, label[2] + ux * t, label[3] + uy * t};
        if (!Overlap(moved, mark))
            return Vector2(centre.x + ux * t, centre.y + uy * t);
    }
    return centre;
}

void Dashboard::ComputeAngles(Gauge& gauge)
{
    if (!gauge.hasArc)
        return;
    gauge.startAngle = AngleFromDown(gauge.start - gauge.pivot);
    gauge.endAngle = 2.0f * kPi - AngleFromDown(gauge.end - gauge.pivot);
}

Node* Dashboard::BuildGauge(Gauge& gauge, const DashboardGaugeConfig& config, float unitScale)
{
    gauge = Gauge();
    gauge.config = config;
    gauge.maxValue = config.maxValue * unitScale;
    gauge.redValue = config.redValue * unitScale;
    Node* primary = Load(config.primary);
    if (primary) {
        gauge.dial = primary->GetMeshBounds();
        const bool hasCentre = FindPoint(primary, "center", gauge.pivot);
        const bool hasStart = FindPoint(primary, "start", gauge.start);
        const bool hasEnd = FindPoint(primary, "end", gauge.end);
        gauge.hasArc = hasCentre && hasStart && hasEnd;
        ComputeAngles(gauge);
    }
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
    if (primary) {
        gauge.root = new Node();
        gauge.root->AddChild(primary);
        gauge.face = primary;
        primary->Release();
        RenderScale(gauge);
        if (Node* secondary = Load(config.secondary)) {
            gauge.root->AddChild(secondary);
            gauge.bezel = secondary;
            secondary->Release();
        }
        gauge.needle = Load(config.pin);
        if (gauge.needle)
            gauge.root->AddChild(gauge.needle);
        PlaceLamps(gauge, primary);
        PlaceRedMesh(gauge, primary);
    }
    gauge.built = true;
    return primary;
}

void Dashboard::BuildSpeedometer(const DashboardGaugeConfig& config)
{
    Node* primary = BuildGauge(speedometer, config, kDashboardMsToKmh);
    if (!primary)
        return;
    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "locDigit%d", i + 1);
        FindPoint(primary, name, speedDigitAt[i]);
    }
}

void Dashboard::BuildTachometer(const DashboardGaugeConfig& config)
{
    if (Node* primary = BuildGauge(tachometer, config, 1.0f))
        FindPoint(primary, "locDigitG", gearAt);
}

void Dashboard::RenderScale(Gauge& gauge)
{
    if (!gRenderDevice || !gauge.root)
        return;
    Node* primary = gauge.root->GetChild(0);
    // Every car of a dashboard kind with the same ranges shows the same scale: it is rendered
    // once and kept among the rendered textures (freed with the device's caches).
    char range[64];
    std::snprintf(range, sizeof range, "|%a|%a|", double(gauge.maxValue), double(gauge.redValue));
    const std::string key = "dialScale|" + gauge.config.primary + range + scaleLooks;
    Texture* texture = FindRenderedTexture(key);
    if (texture) {
        texture->AddRef();
        gauge.marksDrawn = CountScaleMarks(gauge);
        MakeScaleQuad(gauge, texture);
        return;
    }
    RefPtr<Texture> made = RefPtr<Texture>::Adopt(new Texture);
    made->AllocateStorage(kScaleSize, kScaleSize);
    RenderTarget* target = RenderTarget::Create(kScaleSize, kScaleSize, made->GetGlName());
    if (!target) {
        LogWarning("Can't create render target for dashboard.");
        texture = CreateDefaultTransparentTexture();
    } else {
        FlushUiBatch();
        RenderTarget::Bind(target);
        gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        const BoundingBox& d = gauge.dial;
        const Matrix4 ortho = Matrix4::Ortho(d.min.x, d.max.x, d.min.y, d.max.y, -100.0f, 100.0f);
        gl.LoadMatrixf(ortho.m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        gl.LoadIdentity();
        gl.Viewport(0, 0, kScaleSize, kScaleSize);
        gl.DepthMask(GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        BeginUiDrawing(1);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        DrawScaleMarks(gauge, primary);
        gl.MatrixMode(GL_PROJECTION);
        gl.PopMatrix();
        gl.MatrixMode(GL_MODELVIEW);
        gl.PopMatrix();
        gl.PopAttrib();
        RenderTarget::Bind(nullptr);
        RenderTarget::Destroy(&target);
        texture = made.Get();
        texture->AddRef();
        // Tuned cars bring ranges of their own: the kept scales stay a handful of megabytes.
        KeepRenderedTexture(key, made.Get(), kKeptScales);
    }
    MakeScaleQuad(gauge, texture);
}

int Dashboard::CountScaleMarks(const Gauge& gauge) const
{
    if (!gauge.hasArc || !(gauge.maxValue > 0.0f))
        return 0;
    int count = 0;
    for (const Mark& mark : gauge.marks)
        count += (mark.major ? buildBigMarker : buildSmallMarker) != nullptr ? 1 : 0;
    return count;
}

RefPtr<Material> Dashboard::MakeScaleMaterial(Texture* texture)
{
    // The material finds the picture under its registered name for the time of its load.
    gRenderDevice->RegisterTexture(kScaleTextureName, texture);
    RefPtr<Material> material = RefPtr<Material>::Adopt(new StandardMaterial);
    DataNode root("__none__");
    root.ParseText("material ( prt vertex, diffuse texture map dashboardGuage.tex )");
    material->Load(root.FirstChild());
    gRenderDevice->RegisterTexture(kScaleTextureName, nullptr);
    return material;
}

std::vector<std::array<int, 4>> Dashboard::VisibleScaleRuns(const std::uint8_t* alpha, int size, int tile)
{
    std::vector<std::array<int, 4>> runs;
    if (!alpha || size <= 0 || tile <= 0 || size % tile != 0)
        return runs;
    const int tiles = size / tile;
    for (int ty = 0; ty < tiles; ++ty) {
        int start = -1;
        for (int tx = 0; tx <= tiles; ++tx) {
            bool shows = false;
            if (tx < tiles) {
                // The tile and the texels round it that bilinear filtering reads with it.
                const int x0 = std::max(tx * tile - 1, 0), x1 = std::min((tx + 1) * tile + 1, size);
                const int y0 = std::max(ty * tile - 1, 0), y1 = std::min((ty + 1) * tile + 1, size);
                for (int y = y0; y < y1 && !shows; ++y)
                    for (int x = x0; x < x1 && !shows; ++x)
                        shows = alpha[std::size_t(y) * std::size_t(size) + std::size_t(x)] != 0;
            }
            if (shows && start < 0)
                start = tx;
            if (!shows && start >= 0) {
                runs.push_back({start, ty, tx, ty + 1});
                start = -1;
            }
        }
    }
    return runs;
}

namespace {

// The scale's tiles, in texels: small enough to follow the ring of marks, big enough to keep
// the quads few.
constexpr int kScaleTile = 16;
// "graphicDetail" from which the scale's whole quad is drawn, clear texels and all.
constexpr int kWholeScaleDetail = 2;

// The unit quad of the scale (-1 to 1, texture 0 to 1) cut down to the runs of tiles that show;
// null when the texture's texels cannot be read or none shows (the caller draws the whole quad).
RefPtr<Mesh> MakeVisibleScaleMesh(Texture* texture, int size)
{
    if (!gl.GetTexImage || !texture || texture->GetGlName() == 0)
        return nullptr;
    std::vector<std::uint8_t> alpha(std::size_t(size) * std::size_t(size));
    // Whatever the device's cache holds bound stays bound.
    GLint bound = 0, packing = 4;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &packing);
    for (int i = 0; i < 8 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    gl.BindTexture(GL_TEXTURE_2D, texture->GetGlName());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    const bool read = gl.GetError() == GL_NO_ERROR;
    gl.PixelStorei(GL_PACK_ALIGNMENT, packing);
    gl.BindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (!read)
        return nullptr;
    const std::vector<std::array<int, 4>> runs = Dashboard::VisibleScaleRuns(alpha.data(), size, kScaleTile);
    const float step = float(kScaleTile) / float(size);   // texture units a tile
    MeshBuilder builder;
    builder.SetNormal(Vector3(0, 0, 1));
    builder.SetTexCoord(0, 0);
    for (const std::array<int, 4>& run : runs) {
        const float u0 = float(run[0]) * step, v0 = float(run[1]) * step;
        const float u1 = float(run[2]) * step, v1 = float(run[3]) * step;
        // Wound as the unit quad is: upper right, upper left, lower left, lower right.
        const float corners[4][2] = {{u1, v1}, {u0, v1}, {u0, v0}, {u1, v0}};
        for (const auto& c : corners) {
            builder.SetTexCoord(c[0], c[1]);
            builder.AddVertex(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f, 0.0f);
        }
    }
    RefPtr<Mesh> mesh = RefPtr<Mesh>::Adopt(new Mesh);
    if (runs.empty() || !builder.Build(*mesh, kPrimitiveQuads))
        return nullptr;
    return mesh;
}

}  // namespace

void Dashboard::MakeScaleQuad(Gauge& gauge, Texture* texture)
{
    RefPtr<Material> material = MakeScaleMaterial(texture);
    // Below the highest detail only the scale's marks are filled: the cut quads interpolate
    // their texture coordinates a hair differently, a step of one in a few pixels' colours.
    RefPtr<Mesh> visible;
    if (GetOption(kOptionGraphicDetail) < kWholeScaleDetail)
        visible = MakeVisibleScaleMesh(texture, kScaleSize);
    texture->Release();
    Node* quad = nullptr;
    if (visible) {
        quad = new Node;
        quad->AddMesh(visible.Get(), material.Get());
    } else {
        quad = gRenderDevice->CreateQuadNode(material.Get());
    }
    if (quad) {
        const BoundingBox& d = gauge.dial;
        Matrix4 m = Matrix4::Scaling(Vector3(0.5f * d.SizeX(), 0.5f * d.SizeY(), 1.0f));
        m = Matrix4::MultiplyAffine(Matrix4::Translation(d.Center()), m);
        quad->SetLocalTransform(m);
        gauge.root->AddChild(quad);
        quad->Release();
    }
}

void Dashboard::DrawScaleMarks(Gauge& gauge, Node* primary)
{
    (void)primary;
    if (!gauge.hasArc || !(gauge.maxValue > 0.0f))
        return;
    for (const Mark& mark : gauge.marks) {
        const float* colour = mark.red ? redColor : markerColor;
        if (mark.major)
            DrawMark(gauge, buildBigMarker, mark.bigLabel ? buildBigLabels : buildSmallLabels, mark.value, colour);
        else
            DrawMark(gauge, buildSmallMarker, nullptr, mark.value, colour);
    }
}

void Dashboard::DrawMark(Gauge& gauge, Node* marker, Node* const* digits, float value, const float colour[4])
{
    if (!marker)
        return;
    const Vector3 c = gauge.pivot;
    const Vector3 toStart = gauge.start - c;
    const float radius = std::sqrt(toStart.x * toStart.x + toStart.y * toStart.y);
    const BoundingBox bounds = marker->GetMeshBounds();
    const float angle = ValueToAngle(gauge, value);
    const Vector3 place = c + Vector3(0.0f, radius - 0.5f * bounds.SizeY(), 0.0f);
    marker->SetLocalTransform(Matrix4::Translation(place - bounds.Center()));
    marker->RotateAboutPivot(angle, kAxisZ, c);
    gl.Color4f(colour[0], colour[1], colour[2], colour[3]);
    marker->Draw();
    ++gauge.marksDrawn;
    if (!digits)
        return;
    int n = int(value);
    if (n >= 1000)
        n /= 1000;
    const int shown[3] = {(n / 100) % 10, (n / 10) % 10, n % 10};
    const int first = shown[0] != 0 ? 0 : shown[1] != 0 ? 1 : 2;
    Node* glyphs[3] = {};
    float widths[3] = {};
    float labelWidth = 0.0f;
    for (int i = first; i < 3; ++i) {
        glyphs[i] = digits[shown[i]];
        if (!glyphs[i])
            return;
        widths[i] = glyphs[i]->GetMeshBounds().SizeX();
        labelWidth += widths[i];
    }
    const float labelHeight = glyphs[2]->GetMeshBounds().SizeY();
    // The digits' centres about the label's origin, in reading order.
    float offsets[3] = {};
    if (first == 0) {
        offsets[0] = -0.5f * widths[1] - 0.5f * widths[0];
        offsets[2] = 0.5f * widths[1] + 0.5f * widths[2];
    } else if (first == 1) {
        offsets[1] = -0.5f * widths[1];
        offsets[2] = 0.5f * widths[2];
    }
    const float label[4] = {c.x - 0.5f * labelWidth, c.y - 0.5f * labelHeight, c.x + 0.5f * labelWidth,
                            c.y + 0.5f * labelHeight};
    const float side = std::max(bounds.SizeX(), bounds.SizeY());
    const float sa = std::sin(angle), ca = std::cos(angle);
    const float off = radius - 0.5f * bounds.SizeY();
    const Vector2 markCentre(c.x - sa * off, c.y + ca * off);
    const float markRect[4] = {markCentre.x - 0.5f * side, markCentre.y - 0.5f * side, markCentre.x + 0.5f * side,
                               markCentre.y + 0.5f * side};
    const Vector2 at = PlaceLabel(Vector2(c.x, c.y), label, markRect);
    for (int i = first; i < 3; ++i) {
        const Vector3 centre = glyphs[i]->GetMeshBounds().Center();
        gl.PushMatrix();
        gl.Translatef(at.x + offsets[i] - centre.x, at.y - centre.y, -centre.z);
        glyphs[i]->Draw();
        gl.PopMatrix();
    }
}

void Dashboard::PlaceLamp(Gauge& gauge, Node* primary, Node* lamp, const char* locator)
{
    Vector3 at;
    if (!lamp || !FindPoint(primary, locator, at))
        return;
    CentreOn(lamp, at);
    gauge.root->AddChild(lamp);
}

void Dashboard::PlaceLamps(Gauge& gauge, Node* primary)
{
    PlaceLamp(gauge, primary, tcsLamp, "locTCS");
    PlaceLamp(gauge, primary, asmLamp, "locASM");
    PlaceLamp(gauge, primary, oilLamp, "locOil");
}

void Dashboard::PlaceRedMesh(Gauge& gauge, Node* primary)
{
    if (!ResourceExists(gauge.config.red))
        return;
    gauge.red = Load(gauge.config.red);
    Vector3 at;
    if (FindPoint(primary, "locRed", at)) {
        CentreOn(gauge.red, at);
        gauge.root->AddChild(gauge.red);
    }
    gauge.red->SetVisible(false);
}

void Dashboard::Create(const DashboardConfig& config)
{
    ReleaseTextures();
    scaleLooks = config.bigMarker + "|" + config.smallMarker;
    for (int i = 0; i < 10; ++i)
        scaleLooks += "|" + config.smallDigits[i] + "|" + config.bigDigits[i];
    for (const float* colour : {config.markerColor, config.redColor}) {
        char text[96];
        std::snprintf(text, sizeof text, "|%a,%a,%a,%a", double(colour[0]), double(colour[1]), double(colour[2]),
                      double(colour[3]));
        scaleLooks += text;
    }
    buildBigMarker = Load(config.bigMarker);
    buildSmallMarker = Load(config.smallMarker);
    for (int i = 0; i < 10; ++i) {
        buildSmallLabels[i] = Load(config.smallDigits[i]);
        buildBigLabels[i] = Load(config.bigDigits[i]);
        displayDigits[i] = Load(config.displayDigits[i]);
    }
    std::memcpy(markerColor, config.markerColor, sizeof markerColor);
    std::memcpy(redColor, config.redColor, sizeof redColor);
    std::memcpy(faceColor, config.faceColor, sizeof faceColor);
    std::memcpy(bezelColor, config.bezelColor, sizeof bezelColor);
    std::memcpy(needleColor, config.needleColor, sizeof needleColor);
    std::memcpy(digitColor, config.digitColor, sizeof digitColor);
    for (int i = 0; i < 3; ++i)
        gearGlyphs[i] = Load(config.gearGlyphs[i]);
    Node** lamps[3] = {&asmLamp, &tcsLamp, &oilLamp};
    const std::string* lampPaths[3] = {&config.asmLamp, &config.tcsLamp, &config.oilLamp};
    for (int i = 0; i < 3; ++i)
        if (ResourceExists(*lampPaths[i])) {
            *lamps[i] = Load(*lampPaths[i]);
            (*lamps[i])->SetVisible(false);
        }
    margin = config.margin;
    BuildSpeedometer(config.speedometer);
    BuildTachometer(config.tachometer);
    // The markers and the scale's numbers live in the scale textures from now on.
    Drop(buildBigMarker);
    Drop(buildSmallMarker);
    for (int i = 0; i < 10; ++i) {
        Drop(buildSmallLabels[i]);
        Drop(buildBigLabels[i]);
    }
}

Dashboard::~Dashboard()
{
    ReleaseTextures();
}

void Dashboard::ReleaseTextures()
{
    for (Node*& digit : displayDigits)
        Drop(digit);
    for (Node*& glyph : gearGlyphs)
        Drop(glyph);
    Drop(tcsLamp);
    Drop(asmLamp);
    Drop(oilLamp);
    for (Gauge* gauge : {&speedometer, &tachometer}) {
        Drop(gauge->root);
        Drop(gauge->needle);
        Drop(gauge->red);
        *gauge = Gauge();
    }
    speedDigitAt[0] = speedDigitAt[1] = speedDigitAt[2] = Vector3();
    gearAt = Vector3();
    blink = false;
    tractionLit = false;
}

void Dashboard::UpdateLamps(std::uint32_t nowMs)
{
    if (!readings.hasCar)
        return;
    const float rpm = std::fabs(readings.engineSpeed) * kDashboardRadPerSecToRpm;
    blink = tachometer.built && rpm > tachometer.redValue && nowMs % kBlinkCycleMs < kBlinkOnMs;
    if (tachometer.red)
        tachometer.red->SetVisible(blink);
    tractionLit = readings.traction;
    if (tcsLamp)
        tcsLamp->SetVisible(tractionLit);
}

namespace {

// Dial bounds' centre to (x, y), unit area units per mesh unit (sx, sy).
void PlaceRoot(Node* root, const BoundingBox& dial, float x, float y, float sx, float sy)
{
    if (!root)
        return;
    Matrix4 m = Matrix4::Translation(Vector3(-dial.Center().x, -dial.Center().y, 0.0f));
    m = Matrix4::MultiplyAffine(Matrix4::Scaling(Vector3(sx, sy, 1.0f)), m);
    m = Matrix4::MultiplyAffine(Matrix4::Translation(Vector3(x, y, 0.0f)), m);
    root->SetLocalTransform(m);
}

}  // namespace

void Dashboard::Layout(const Widget* area, float screenHeight)
{
    PlaceGauges(Vector2(RelativeX(area, speedometer.config.x), RelativeY(area, speedometer.config.y)),
                Vector2(RelativeX(area, tachometer.config.x), RelativeY(area, tachometer.config.y)), screenHeight);
}

void Dashboard::Layout(float width, float height, float screenHeight)
{
    PlaceGauges(Vector2(speedometer.config.x * width, speedometer.config.y * height),
                Vector2(tachometer.config.x * width, tachometer.config.y * height), screenHeight);
}

void Dashboard::PlaceGauges(const Vector2& speedometerAt, const Vector2& tachometerAt, float k)
{
    speedometer.unit = tachometer.unit = k;
    speedometer.centre = speedometerAt;
    tachometer.centre = tachometerAt;
    if (margin != 0.0f)
        tachometer.centre.x = speedometer.centre.x - (speedometer.dial.SizeX() + tachometer.dial.SizeX()) * k * 0.5f -
                              margin * k;
    PlaceRoot(speedometer.root, speedometer.dial, speedometer.centre.x, speedometer.centre.y, k, k);
    PlaceRoot(tachometer.root, tachometer.dial, tachometer.centre.x, tachometer.centre.y, k, k);
}

void Dashboard::FitToWidget(float width, float height, float m)
{
    const float tw = tachometer.dial.SizeX(), th = tachometer.dial.SizeY();
    const float sw = speedometer.dial.SizeX(), sh = speedometer.dial.SizeY();
    if (!(tw + sw > 0.0f) || !(std::max(th, sh) > 0.0f))
        return;
    const float sx = (width - 3.0f * m) / (tw + sw);
    const float sy = (height - 2.0f * m) / std::max(th, sh);
    tachometer.centre = Vector2(tw * sx * 0.5f + m, th * sy * 0.5f + m);
    speedometer.centre = Vector2(2.0f * m + tw * sx + sw * sx * 0.5f, sh * sy * 0.5f + m);
    tachometer.unit = speedometer.unit = sy;
    PlaceRoot(tachometer.root, tachometer.dial, tachometer.centre.x, tachometer.centre.y, sx, sy);
    PlaceRoot(speedometer.root, speedometer.dial, speedometer.centre.x, speedometer.centre.y, sx, sy);
}

void Dashboard::SetNeedle(Gauge& gauge, float value)
{
    gauge.value = value;
    if (gauge.needle)
        gauge.needle->SetRotationAboutPivot(ValueToAngle(gauge, value), kAxisZ, gauge.pivot);
}

void Dashboard::DrawGlyph(const Gauge& gauge, Node* glyph, const Vector3& at)
{
    if (!glyph || !gauge.root)
        return;
    const Vector3 c = glyph->GetMeshBounds().Center();
    gl.PushMatrix();
    gl.MultMatrixf(gauge.root->GetLocalTransform().m);
    gl.Translatef(at.x - c.x, at.y - c.y, at.z - c.z);
    glyph->Draw();
    gl.PopMatrix();
}

void Dashboard::DrawGauge(const Gauge& gauge)
{
    // Each mesh in its colour: the meshes are drawn in the colour they are given.
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kTcsAmber[4] = {1.0f, 0.68f, 0.05f, 1.0f};
    static const float kRedLamp[4] = {1.0f, 0.08f, 0.04f, 1.0f};
    gl.PushMatrix();
    gl.MultMatrixf(gauge.root->GetLocalTransform().m);
    for (int i = 0; i < gauge.root->GetChildCount(); ++i) {
        Node* child = gauge.root->GetChild(i);
        const float* colour = child == gauge.face     ? faceColor
                              : child == gauge.bezel  ? bezelColor
                              : child == gauge.needle ? needleColor
                              : child == gauge.red    ? kRedLamp
                              : child == tcsLamp      ? kTcsAmber
                                                      : kWhite;
        gl.Color4f(colour[0], colour[1], colour[2], colour[3]);
        child->Draw();
    }
    gl.PopMatrix();
}

void Dashboard::Draw()
{
    const float kmh = readings.hasCar ? readings.speed * kDashboardMsToKmh : 0.0f;
    const float rpm = readings.hasCar ? std::fabs(readings.engineSpeed) * kDashboardRadPerSecToRpm : 0.0f;
    if (!speedometer.root && !tachometer.root)
        return;
    // One texture unit, as the interface draws its textured widgets (the scale is a texture).
    BeginUiDrawing(1);
    gl.PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    if (speedometer.root) {
        SetNeedle(speedometer, kmh);
        DrawGauge(speedometer);
        DrawSpeedDigits(kmh);
    }
    if (tachometer.root) {
        SetNeedle(tachometer, rpm);
        DrawGauge(tachometer);
        DrawGear();
    }
    gl.PopAttrib();
}

void Dashboard::DrawSpeedDigits(float kmh)
{
    gl.Color4f(digitColor[0], digitColor[1], digitColor[2], digitColor[3]);
    char digits[4];
    SpeedDigits(kmh, digits);
    for (int i = 0; i < 3; ++i)
        DrawGlyph(speedometer, displayDigits[digits[i] - '0'], speedDigitAt[i]);
}

void Dashboard::DrawGear()
{
    gl.Color4f(digitColor[0], digitColor[1], digitColor[2], digitColor[3]);
    const char glyph = GearGlyph(readings.gear, readings.hasCar);
    Node* node = glyph == 'D' ? gearGlyphs[0] : glyph == 'R' ? gearGlyphs[2]
                 : glyph >= '1' && glyph <= '9' ? displayDigits[glyph - '0'] : nullptr;
    DrawGlyph(tachometer, node, gearAt);
}

void RaceDashboardWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
}

void RaceDashboardWidget::DrawContent()
{
    float screenWidth = 0.0f, screenHeight = 0.0f;
    if (!GetVirtualScreenSize(screenWidth, screenHeight) || !(screenHeight > 0.0f))
        screenHeight = GetHeight();
    dashboard.Layout(this, screenHeight);
    dashboard.Draw();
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
