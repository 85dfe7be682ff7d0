#include "render/EffectDesc.h"

#include "core/DataNode.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>

namespace {

Vector3 ReadVector(const DataNode& node, const char* key)
{
    const DataNode* v = node.Find(key);
    if (v == nullptr)
        return Vector3();
    return Vector3(v->GetFloat("x", 0.0f), v->GetFloat("y", 0.0f), v->GetFloat("z", 0.0f));
}

int ReadShapeKind(const DataNode& node, const char* key)
{
    const char* text = node.GetString(key, "");
    if (std::strcmp(text, "ellipse") == 0)
        return kSpawnEllipse;
    if (std::strcmp(text, "sphere") == 0)
        return kSpawnSphere;
    return kSpawnBox;
}

SpawnShape ReadShape(const DataNode& node, const char* baseKey, const char* shapeKey, const char* extentKey)
{
    SpawnShape shape;
    shape.base = ReadVector(node, baseKey);
    shape.shape = ReadShapeKind(node, shapeKey);
    shape.extent = ReadVector(node, extentKey);
    return shape;
}

}  // namespace

bool EmitterDesc::Load(const DataNode& node)
{
    startAge = node.GetInt("startAge", 0);
    duration = node.GetInt("duration", 0);
    emitBase = node.GetFloat("emitBase", 0.0f);
    emitVel = node.GetFloat("emitVel", 0.0f);
    emitForce = node.GetFloat("emitForce", 0.0f);
    emitVariance = node.GetFloat("emitVariance", 0.0f);
    velFactor = node.GetFloat("velFactor", 0.0f);
    material = node.GetString("material", "");
    const char* ori = node.GetString("oriType", "");
    oriType = std::strcmp(ori, "trail") == 0 ? kParticleTrail
              : std::strcmp(ori, "screenTrail") == 0 ? kParticleScreenTrail
                                                     : kParticleBillboard;
    space = std::strcmp(node.GetString("space", ""), "local") == 0 ? kParticleLocal : kParticleWorld;
    position = ReadShape(node, "posBase", "posShape", "posExtent");
    velocity = ReadShape(node, "velBase", "velShape", "velExtent");
    acceleration = ReadShape(node, "accBase", "accShape", "accExtent");
    drag = node.GetFloat("drag", 0.0f);
    width = node.GetFloat("width", 0.0f);
    expand = node.GetFloat("expand", 0.0f);
    texRate = node.GetFloat("texRate", 0.0f);
    presim = node.GetFloat("presim", 0.0f);
    maxAge = node.GetInt("maxAge", 0);
    maxTrailAge = node.GetInt("maxTrailAge", 0);
    minZ = node.GetFloat("minZ", 0.0f);
    sound = node.GetString("sound", "");
    volumeBase = node.GetFloat("volumeBase", 0.0f);
    volumeVel = node.GetFloat("volumeVel", 0.0f);
    volumeForce = node.GetFloat("volumeForce", 0.0f);
    volumeVariance = node.GetFloat("volumeVariance", 0.0f);

    // Colour keys are fractions of the lifetime, known only once every key above is read.
    const int lifetime = oriType == kParticleScreenTrail ? maxTrailAge : maxAge;
    colorKeyCount = 0;
    for (const DataNode* child = node.FirstChild(); child != nullptr; child = child->Next()) {
        if (std::strcmp(child->Name(), "color") != 0)
            continue;
        if (colorKeyCount == kMaxColorKeys) {
            LogError("EmitterDesc: too many color keys; limit=%d", kMaxColorKeys);
            colorKeyCount = 0;
            return false;
        }
        ParticleColorKey& key = colorKeys[colorKeyCount++];
        key.time = static_cast<int>(child->GetFloat("frac", 0.0f) * static_cast<float>(lifetime));
        if (const DataNode* color = child->FindChild("color")) {
            key.r = color->GetFloat("r", 0.0f);
            key.g = color->GetFloat("g", 0.0f);
            key.b = color->GetFloat("b", 0.0f);
            key.a = color->GetFloat("a", 0.0f);
        } else {
            key.r = key.g = key.b = key.a = 1.0f;
        }
    }
    // The colour search walks the keys in order of time.
    std::stable_sort(colorKeys, colorKeys + colorKeyCount,
                     [](const ParticleColorKey& a, const ParticleColorKey& b) { return a.time < b.time; });
    return true;
}

bool EffectDesc::Load(const DataNode& node)
{
    count = 0;
    const int children = node.ChildCount();
    if (children > kMaxEmitters) {
        LogError("EffectDesc: too many emitters; effect=%s count=%d limit=%d", node.Name(), children, kMaxEmitters);
        return false;
    }
    for (const DataNode* child = node.FirstChild(); child != nullptr; child = child->Next()) {
        if (!emitters[count].Load(*child)) {
            LogError("EffectDesc: emitter refused; effect=%s emitter=%s", node.Name(), child->Name());
            count = 0;
            return false;
        }
        ++count;
    }
    return true;
}
