#pragma once
// The statistics of cars: what the garage screens show, the lists compare and the session keeps
// as the summary of the selected car. Two layers:
// - CarSpec: the statistics of one concrete car (a car model with a given set of parts), built
//   on demand by loading the car's data and building a simulation-only Car. A CarSpec of a car
//   id starts from its default parts; one of an owned item from the garage's setup of that car
//   (the session's MakeCarSetup); either may replace one part first, to preview a change.
// - CarStat: a small record per car, in two maps ordered by key: the car-stat map by car id
//   (filled in memory at start, or by GetCarStat on the first asking), and the owned-car-stat
//   map by owned-car item id, which the game session keeps in step with its owned cars.
//
//     CarSpec spec(itemId, true);                 // the owned car as it stands
//     ComputeOwnedCarStat(spec);
//     if (const CarStat* stat = FindOwnedCarStat(itemId)) ... stat->power ...
//     CarStat stat;
//     if (GetCarStat(carId, stat)) ... stat.carClass, stat.grade ...
//
// A CarSpec builds a simulation-only car: its parameters and the measure of its nodes (body and
// tyres). Without a render device the nodes are read for the measure alone and make nothing for
// GL, so tools and tests compute the same figures headless. Main thread only.

#include "car/PartCounts.h"

#include <cstdint>
#include <memory>
#include <vector>

class CarPhysicsData;

// Drive-type indexes of drivetrain: 0 "FF", 1 "FR", 2 "MR", 3 "4WD".
struct CarStat {
    int carClass = 6;   // 0..5; 6 none
    int grade = 0;      // the performance rating
    int carId = 0;
    std::uint32_t itemId = 0;   // the owned-car item id; 0 in the car-stat map
    float power = 0.0f;         // metric horsepower
    float mass = 0.0f;          // kg
    float rpm = 0.0f;           // the top of the torque curve
    int minGrade = 0;
    int maxGrade = 0;
    int engine = 0;             // default engine part id
    int baseInch = 0;           // default front wheel diameter
    bool locked = false;
    int drivetrain = 1;
    bool turbo = false;
    int manufacturer = 0;
    int displacement = 0;
    int nation = 0;
};

class CarSpec {
public:
    CarSpec() = default;
    // id: an owned-car item id when isItem, else a car id. A non-zero partType replaces the part
    // of that type by partId first. A car id of 0, or an item the garage does not hold, loads
    // nothing (Loaded() false).
    CarSpec(std::uint32_t id, bool isItem, int partType = 0, int partId = 0);
    // A car id with its installed part ids (one per part type) and decals ({part id, flag} per
    // location; null: none).
    static CarSpec FromSetup(int carId, const std::int32_t (&parts)[kPartTypeCount],
                             const std::uint32_t (*decals)[2] = nullptr, std::uint32_t itemId = 0);

    bool Loaded() const { return loaded; }

    int carClass = 6;
    int carId = 0;
    std::uint32_t itemId = 0;
    float power = 0.0f;       // PS
    float mass = 0.0f;        // kg
    float torque = 0.0f;      // N m
    float maxRpm = 0.0f;
    float topSpeed = 0.0f;    // km/h
    float accelTime = 0.0f;   // s, 0 to 100 km/h
    bool turbo = false;
    int manufacturer = 0;
    int displacement = 0;
    int nation = 0;
    int powerInt = 0;
    int massInt = 0;
    int maxRpmInt = 0;
    int torqueInt = 0;
    int displacementInt = 0;
    int widthMm = 0;
    int lengthMm = 0;
    int fourthDimMm = 0;   // the body's ground clearance as its bounds measure it
    int heightMm = 0;
    int wheelbaseMm = 0;
    int trackMm = 0;
    float speedGauge = 0.0f;
    float accelGauge = 0.0f;
    float gripGauge = 0.0f;
    int grade = 0;
    int minGrade = 0;     // bare cars only
    int maxGrade = 0;
    int engine = 0;
    int baseInch = 0;
    bool locked = false;
    int drivetrain = 1;

private:
    void Load(int carId, const std::int32_t (&parts)[kPartTypeCount], const std::uint32_t (*decals)[2], bool bare);

    bool loaded = false;
};

// A car's statistics as its CarSpec gives them.
CarStat MakeCarStat(const CarSpec& spec);
// False (logged once per car) when the car cannot be built.
bool GetCarStat(int carId, CarStat& stat);
// Puts a car's statistics in the cache (the garage's own, tests).
void SetCarStat(int carId, const CarStat& stat);
// Marks a car as having none (it cannot be built), so nothing tries again.
void SetNoCarStat(int carId);
// Forgets every car's statistics.
void ClearCarStats();
// The record of the car-stat map, or null (nothing is built).
const CarStat* FindCarStat(int carId);

// The garage's setup of an owned car (the game session's MakeCarSetup): its car id, part ids and
// decals; false when the garage holds no such car.
bool GetOwnedCarSetup(std::uint32_t itemId, int& carId, std::int32_t (&parts)[kPartTypeCount],
                      std::uint32_t (&decals)[kDecalSlotCount][2]);

// The owned-car-stat map.
const CarStat* FindOwnedCarStat(std::uint32_t itemId);
// Stores the record of an owned spec under its item id, replacing one; returns it.
const CarStat& ComputeOwnedCarStat(const CarSpec& spec);
void RemoveOwnedCarStat(std::uint32_t itemId);
void ClearOwnedCarStats();
// The record of an owned car from the garage's setup of it ({part id, flag} per decal location).
// Without a render device nothing is built and the car's old record goes.
void ComputeOwnedCarStat(std::uint32_t itemId, int carId, const std::int32_t (&parts)[kPartTypeCount],
                         const std::uint32_t (&decals)[kDecalSlotCount][2]);
// The statistics of an owned car (itemId not 0) once computed, else of the bare car; false when
// none is known. Without a render device only the statistics already held are read, quietly.
bool GetCarSummary(std::uint32_t itemId, int carId, CarStat& stat);
// The performance grade of any player's car from its setup (a part id per part type); false when
// the car cannot be rated. Without a render device the car's own statistics held stand for its
// tuning.
bool GetSetupRating(int carId, const std::int32_t (&parts)[kPartTypeCount], int& rating);

// The data of a car as the screens show it: an owned car (itemId not 0) with its installed parts
// and decals, else car carId with its default parts. Null (logged) when nothing can be loaded.
std::unique_ptr<CarPhysicsData> MakeShownCarData(std::uint32_t itemId, int carId);

// The figures of a CarSpec, apart so they can be checked on their own.
// The grade range of a bare car: 65 % and 107.5 % of its grade, truncated.
void ComputeGradeRange(int grade, int& minGrade, int& maxGrade);
// Torque in N m rounded to the nearest whole number (199.6 -> 200).
int RoundTorque(float torque);
// The grip gauge 0..100 from the grip rating: 0.1 and below 0, 0.8 and above 100.
float GripGauge(float gripRating);
// The engine part ids of the cars whose grade lies in carId's grade range (minGrade..maxGrade
// of its record), each once, appended to ids in the car-stat map's order; nothing for a car
// without a record.
void CollectCompatibleEngines(int carId, std::vector<int>& ids);
