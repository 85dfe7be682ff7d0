/*
 * Simulates the bits a car throws up from the ground and draws them as camera-facing quads. Emit
 * draws lots per surface and kind to fill one pool for each kind, Update moves and fades the
 * pools, and CarParticleElem turns them into vertex groups that the render queue later draws. Kind
 * settings and surface ratios are shared by all cars and are read from the data tree when the
 * first CarParticles is made with a data root present. Make a CarParticles before a
 * CarParticleElem, because the element picks its materials from those settings in its constructor.
 */
#include "car/looks/CarParticles.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/MathUtil.h"
#include "core/EffectsRandom.h"
#include "core/Units.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The position in this list is the kind number used for pools, settings and ratios, and the words
// are also the keys looked up in the data.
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

}  // namespace

int SurfaceParticleKindFromName(const char* name)
{
    // The test of name sits in the loop condition, so null ends with the same result as an unknown
    // word.
    for (int i = 0; name && i < kParticleKindCount; ++i) {
        if (std::strcmp(kKindNames[i], name) == 0)
            return i;
    }
    return kSurfaceParticleKindCount;
}

void LoadParticleSettings()
{
    // Without a data root there is nothing to read yet: the next car asks again.
    const DataNode* root = GetDataRoot();
    gSettingsRead = root != nullptr;
    if (!root)
        return;
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        const DataNode* node = root->FindPathf("particle.baseParticles.%s", kKindNames[kind]);
        // A kind missing from the data keeps the settings it had, unlike the ratios below, which
        // are zeroed for each surface before reading.
        if (!node)
            continue;
        ParticleTypeSettings& s = gSettings[kind];
        s.material = node->GetString("material", "");
        s.velocity = node->GetFloat("velocity", 0.0f);
        // Only the presence of the "spread" node counts; its value is not read.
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
        // A surface without a list keeps its zeros and so throws up nothing.
        const DataNode* list = root->FindPathf("particle.surfaceParticles.%s.composedOf", SurfaceTypeName(surface));
        for (const DataNode* entry = list ? list->FirstChild() : nullptr; entry; entry = entry->Next()) {
            const int kind = SurfaceParticleKindFromName(entry->Name());
            const float ratio = entry->GetFloat("", 0.0f);
            if (kind < kParticleKindCount && ratio > 0.0f)
                gRatios[surface][kind] = ratio;
        }
    }
}

const ParticleTypeSettings& GetParticleTypeSettings(int kind)
{
    // An index out of range falls back to kind 0, so the reference returned is valid for whatever
    // number is passed.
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
    // Ratios set by hand before this first read are lost, and so are settings of kinds that the
    // data names; call the setters after a CarParticles exists.
    if (!gSettingsRead)
        LoadParticleSettings();
}

// Makes count tries, and in each try every kind draws its own lot, so one try can give several
// particles or none. A ratio of 0.25 with a count of 8 gives about 2 particles of that kind.
void CarParticles::Emit(int surface, const Vector3& point, int count, const Vector3& velocity, const Vector3& direction)
{
    (void)direction;
    if (surface < 0 || surface >= kSurfaceTypeCount)
        return;
    MersenneTwister& random = EffectsRandom();
    for (int n = 0; n < count; ++n) {
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            const float ratio = gRatios[surface][kind];
            // The zero test comes first, so a kind the surface lacks uses up no random number.
            if (ratio <= 0.0f || random.NextFloat() > ratio)
                continue;
            Pool& pool = pools[kind];
            // A full pool drops the new particle and leaves the living ones alone.
            if (pool.count >= kPoolSize)
                continue;
            // Storage grows only when all of it is in use, doubling from kPoolFirstGrowth up to
            // kPoolSize. The resize can move the particles, so the reference p must be taken after
            // it.
            if (pool.count == static_cast<int>(pool.particles.size())) {
                const std::size_t room = std::max<std::size_t>(kPoolFirstGrowth, pool.particles.size() * 2);
                pool.particles.resize(std::min<std::size_t>(room, kPoolSize));
            }
            const ParticleTypeSettings& s = gSettings[kind];
            CarParticle& p = pool.particles[pool.count++];
            const float r1 = random.NextFloat();
            const float r2 = random.NextFloat();
            const float r3 = random.NextFloat();
            // The box reaches 0.1 m to either side of the point and from 0 to 0.2 m above it. At
            // 20 m/s the carry moves the birth place a further 6 m along the velocity.
            p.position = point + Vector3{kScatter * r1 - 0.5f * kScatter, kScatter * r2 - 0.5f * kScatter, kScatter * r3} +
                         velocity * kCarry;
            // The given velocity shifts only the birth place; the particle itself starts with a
            // small random side speed and its kind's upward speed.
            p.velocity = Vector3{random.RandomFloat(-kSideSpeed, kSideSpeed), random.RandomFloat(-kSideSpeed, kSideSpeed),
                                 s.velocity};
            p.radius = s.radiusInitial;
            // One draw serves all three channels, so particles start out grey, and the common
            // color rate keeps them so.
            const float grey = random.RandomFloat(s.colorMin, s.colorMax);
            p.r = p.g = p.b = grey;
            p.alpha = s.alphaInitial;
            p.angle = random.NextFloat() * 2.0f * kPi;
            p.spin = (random.NextFloat() - 0.5f) * kSpinRange;
        }
    }
}

// Zero, negative and NaN times are all ignored, because the test asks whether seconds is greater
// than zero.
void CarParticles::Update(float seconds)
{
    // Drag over a long step overshoots (a 1 s step turns a fast particle round faster than it
    // flew): long frames are stepped in pieces of at most kMaxStepSeconds.
    if (!(seconds > 0.0f))
        return;
    // Time beyond kMaxFrameSeconds is dropped, not caught up later. The rest is cut into equal
    // pieces: a frame of 2.5 times kMaxStepSeconds, if under that cap, gives 3 pieces of 5/6 of a
    // step each.
    const int pieces = int(std::ceil(std::min(seconds, kMaxFrameSeconds) / kMaxStepSeconds));
    const float t = std::min(seconds, kMaxFrameSeconds) / float(std::max(pieces, 1));
    for (int piece = 0; piece < pieces; ++piece)
        Step(t);
}

// Advances all pools by one piece of time. Living particles fill the slots 0 to count - 1 of a
// pool without gaps, and their order is not kept.
void CarParticles::Step(float t)
{
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        Pool& pool = pools[kind];
        const ParticleTypeSettings& s = gSettings[kind];
        int i = 0;
        while (i < pool.count) {
            CarParticle& p = pool.particles[i];
            // Checked before moving, so a particle that fades out in this step stays in the pool
            // until the next one. Spreading kinds last until alpha drops below 0, the others only
            // down to kFadedOut.
            if (p.alpha < 0.0f || (!s.spread && p.alpha < kFadedOut)) {
                p = pool.particles[--pool.count];  // the last one is stepped next, in this slot
                continue;
            }
            // Once a spreading particle rises at 0.02 m/s or less, gravity and drag both stop and
            // it drifts on at that velocity.
            if (!(s.spread && p.velocity.z <= kSpreadRise)) {
                // Drag grows with the square of the speed: at 10 m/s it slows the particle by
                // 0.387 * 10 * 10 = 38.7 m/s per second. At speed 0 only gravity is left.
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
    // Only the counts are reset; the storage stays for the next particles.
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

namespace {

// Whether a particle is one of the ones a thinned cloud keeps: chosen by its spin, which it
// keeps for life, so the same particles stay from frame to frame.
bool Kept(const CarParticle& p, int stride)
{
    if (stride <= 1)
        return true;
    // The bits of the float are copied out with memcpy, as reading them through a cast pointer
    // would be undefined. Folding and multiplying mixes the high bits into the low ones, so the
    // remainder picks roughly one particle in stride.
    std::uint32_t bits;
    std::memcpy(&bits, &p.spin, sizeof bits);
    bits = (bits ^ (bits >> 16)) * 0x45d9f3bu;
    bits ^= bits >> 16;
    return bits % static_cast<std::uint32_t>(stride) == 0;
}

}  // namespace

// Rebuilds the group's quads in eye space and returns the area they cover, counted in screens and
// without clipping at the edges. A radius of 0.5 at 2 m, with both projection factors 1, covers
// 0.5 * 0.5 / (2 * 2) = 0.0625 of a screen.
float DrawParticleGroup::Build(const CarParticles::Pool& pool, const Matrix4& view, int stride, float alphaScale,
                               float projectionX, float projectionY)
{
    vertices.clear();
    float sum = 0.0f;
    float cover = 0.0f;
    for (int i = 0; i < pool.count; ++i) {
        const CarParticle& p = pool.particles[i];
        if (!Kept(p, stride))
            continue;
        const Vector3 eye = view.TransformPointProjective(p.position);
        // The corners are the square from -radius to radius turned by the particle's angle; at
        // angle 0 the first one is (-radius, -radius).
        const float c = std::cos(p.angle) * p.radius;
        const float n = std::sin(p.angle) * p.radius;
        // The kept particles are made denser to stand in for those left out: alpha 0.1 at scale 4
        // becomes 0.4, and anything over 1 is cut to 1.
        const float alpha = std::min(1.0f, p.alpha * alphaScale);
        const float corners[4][4] = {{-c + n, -n - c, 0.0f, 0.0f},
                                     {c + n, n - c, 1.0f, 0.0f},
                                     {c - n, n + c, 1.0f, 1.0f},
                                     {-c - n, -n + c, 0.0f, 1.0f}};
        for (const auto& corner : corners)
            vertices.push_back(Vertex{eye.x + corner[0], eye.y + corner[1], eye.z, corner[2], corner[3], p.r, p.g,
                                      p.b, alpha});
        sum += eye.z;
        // The quad's share of the screen (2 r wide and high, a quarter of the unit square of
        // normalised device coordinates a side), in front of the eye only.
        if (eye.z < 0.0f)
            cover += p.radius * p.radius * projectionX * projectionY / (eye.z * eye.z);
    }
    // The group is sorted as a whole by its mean eye-space z, which is negative in front of the
    // camera. A group with no sprites takes 0 and avoids the division.
    const int sprites = GetSpriteCount();
    depth = sprites > 0 ? sum / float(sprites) : 0.0f;
    return cover;
}

void DrawParticleGroup::Draw()
{
    // Apply stands last in the test, so the material's state is not touched when there is nothing
    // to draw.
    if (vertices.empty() || !material || !material->Apply(&params, nullptr))
        return;
    // The vertices are already in eye space, so the current matrix must be identity or the view
    // would be applied twice.
    gl.PushMatrix();
    gl.LoadIdentity();
    // The quads are read from client memory with only their own three arrays.
    VertexFormat::DisableArrays();
    // With a buffer still bound, OpenGL would take the pointers below as offsets into it. The
    // entry point is tested because it can be absent.
    if (gl.BindBufferARB)
        gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    const Vertex* base = vertices.data();
    const GLsizei stride = sizeof(Vertex);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, stride, &base->x);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.ColorPointer(4, GL_FLOAT, stride, &base->r);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.TexCoordPointer(2, GL_FLOAT, stride, &base->u);
    gl.DrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size()));
    // Switched off again so that a later draw does not read colours or coordinates from this
    // group's memory.
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.PopMatrix();
}

CarParticleElem::CarParticleElem()
{
    identity = Matrix4::Identity();
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        // Materials are fetched once, so a material name changed later does not reach this
        // element. A kind without a material is neither counted nor drawn.
        const ParticleTypeSettings& s = GetParticleTypeSettings(kind);
        if (gRenderDevice && !s.material.empty())
            groups[kind].material = RefPtr<Material>::Adopt(gRenderDevice->GetMaterial(s.material.c_str()));
    }
}

CarParticleElem::~CarParticleElem() = default;

// Thins the pools to a sprite budget, builds one vertex group per kind and queues those that are
// not empty. The particles are taken to be in world coordinates, so parentWorld goes only to the
// base class.
void CarParticleElem::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    Node::Submit(queue, parentWorld);
    // Reset before the early returns, so a hidden or empty element reports 0 and not the last
    // count.
    drawnCount = 0;
    Camera* camera = queue.GetCamera();
    if (!IsVisible() || !particles || !camera)
        return;
    int total = 0;
    for (int kind = 0; kind < kParticleKindCount; ++kind)
        if (groups[kind].material)
            total += particles->GetPool(kind).count;
    if (total == 0)
        return;
    const Matrix4& view = camera->GetViewMatrix();
    // These entries scale x and y to the screen; the sign is dropped because a mirrored projection
    // would make the cover negative.
    const float projectionX = std::fabs(camera->GetProjection().m[0]);
    const float projectionY = std::fabs(camera->GetProjection().m[5]);
    // About kMaxDrawnSprites of them, then fewer again while their quads would cover more than
    // kMaxScreenCover screens.
    int stride = (total + kMaxDrawnSprites - 1) / kMaxDrawnSprites;
    // The stride rounds up, so a total of 2.5 times kMaxDrawnSprites starts with 3. The first pass
    // measures the cover; at 2.2 times the limit the stride is multiplied by 3 and everything is
    // built again. The second result is taken as it is, even if it still exceeds the limit.
    for (int pass = 0; pass < 2; ++pass) {
        float cover = 0.0f;
        for (int kind = 0; kind < kParticleKindCount; ++kind) {
            DrawParticleGroup& group = groups[kind];
            if (group.material)
                cover += group.Build(particles->GetPool(kind), view, stride, float(stride), projectionX, projectionY);
        }
        if (cover <= kMaxScreenCover || pass == 1)
            break;
        stride *= static_cast<int>(std::ceil(cover / kMaxScreenCover));
    }
    for (int kind = 0; kind < kParticleKindCount; ++kind) {
        DrawParticleGroup& group = groups[kind];
        // Thinning can leave a small pool with no sprite at all.
        if (!group.material || group.vertices.empty())
            continue;
        drawnCount += group.GetSpriteCount();
        // The group goes in by address, so its vertices must not be rebuilt before the queue has
        // drawn it. The matrix is identity because Build has already applied the view.
        queue.Add(group.material->GetLayer(), &group, identity.m, group.material.Get(), group.depth);
    }
}
