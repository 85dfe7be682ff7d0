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

// What a kind of car particle looks like, from "particle.baseParticles.<kind>".
struct CarParticleType {
    std::string material;
    bool velocity = false;
    bool spread = false;
    float radiusInitial = 0.0f;
    float radiusRate = 0.0f;
    float colorInitialMin = 0.0f;
    float colorInitialMax = 0.0f;
    float colorRate = 0.0f;
    float alphaInitial = 0.0f;
    float alphaRate = 0.0f;
};

constexpr int kCarParticleTypeCount = 4;     // "pebble", "dust", "smoke", "grass"
constexpr int kSurfaceTypeCount = 10;        // "unknown" ... "sand"

// Reads the particle types and, per surface, the ratio each type is thrown up with.
void InitCarParticleTables();
const CarParticleType& GetCarParticleType(int type);
// The ratio of particle type on surface (0 when it throws none up).
float GetSurfaceParticleRatio(int surface, int type);

// Start-up: the course list, the decal factory map and the particle tables.
void InitPresentationData();
// Shut-down: frees the course list and the decal factory map.
void FreePresentationData();
CourseList* GetCourseList();
DecalFactoryMap* GetDecalFactoryMap();
