#pragma once
// The class (0..5, "L1".."F") and performance grade of every catalogued car, as the AI seating
// compares them. Until the garage keeps its own statistics, each car's are computed once, from
// its default parts, with Car::CreateForSimulation, and kept for the run.
//
//     CarStat stat;
//     if (GetCarStat(carId, stat)) ... stat.carClass, stat.grade ...
//
// Main thread only.

struct CarStat {
    int carClass = 6;   // 0..5; 6 none
    int grade = 0;      // the performance rating
    // The garage's statistics cache (game/CarStatCache.h) fills the rest.
    int carId = 0;
    int itemId = 0;            // owned-car item id; 0 for a bare car
    float power = 0.0f;        // metric horsepower
    float mass = 0.0f;         // kg
    float rpm = 0.0f;          // the last torque-curve point
    int minGrade = 0;          // bare cars: 65 % of the grade
    int maxGrade = 0;          // bare cars: 107.5 % of the grade
    int engine = 0;            // default engine part id
    int baseInch = 0;          // default front wheel diameter, inches
    bool locked = false;       // the car's node says "locked"
    int drivetrain = 1;        // 0 FF, 1 FR, 2 MR, 3 4WD
    bool turbo = false;        // turbocharged (not supercharged)
    int manufacturer = 0;      // ID catalog type "manufacturer"
    int displacement = 0;      // cc
    int nation = 0;            // ID catalog type "nation"
};

// False (logged once per car) when the car cannot be built; false (logged) without a render
// device, which building a car needs.
bool GetCarStat(int carId, CarStat& stat);
// Puts a car's statistics in the cache (the garage's own, tests).
void SetCarStat(int carId, const CarStat& stat);
// Marks a car as having none (it cannot be built), so nothing tries again.
void SetNoCarStat(int carId);
// Forgets every car's statistics.
void ClearCarStats();
