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
