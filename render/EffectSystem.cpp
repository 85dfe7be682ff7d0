#include "render/EffectSystem.h"

#include "render/EffectNode.h"

#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "device/Sound.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int kAheadMs = 100;            // the point before a strip's first: 0.1 s ahead
constexpr float kSideEpsilon = 1e-8f;    // squared screen length below which a side is undefined
constexpr int kTrailStepMs = 20;         // one trail segment per 20 ms of trail

Vector3 Lerp(const Vector3& a, const Vector3& b, float f)
{
    return a + (b - a) * f;
}

}  // namespace

// --- Emitters ------------------------------------------------------------------------------

void EffectEmitter::Restart()
{
    for (int& stream : streams)
        stream = -1;
    age = 0;
}

void EffectEmitter::Start()
{
    if (effect != nullptr) {
        for (int k = 0; k < effect->count; ++k) {
            Sound* sound = effect->emitters[k].sound;
            if (sound == nullptr)
                continue;
            if (placement != nullptr) {
                Sound::SetPosition(sound, placement->position);
                Sound::SetVelocity(sound, placement->velocity);
            }
            Sound::Play(sound);
        }
    }
    Restart();
    active = true;
}

void EffectEmitter::Stop()
{
    if (effect != nullptr)
        for (int k = 0; k < effect->count; ++k)
            Sound::Stop(effect->emitters[k].sound);
    active = false;
}

// --- Particles -----------------------------------------------------------------------------

Vector3 EffectParticle::PositionAt(int ageMs) const
{
    const float t = static_cast<float>(ageMs) * 0.001f;
    const Vector3& acceleration = definition->desc.acceleration.base;
    const Vector3 p = startPosition + startVelocity * t + acceleration * (t * t * 0.5f);
    if (definition->desc.space != kParticleLocal)
        return p;
    if (emitter != nullptr) {
        if (const EmitterPlacement* placement = emitter->GetPlacement())
            return placement->position + placement->rotation.RotateVector(p);
        return p;
    }
    return framePosition + frameRotation.RotateVector(p);
}

void EffectParticle::ColorAt(int ageMs, float rgba[4]) const
{
    const EmitterDesc& desc = definition->desc;
    const int n = desc.colorKeyCount;
    if (n == 0) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
        return;
    }
    const ParticleColorKey* keys = desc.colorKeys;
    int k = 0;
    while (k < n && ageMs > keys[k].time)
        ++k;
    const ParticleColorKey& to = keys[k < n ? k : n - 1];
    if (k == 0 || k == n) {
        rgba[0] = to.r, rgba[1] = to.g, rgba[2] = to.b, rgba[3] = to.a;
        return;
    }
    const ParticleColorKey& from = keys[k - 1];
    // ageMs lies in (from.time, to.time], so the span is never empty.
    const float f = static_cast<float>(ageMs - from.time) / static_cast<float>(to.time - from.time);
    rgba[0] = from.r + (to.r - from.r) * f;
    rgba[1] = from.g + (to.g - from.g) * f;
    rgba[2] = from.b + (to.b - from.b) * f;
    rgba[3] = from.a + (to.a - from.a) * f;
}

// --- The system ----------------------------------------------------------------------------

EffectSystem::EffectSystem()
{
    VertexFormatDesc desc;
    desc.stride = sizeof(ParticleVertex);
    desc.slots[kSlotPosition] = {kComponentFloat3, offsetof(ParticleVertex, x)};
    desc.slots[kSlotNormal] = {kComponentFloat3, offsetof(ParticleVertex, nx)};
    desc.slots[kSlotTexCoord0] = {kComponentFloat2, offsetof(ParticleVertex, u)};
    desc.slots[kSlotColor] = {kComponentFloat4, offsetof(ParticleVertex, r)};
    format.Init(desc);
    node = new EffectNode(this);
}

EffectSystem::~EffectSystem()
{
    for (int i = 0; i < effectCount; ++i) {
        for (int k = 0; k < effects[i].count; ++k) {
            EmitterDef& def = effects[i].emitters[k];
            if (def.material != nullptr)
                def.material->Release();
            Sound::Destroy(def.sound);
            def.material = nullptr;
            def.sound = nullptr;
        }
    }
    if (node != nullptr) {
        node->Detach();  // the scene may still hold it
        node->Release();
    }
    if (vertexBuffer != 0 && gl.DeleteBuffersARB != nullptr)
        gl.DeleteBuffersARB(1, &vertexBuffer);
}

EffectSystem* EffectSystem::Create()
{
    EffectSystem* system = new (std::nothrow) EffectSystem();
    if (system == nullptr)
        LogError("EffectSystem: out of memory; bytes=%zu", sizeof(EffectSystem));
    return system;
}

void EffectSystem::Destroy(EffectSystem*& system)
{
    if (system == nullptr)
        return;
    delete system;
    system = nullptr;
}

EffectDef* EffectSystem::AddEffect(const EffectDesc& desc)
{
    if (effectCount >= kMaxEffects)
        return nullptr;
    EffectDef& def = effects[effectCount++];
    def.count = std::min(desc.count, EffectDesc::kMaxEmitters);
    for (int i = 0; i < def.count; ++i) {
        EmitterDef& emitter = def.emitters[i];
        emitter.CopyFrom(desc.emitters[i]);
        const char* materialName = emitter.desc.material.c_str();
        emitter.material = materialName[0] != '\0' && gRenderDevice != nullptr ? gRenderDevice->GetMaterial(materialName) : nullptr;
        emitter.sound = emitter.desc.sound.empty() ? nullptr : Sound::CreateFromSpec(emitter.desc.sound.c_str());
    }
    return &def;
}

EffectEmitter* EffectSystem::CreateEmitter()
{
    int slot;
    if (firstFree >= 0) {
        slot = firstFree;
        firstFree = emitters[slot].nextFree;
    } else if (slotsUsed < kMaxEmitters) {
        slot = slotsUsed++;
    } else {
        return nullptr;
    }
    EffectEmitter& emitter = emitters[slot];
    emitter = EffectEmitter();
    emitter.Restart();
    emitter.inUse = true;
    ++emitterCount;
    return &emitter;
}

void EffectSystem::DestroyEmitter(EffectEmitter*& emitter)
{
    if (emitter == nullptr)
        return;
    const std::ptrdiff_t slot = emitter - emitters;
    if (slot < 0 || slot >= kMaxEmitters || !emitters[slot].inUse) {
        LogError("EffectSystem: emitter handle not in use; slot=%d", static_cast<int>(slot));
        emitter = nullptr;
        return;
    }
    // The definitions' sounds are shared with other emitters of the effect: they play on.
    emitter->active = false;
    // Local-space particles keep the last frame of the emitter that made them.
    for (int i = 0; i < particleCount; ++i) {
        EffectParticle& p = particles[i];
        if (p.emitter != emitter)
            continue;
        const EmitterPlacement* placement = emitter->placement;
        p.framePosition = placement != nullptr ? placement->position : emitter->previousPlacement.position;
        p.frameRotation = placement != nullptr ? placement->rotation : emitter->previousPlacement.rotation;
        p.emitter = nullptr;
    }
    emitter->inUse = false;
    emitter->placement = nullptr;
    emitter->effect = nullptr;
    emitter->nextFree = firstFree;
    firstFree = static_cast<int>(slot);
    --emitterCount;
    emitter = nullptr;
}

Vector3 EffectSystem::RandomInShape(const SpawnShape& shape)
{
    MersenneTwister& random = EffectsRandom();
    Vector3 r;
    switch (shape.shape) {
    case kSpawnEllipse: {
        float v[2];
        RandomUnitVector(random, 2, v);
        r = Vector3(v[0], v[1], 0.0f);
        break;
    }
    case kSpawnSphere: {
        float v[3];
        RandomUnitVector(random, 3, v);
        r = Vector3(v[0], v[1], v[2]);
        break;
    }
    default:
        r.x = random.NextSignedFloat();
        r.y = random.NextSignedFloat();
        r.z = random.NextSignedFloat();
        break;
    }
    return Vector3(r.x * shape.extent.x, r.y * shape.extent.y, r.z * shape.extent.z) + shape.base;
}

void EffectSystem::Update(int ms)
{
    lastFrameMs = ms;

    // Ageing: a dead particle's slot takes the last particle.
    for (int i = 0; i < particleCount;) {
        EffectParticle& p = particles[i];
        p.age += ms;
        const EmitterDesc& desc = p.definition->desc;
        const float t = static_cast<float>(p.age) * 0.001f;
        const float fall = t * p.startVelocity.z + t * t * desc.acceleration.base.z * 0.5f;
        if (p.age > desc.maxAge || fall < desc.minZ) {
            particles[i] = particles[--particleCount];
            continue;
        }
        ++i;
    }

    for (int slot = 0; slot < slotsUsed; ++slot) {
        EffectEmitter& emitter = emitters[slot];
        if (!emitter.inUse)
            continue;
        if (emitter.triggered && !emitter.wasTriggered) {
            emitter.Restart();
            emitter.hasPrevious = false;
        }
        emitter.wasTriggered = emitter.triggered;
        if (!emitter.active && !emitter.triggered)
            continue;
        if (emitter.effect != nullptr && emitter.placement != nullptr) {
            for (int k = 0; k < emitter.effect->count; ++k) {
                const EmitterDef& def = emitter.effect->emitters[k];
                const int e = emitter.age - def.desc.startAge;
                if (e >= 0 && (def.desc.duration == 0 || e <= def.desc.duration))
                    Emit(k, emitter, def, ms);
            }
        }
        if (emitter.placement != nullptr) {
            emitter.previousPlacement = *emitter.placement;
            emitter.hasPrevious = true;
        }
        emitter.age += ms;
        emitter.triggered = false;
    }
}

void EffectSystem::Emit(int stream, EffectEmitter& emitter, const EmitterDef& def, int ms)
{
    const EmitterDesc& desc = def.desc;
    const EmitterPlacement& current = *emitter.placement;
    const EmitterPlacement& previous = emitter.hasPrevious ? emitter.previousPlacement : current;

    const float rate = desc.emitBase + desc.emitVel * current.velocity.Length() + desc.emitForce * current.force;
    if (!(rate >= 0.001f))
        return;
    const std::int64_t interval = static_cast<std::int64_t>(1000000.0 / static_cast<double>(rate));
    if (interval <= 0)
        return;
    int& streamValue = emitter.streams[stream];
    if (streamValue < 0)
        streamValue = static_cast<int>(interval);  // a started stream emits at once
    std::int64_t total = streamValue + static_cast<std::int64_t>(ms) * 1000;
    streamValue = static_cast<int>(total % interval);

    MersenneTwister& random = EffectsRandom();
    const std::int64_t frameUs = static_cast<std::int64_t>(ms) * 1000;
    const Vector3& acceleration = desc.acceleration.base;
    // r: how long before the end of the frame the particle was born, newest first.
    for (std::int64_t r = total % interval; total >= interval; r += interval, total -= interval) {
        if (particleCount >= kMaxParticles)
            return;
        EffectParticle& p = particles[particleCount++];
        p.age = static_cast<int>(r / 1000);
        p.angle = random.NextSignedFloat() * kPi;
        Vector3 o = RandomInShape(desc.position);
        const Vector3 u = RandomInShape(desc.velocity);
        o += u * desc.presim + acceleration * (desc.presim * desc.presim * 0.5f);
        p.definition = &def;
        p.emitter = &emitter;
        if (desc.space == kParticleLocal) {
            p.startPosition = o;
            p.startVelocity = u;
            continue;
        }
        const float f = frameUs > 0 ? std::min(static_cast<float>(r) / static_cast<float>(frameUs), 1.0f) : 0.0f;
        const Vector3 position = Lerp(current.position, previous.position, f);
        const Vector3 velocity = Lerp(current.velocity, previous.velocity, f);
        const Quaternion rotation = Quaternion::Slerp(current.rotation, previous.rotation, f);
        p.startPosition = position + rotation.RotateVector(o);
        p.startVelocity = velocity * desc.velFactor + rotation.RotateVector(u);
    }
}

// --- Drawing -------------------------------------------------------------------------------

void EffectSystem::RecordSubmission(const Matrix4* nodeModelView, const Matrix4* cameraProjection)
{
    modelView = nodeModelView;
    projection = cameraProjection;
    if (lastFrameMs == 0 || nodeModelView == nullptr)
        return;
    historyCount = std::min(historyCount + 1, kMaxHistory);
    for (int i = historyCount - 1; i > 0; --i) {
        history[i] = history[i - 1];
        history[i].age += lastFrameMs;
    }
    history[0].modelView = *nodeModelView;
    history[0].age = 0;
}

void EffectSystem::BuildVertices()
{
    vertices.clear();
    batches.clear();
    order.clear();
    vertices.reserve(static_cast<std::size_t>(particleCount) * 4);
    for (int i = 0; i < particleCount; ++i)
        order.push_back({particles[i].definition->material, particles[i].definition->desc.oriType, i});
    std::sort(order.begin(), order.end(), [](const DrawOrder& a, const DrawOrder& b) {
        if (a.material != b.material)
            return std::less<const Material*>()(a.material, b.material);
        return a.oriType < b.oriType;
    });
    for (const DrawOrder& entry : order) {
        if (batches.empty() || batches.back().material != entry.material || batches.back().oriType != entry.oriType)
            batches.push_back({const_cast<Material*>(entry.material), entry.oriType, static_cast<int>(vertices.size()), 0});
        const EffectParticle& p = particles[entry.index];
        switch (entry.oriType) {
        case kParticleTrail:
            BuildTrail(p);
            break;
        case kParticleScreenTrail:
            BuildScreenTrail(p);
            break;
        default:
            BuildBillboard(p);
            break;
        }
        batches.back().vertexCount = static_cast<int>(vertices.size()) - batches.back().firstVertex;
    }
    batches.erase(std::remove_if(batches.begin(), batches.end(), [](const ParticleBatch& b) { return b.vertexCount == 0; }),
                  batches.end());
}

void EffectSystem::BuildBillboard(const EffectParticle& p)
{
    const EmitterDesc& desc = p.definition->desc;
    const Matrix4 identity;
    const Matrix4& view = modelView != nullptr ? *modelView : identity;
    const Vector3 eye = view.TransformPoint(p.PositionAt(p.age));
    const float s = desc.width + desc.expand * static_cast<float>(p.age);
    float rgba[4];
    p.ColorAt(p.age, rgba);
    const float c = std::cos(p.angle);
    const float n = std::sin(p.angle);
    static const float kCorners[4][4] = {{1, 1, 1, 1}, {-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, -1, 1, 0}};
    for (const auto& corner : kCorners) {
        const float x = corner[0] * s;
        const float y = corner[1] * s;
        vertices.push_back({eye.x + x * c - y * n, eye.y + x * n + y * c, eye.z, 0.0f, 0.0f, 1.0f, corner[2], corner[3],
                            rgba[0], rgba[1], rgba[2], rgba[3]});
    }
}

void EffectSystem::AppendStrip(const Vector3* points, const float* vs, const float (*colors)[4], int count,
                               const Vector3& ahead, float width)
{
    const Matrix4 identity;
    const Matrix4& proj = projection != nullptr ? *projection : identity;
    Vector3 previousScreen = proj.TransformPointProjective(ahead);
    ParticleVertex left{}, right{}, lastLeft{}, lastRight{};
    for (int j = 0; j < count; ++j) {
        const Vector3 screen = proj.TransformPointProjective(points[j]);
        const float dx = screen.x - previousScreen.x;
        const float dy = screen.y - previousScreen.y;
        previousScreen = screen;
        Vector3 side(0.0f, 0.0f, 1.0f);
        if (dx * dx + dy * dy > kSideEpsilon)
            side = Vector3(dy, -dx, 0.0f).Normalized();
        const Vector3 a = points[j] + side * width;
        const Vector3 b = points[j] - side * width;
        const float* c = colors[j];
        left = {a.x, a.y, a.z, 0.0f, 0.0f, 1.0f, 1.0f, vs[j], c[0], c[1], c[2], c[3]};
        right = {b.x, b.y, b.z, 0.0f, 0.0f, 1.0f, 0.0f, vs[j], c[0], c[1], c[2], c[3]};
        if (j > 0) {
            // One quad of the strip: the two sides of the point before, then of this one.
            vertices.push_back(lastLeft);
            vertices.push_back(lastRight);
            vertices.push_back(right);
            vertices.push_back(left);
        }
        lastLeft = left;
        lastRight = right;
    }
}

void EffectSystem::BuildTrail(const EffectParticle& p)
{
    const EmitterDesc& desc = p.definition->desc;
    const Matrix4 identity;
    const Matrix4& view = modelView != nullptr ? *modelView : identity;
    const int length = std::min(p.age, desc.maxTrailAge);
    const int n = ClampInt(length / kTrailStepMs, 1, kMaxTrailSegments);
    Vector3 points[kMaxTrailSegments + 1];
    float vs[kMaxTrailSegments + 1];
    float colors[kMaxTrailSegments + 1][4];
    const Vector3 ahead = view.TransformPoint(p.PositionAt(p.age + kAheadMs));
    Vector3 previous = ahead;
    float distance = 0.0f;
    for (int j = 0; j <= n; ++j) {
        const int back = (j * length) / n;
        points[j] = view.TransformPoint(p.PositionAt(p.age - back));
        if (desc.texRate != 0.0f) {
            vs[j] = static_cast<float>(back) / 1000.0f * desc.texRate;
        } else {
            if (desc.width != 0.0f)
                distance += (points[j] - previous).Length() / (2.0f * desc.width);
            vs[j] = distance;
        }
        previous = points[j];
        p.ColorAt(p.age - back, colors[j]);
    }
    AppendStrip(points, vs, colors, n + 1, ahead, desc.width);
}

void EffectSystem::BuildScreenTrail(const EffectParticle& p)
{
    const EmitterDesc& desc = p.definition->desc;
    const int length = std::min(p.age, desc.maxTrailAge);
    Vector3 points[kMaxHistory];
    float vs[kMaxHistory];
    float colors[kMaxHistory][4];
    int count = 0;
    for (int k = 0; k < historyCount; ++k) {
        const HistoryEntry& entry = history[k];
        const Vector3 here = entry.modelView.TransformPoint(p.PositionAt(p.age - entry.age));
        if (entry.age <= length) {
            points[count] = here;
            vs[count] = static_cast<float>(p.age - entry.age) / 1000.0f * desc.texRate;
            p.ColorAt(entry.age, colors[count]);
            ++count;
            continue;
        }
        if (k > 0) {
            // The strip ends where the trail's length falls between two views.
            const HistoryEntry& before = history[k - 1];
            const Vector3 a = before.modelView.TransformPoint(p.PositionAt(p.age - before.age));
            const int span = entry.age - before.age;
            const float f = span != 0 ? static_cast<float>(length - before.age) / static_cast<float>(span) : 0.0f;
            points[count] = a + (here - a) * f;
            vs[count] = static_cast<float>(p.age - length) / 1000.0f * desc.texRate;
            p.ColorAt(entry.age, colors[count]);
            ++count;
        }
        break;
    }
    if (count < 2)
        return;
    const Matrix4 identity;
    const Matrix4& view = modelView != nullptr ? *modelView : identity;
    const Vector3 ahead = view.TransformPoint(p.PositionAt(p.age + kAheadMs));
    AppendStrip(points, vs, colors, count, ahead, desc.width);
}

void EffectSystem::DrawBatches()
{
    if (batches.empty() || gl.GenBuffersARB == nullptr)
        return;
    if (vertexBuffer == 0)
        gl.GenBuffersARB(1, &vertexBuffer);
    if (vertexBuffer == 0)
        return;
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(vertices.size() * sizeof(ParticleVertex)),
                     vertices.data(), GL_STREAM_DRAW_ARB);

    gl.PushAttrib(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    gl.Disable(GL_CULL_FACE);
    // The quads are in eye coordinates.
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    bool first = true;
    bool usable = false;
    const Material* applied = nullptr;
    for (const ParticleBatch& batch : batches) {
        if (first || batch.material != applied) {
            if (batch.material != nullptr) {
                usable = batch.material->Apply(&params, &format);
            } else {
                // Without a material the particles draw untextured in their colours.
                if (gRenderDevice != nullptr)
                    gRenderDevice->SetupUiDrawing(0);
                static const std::int32_t kFirstSetOnly[RenderDevice::kMaxTextureUnits] = {0, -1, -1, -1, -1, -1, -1, -1};
                format.BindArrays(gRenderDevice != nullptr ? gRenderDevice->GetStageTexCoordSets() : kFirstSetOnly);
                usable = true;
            }
            applied = batch.material;
            first = false;
        }
        if (usable)
            gl.DrawArrays(GL_QUADS, batch.firstVertex, batch.vertexCount);
    }
    gl.PopAttrib();
    gl.Enable(GL_CULL_FACE);
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void EffectSystem::Draw()
{
    BuildVertices();
    DrawBatches();
}
