#pragma once
// The presentation data the client builds once the game session exists: the course list with
// its first course loaded, the map of car decal kinds and the car particle tables.
//
//     InitPresentationData();     // start-up
//     FreePresentationData();     // shut-down
//
// The courses are the ID catalog's items of type "course", whose names are the courses' paths
// in the data root ("course.harbourLoop"). Main thread only.

#include "course/Course.h"

#include <map>
#include <string>
#include <vector>

// The decals a car carries, made by kind: 1 the car number, 2 a sponsor's decal.
class CarDecal {
public:
    virtual ~CarDecal() = default;
    virtual int GetKind() const = 0;
};

class CarNumberDecal : public CarDecal {
public:
    int GetKind() const override { return 1; }
};

class CarSponsorDecal : public CarDecal {
public:
    int GetKind() const override { return 2; }
};

class DecalFactoryMap {
public:
    DecalFactoryMap();
    // A new decal of the kind; null for a kind without a creator.
    CarDecal* Create(int kind) const;

private:
    std::map<int, CarDecal* (*)()> creators;
};

// Reads the car particle tables (car/looks/CarParticles.h: the kinds' looks and, per surface, the
// ratio each kind is thrown up with); the wheels' particles read them from there.
void InitCarParticleTables();

// Start-up: the course list, the decal factory map and the particle tables.
void InitPresentationData();
// Shut-down: frees the course list and the decal factory map.
void FreePresentationData();
CourseList* GetCourseList();
DecalFactoryMap* GetDecalFactoryMap();
