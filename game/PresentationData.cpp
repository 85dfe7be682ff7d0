#include "game/PresentationData.h"

#include "car/looks/CarParticles.h"

namespace {

CourseList* gCourseList = nullptr;

}  // namespace

void InitCarParticleTables()
{
    LoadParticleSettings();
}

void InitPresentationData()
{
    FreePresentationData();
    gCourseList = new CourseList();
    SetDecalFactoryMap(new DecalFactoryMap());
    InitCarParticleTables();
}

void FreePresentationData()
{
    delete gCourseList;
    gCourseList = nullptr;
    delete GetDecalFactoryMap();
    SetDecalFactoryMap(nullptr);
}

CourseList* GetCourseList()
{
    return gCourseList;
}
