#pragma once
// The names the car data uses for drive layouts and surface particle kinds.
//
// In the data a car's drive train is "FWD", "RWD" or "AWD" and its engine location "F", "M" or
// "R" (any letter case); screens show the layout as "FF", "FR", "MR" or "4WD". Unknown names
// read as the usual front-engined, rear-driven car.
//
//   data.driveType = DriveTrainFromName(car->GetString("body.driveType", ""));
//   const char* shown = DriveTypeName(DriveTypeIndexOf(data));   // "FR"

struct CarDataSet;

// 0 front-wheel, 1 rear-wheel, 2 all-wheel drive; anything else 1.
int DriveTrainFromName(const char* name);
// 0 front, 1 middle, 2 rear; anything else 0.
int EngineLocationFromName(const char* name);
// Whether the data names a drive train ("FWD", "RWD", "AWD") or an engine location ("F", "M",
// "R") the readers above know (any letter case).
bool IsDriveTrainName(const char* name);
bool IsEngineLocationName(const char* name);
// 0 FF, 1 FR, 2 MR (rear-wheel drive with the engine not at the front), 3 4WD; an unknown drive
// type logs "unknown driveType=%d" and gives 1.
int DriveTypeIndexOf(const CarDataSet& data);
// "FF", "FR", "MR", "4WD"; any other index "FR".
const char* DriveTypeName(int index);
// The inverse of DriveTypeName (any letter case); anything else 1.
int DriveTypeFromName(const char* name);

