#include "car/looks/CarParticles.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/Units.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kKindNames[kParticleKindCount] = {"pebble", "dust", "smoke", "grass"};
constexpr float kDrag = 0.387f;          // per metre
constexpr float kSpreadRise = 0.02f;     // m/s: a spreading particle rising no faster keeps its speed
constexpr float kFadedOut = 0.5f;        // alpha below which a kind without spread is gone
constexpr float kScatter = 0.2f;         // m: the birth box around the point
constexpr float kCarry = 0.3f;           // s of the car's velocity added to the birth place
constexpr float kSideSpeed = 0.4f;       // m/s either way
constexpr float kSpinRange = 1.3f;       // rad/s

ParticleTypeSettings gSettings[kParticleKindCount];
float gRatios[kSurfaceTypeCount][kParticleKindCount] = {};
bool gSettingsRead = false;

int KindFromName(const char* name)
{
    for (int i = 0; i < kParticleKindCount; ++i) {
        if (std::strcmp(kKindNames[i], name) == 0)
            return i;
    }
    return -1;
}

}  // namespace

void LoadParticleSettings()
{
    gSettingsRead = true;
    const DataNode* root = GetDataRoot();
    if (!root)
        return;
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        const DataNode* node = root->FindPathf("particle.baseParticles.%s", kKindNames[kind]);
        if (!node)
            continue;
        ParticleTypeSettings& s = gSettings[kind];
        s.material = node->GetString("material", "");
        s.velocity = node->GetFloat("velocity", 0.0f);
        s.spread = node->FindChild("spread") != nullptr;
        s.radiusInitial = node->GetFloat("radius.initial", 0.0f);
        s.radiusRate = node->GetFloat("radius.rate", 0.0f);
        s.colorMin = node->GetFloat("color.initialMin", 0.0f);
        s.colorMax = node->GetFloat("color.initialMax", 0.0f);
        s.colorRate = node->GetFloat("color.rate", 0.0f);
        s.alphaInitial = node->GetFloat("alpha.initial", 0.0f);
        s.alphaRate = node->GetFloat("alpha.rate", 0.0f);
    }
    for (int surface = 0; surface < kSurfaceTypeCount; ++surface) {
        for (float& ratio : gRatios[surface])
            ratio = 0.0f;
        const DataNode* list = root->FindPathf("particle.surfaceParticles.%s.composedOf", SurfaceTypeName(surface));
        for (const DataNode* entry = list ? list->FirstChild() : nullptr; entry; entry = entry->Next()) {
            const int kind = KindFromName(entry->Name());
            const float ratio = entry->GetFloat("", 0.0f);
            if (kind >= 0 && ratio > 0.0f)
                gRatios[surface][kind] = ratio;
        }
    }
}

const ParticleTypeSettings& GetParticleTypeSettings(int kind)
{
    return gSettings[kind >= 0 && kind < kParticleKindCount ? kind : 0];
}

void SetParticleTypeSettings(int kind, const ParticleTypeSettings& settings)
{
    if (kind >= 0 && kind < kParticleKindCount)
        gSettings[kind] = settings;
}

float GetSurfaceParticleRatio(int surface, int kind)
{
    if (surface < 0 || surface >= kSurfaceTypeCount || kind < 0 || kind >= kParticleKindCount)
        return 0.0f;
    return gRatios[surface][kind];
}

void SetSurfaceParticleRatio(int surface, int kind, float ratio)
{
    if (surface >= 0 && surface < kSurfaceTypeCount && kind >= 0 && kind < kParticleKindCount)
        gRatios[surface][kind] = ratio;
}

// ---- CarParticles ----

CarParticles::CarParticles()
{
    if (!gSettingsRead)
        LoadParticleSettings();
}

void CarParticles::Emit(int surface, const Vector3& point, int count, const Vector3& velocity, const Vector3& direction)
{
    (void)direction;
    if (surface < 0 || surface >= kSurfaceTypeCount)
        return;
    MersenneTwister& random = GlobalRandom();
    for (int n = 0; n < count; ++n) {
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            const float ratio = gRatios[surface][kind];
            if (ratio <= 0.0f || random.NextFloat() > ratio)
                continue;
            Pool& pool = pools[kind];
            if (pool.count >= kPoolSize)
                continue;
            const ParticleTypeSettings& s = gSettings[kind];
            CarParticle& p = pool.particles[pool.count++];
            const float r1 = random.NextFloat();
            const float r2 = random.NextFloat();
            const float r3 = random.NextFloat();
            p.position = point + Vector3{kScatter * r1 - 0.5f * kScatter, kScatter * r2 - 0.5f * kScatter, kScatter * r3} +
                         velocity * kCarry;
            p.velocity = Vector3{random.RandomFloat(-kSideSpeed, kSideSpeed), random.RandomFloat(-kSideSpeed, kSideSpeed),
                                 s.velocity};
            p.radius = s.radiusInitial;
            const float grey = random.RandomFloat(s.colorMin, s.colorMax);
            p.r = p.g = p.b = grey;
            p.alpha = s.alphaInitial;
            p.angle = random.NextFloat() * 2.0f * kPi;
            p.spin = (random.NextFloat() - 0.5f) * kSpinRange;
        }
    }
}

void CarParticles::Update(float seconds)
{
    // Drag over a long step overshoots (a 1 s step turns a fast particle round faster than it
    // flew): long frames are stepped in pieces of at most kMaxStepSeconds.
    if (!(seconds > 0.0f))
        return;
    const int pieces = int(std::ceil(std::min(seconds, kMaxFrameSeconds) / kMaxStepSeconds));
    const float t = std::min(seconds, kMaxFrameSeconds) / float(std::max(pieces, 1));
    for (int piece = 0; piece < pieces; ++piece)
        Step(t);
}

void CarParticles::Step(float t)
{
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        Pool& pool = pools[kind];
        const ParticleTypeSettings& s = gSettings[kind];
        int i = 0;
        while (i < pool.count) {
            CarParticle& p = pool.particles[i];
            if (p.alpha < 0.0f || (!s.spread && p.alpha < kFadedOut)) {
                p = pool.particles[--pool.count];  // the last one is stepped next, in this slot
                continue;
            }
            if (!(s.spread && p.velocity.z <= kSpreadRise)) {
                const float speed = p.velocity.Length();
                Vector3 acceleration{0.0f, 0.0f, -kParticleGravity};
                if (speed > 0.0f)
                    acceleration = acceleration - p.velocity * (kDrag * speed);
                p.velocity = p.velocity + acceleration * t;
            }
            p.position = p.position + p.velocity * t;
            p.angle += p.spin * t;
            p.alpha += s.alphaRate * t;
            p.radius += s.radiusRate * t;
            p.r += s.colorRate * t;
            p.g += s.colorRate * t;
            p.b += s.colorRate * t;
            ++i;
        }
    }
}

void CarParticles::Clear()
{
    for (Pool& pool : pools)
        pool.count = 0;
}

int CarParticles::GetTotalCount() const
{
    int total = 0;
    for (const Pool& pool : pools)
        total += pool.count;
    return total;
}

// ---- Drawing ----

void DrawParticleGroup::Build(const CarParticles::Pool& pool, const Matrix4& view)
{
    sprites.resize(static_cast<std::size_t>(pool.count));
    float sum = 0.0f;
    for (int i = 0; i < pool.count; ++i) {
        const CarParticle& p = pool.particles[i];
        Sprite& s = sprites[static_cast<std::size_t>(i)];
        s.position = view.TransformPointProjective(p.position);
        s.radius = p.radius;
        s.angle = p.angle;
        s.r = p.r;
        s.g = p.g;
        s.b = p.b;
        s.a = p.alpha;
        sum += s.position.z;
    }
    depth = pool.count > 0 ? sum / float(pool.count) : 0.0f;
}

void DrawParticleGroup::Draw()
{
    if (sprites.empty() || !material || !material->Apply(&params, nullptr))
        return;
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Begin(GL_QUADS);
    for (const Sprite& s : sprites) {
        const float c = std::cos(s.angle) * s.radius;
        const float n = std::sin(s.angle) * s.radius;
        gl.Color4f(s.r, s.g, s.b, s.a);
        gl.TexCoord2f(0.0f, 0.0f);
        gl.Vertex3f(s.position.x - c + n, s.position.y - n - c, s.position.z);
        gl.TexCoord2f(1.0f, 0.0f);
        gl.Vertex3f(s.position.x + c + n, s.position.y + n - c, s.position.z);
        gl.TexCoord2f(1.0f, 1.0f);
        gl.Vertex3f(s.position.x + c - n, s.position.y + n + c, s.position.z);
        gl.TexCoord2f(0.0f, 1.0f);
        gl.Vertex3f(s.position.x - c - n, s.position.y - n + c, s.position.z);
    }
    gl.End();
    gl.PopMatrix();
}

CarParticleElem::CarParticleElem()
{
    identity = Matrix4::Identity();
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        const ParticleTypeSettings& s = GetParticleTypeSettings(kind);
        if (gRenderDevice && !s.material.empty())
            groups[kind].material = RefPtr<Material>::Adopt(gRenderDevice->GetMaterial(s.material.c_str()));
        // Room for a full pool now, so that no frame grows it later.
        groups[kind].sprites.reserve(CarParticles::kPoolSize);
    }
}

CarParticleElem::~CarParticleElem() = default;

void CarParticleElem::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    Node::Submit(queue, parentWorld);
    Camera* camera = queue.GetCamera();
    if (!IsVisible() || !particles || !camera)
        return;
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        DrawParticleGroup& group = groups[kind];
        const CarParticles::Pool& pool = particles->GetPool(kind);
        if (pool.count == 0 || !group.material)
            continue;
        group.Build(pool, camera->GetViewMatrix());
        queue.Add(group.material->GetLayer(), &group, identity.m, group.material.Get(), group.depth);
    }
}
