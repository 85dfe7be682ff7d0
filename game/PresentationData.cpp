/*
 * Owns the course list and sets up the drift surface mask taken from it, with the decal factory
 * map beside them; freeing resets all three.
 */
#include "game/PresentationData.h"

#include "car/Car.h"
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
    // Freeing first lets a repeated start-up replace the earlier objects instead of leaking them.
    FreePresentationData();
    gCourseList = new CourseList();
    // Drifts score on the surfaces of the first course (none without it).
    const Course* first = gCourseList->GetFirstCourse();
    SetDriftSurfaceMask(first != nullptr, first ? first->GetDriftSurfaceMask() : 0u);
    SetDecalFactoryMap(new DecalFactoryMap());
    InitCarParticleTables();
}

void FreePresentationData()
{
    delete gCourseList;
    gCourseList = nullptr;
    SetDriftSurfaceMask(false, 0u);
    delete GetDecalFactoryMap();
    SetDecalFactoryMap(nullptr);
}

CourseList* GetCourseList()
{
    return gCourseList;
}
