#include "app/PresentationData.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kParticleTypeNames[kCarParticleTypeCount] = {"pebble", "dust", "smoke", "grass"};
constexpr const char* kSurfaceNames[kSurfaceTypeCount] = {
    "unknown", "road", "grass", "gravel", "concrete", "water", "ice", "snow", "mud", "sand",
};

CarParticleType gParticleTypes[kCarParticleTypeCount];
float gSurfaceRatios[kSurfaceTypeCount][kCarParticleTypeCount] = {};

CourseList* gCourseList = nullptr;
DecalFactoryMap* gDecalFactoryMap = nullptr;

template <class T>
CarDecal* CreateDecal()
{
    return new T();
}

int ParticleTypeFromName(const char* name)
{
    for (int i = 0; i < kCarParticleTypeCount; ++i) {
        if (std::strcmp(kParticleTypeNames[i], name) == 0)
            return i;
    }
    return -1;
}

}  // namespace

DecalFactoryMap::DecalFactoryMap()
{
    creators[1] = &CreateDecal<CarNumberDecal>;
    creators[2] = &CreateDecal<CarSponsorDecal>;
}

CarDecal* DecalFactoryMap::Create(int kind) const
{
    auto it = creators.find(kind);
    return it == creators.end() ? nullptr : it->second();
}

void InitCarParticleTables()
{
    DataNode* root = GetDataRoot();
    for (int type = 0; type < kCarParticleTypeCount; ++type) {
        CarParticleType settings;
        DataNode* node = root ? root->FindPathf("particle.baseParticles.%s", kParticleTypeNames[type]) : nullptr;
        if (node) {
            settings.material = node->GetString("material", "");
            settings.velocity = node->FindChild("velocity") != nullptr;
            settings.spread = node->FindChild("spread") != nullptr;
            settings.radiusInitial = node->GetFloat("radius.initial", 0.0f);
            settings.radiusRate = node->GetFloat("radius.rate", 0.0f);
            settings.colorInitialMin = node->GetFloat("color.initialMin", 0.0f);
            settings.colorInitialMax = node->GetFloat("color.initialMax", 0.0f);
            settings.colorRate = node->GetFloat("color.rate", 0.0f);
            settings.alphaInitial = node->GetFloat("alpha.initial", 0.0f);
            settings.alphaRate = node->GetFloat("alpha.rate", 0.0f);
        }
        gParticleTypes[type] = settings;
    }
    for (int surface = 0; surface < kSurfaceTypeCount; ++surface) {
        for (float& ratio : gSurfaceRatios[surface])
            ratio = 0.0f;
        DataNode* node = root ? root->FindPathf("particle.surfaceParticles.%s.composedOf", kSurfaceNames[surface]) : nullptr;
        for (DataNode* part = node ? node->FirstChild() : nullptr; part; part = part->Next()) {
            const int type = ParticleTypeFromName(part->Name());
            const float ratio = static_cast<float>(std::atof(part->Value("0")));
            if (type >= 0 && ratio > 0.0f)
                gSurfaceRatios[surface][type] = ratio;
        }
    }
}

const CarParticleType& GetCarParticleType(int type)
{
    static const CarParticleType kNone;
    return type >= 0 && type < kCarParticleTypeCount ? gParticleTypes[type] : kNone;
}

float GetSurfaceParticleRatio(int surface, int type)
{
    if (surface < 0 || surface >= kSurfaceTypeCount || type < 0 || type >= kCarParticleTypeCount)
        return 0.0f;
    return gSurfaceRatios[surface][type];
}

void InitPresentationData()
{
    FreePresentationData();
    gCourseList = new CourseList();
    gDecalFactoryMap = new DecalFactoryMap();
    InitCarParticleTables();
}

void FreePresentationData()
{
    delete gCourseList;
    gCourseList = nullptr;
    delete gDecalFactoryMap;
    gDecalFactoryMap = nullptr;
}

CourseList* GetCourseList()
{
    return gCourseList;
}

DecalFactoryMap* GetDecalFactoryMap()
{
    return gDecalFactoryMap;
}
