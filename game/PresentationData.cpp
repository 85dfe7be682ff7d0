#include "game/PresentationData.h"

#include "car/looks/CarParticles.h"

namespace {

CourseList* gCourseList = nullptr;
DecalFactoryMap* gDecalFactoryMap = nullptr;

template <class T>
CarDecal* CreateDecal()
{
    return new T();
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
    LoadParticleSettings();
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
