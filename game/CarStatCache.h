#pragma once
// The car-statistics cache: one CarStat per catalogued car (its default parts), kept in the
// car-stat map by car id (game/CarStats.h) for the lists, the part descriptions and the AI car choice, which read it and never
// build a car for that purpose.
//
// The logo scene rebuilds the file at every start from the car data (each car's CarSpec with its
// default parts) and loads it; a completed login loads it again:
//
//     BuildCarStatCache();                  // writes "<resources>/Data/carStatCache.g"
//     LoadCarStatCache();                   // the map from that file
//     if (const CarStat* stat = FindCarStat(carId)) ... stat->power ...
//
// The file is a plain .g tree: root "__none__", one child per car named by its ID catalog name,
// in catalog order, with the keys class, grade, power, mass, rpm, edt ("FF", "FR", "MR",
// "4WD"), minGrade, maxGrade, engine, baseInch, locked, turbo, manufacturer, displacement and
// nation. A car that cannot be built is logged and left out; no render device is needed (the
// cars' nodes are read for their measure alone). Main thread only.

#include "game/CarStats.h"

#include <string>

// The cache file under the resource manager's prefix ("Resource" without one), or the path set.
std::string CarStatCachePath();
// Another place for the file (tests, tools); null: the usual one.
void SetCarStatCachePath(const char* path);

// Computes every catalogued car's statistics and writes the file (path: CarStatCachePath() when
// null). False (logged) when the file cannot be written.
bool BuildCarStatCache(const char* path = nullptr);
// Empties the car-stat map (game/CarStats.h: FindCarStat reads it) and fills it from the file;
// false, logged "Can't find carStatCache.g", when it cannot be read (the map stays empty).
bool LoadCarStatCache(const char* path = nullptr);
