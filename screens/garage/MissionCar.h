#pragma once
// The car and course of a licence mission as the licence centre shows them: the car recorded in
// the mission's replay ("carData" with "replayFile"), else "car" with its default parts and
// "course". Apart from the window because the car's data headers and the session's records do
// not mix in one file.
//
//     MissionCar car;
//     if (LoadMissionCar(*missionNode, displayCar, car)) ... car.driveType, car.course ...
//
// Main thread only.

#include <string>

class CarWidget;
class DataNode;

struct MissionCar {
    int carId = 0;
    std::string driveType;   // "FF", "FR", "MR", "4WD"
    std::string course;      // the course's ID catalog name; empty when the mission names none
};

// Loads the mission's car into widget (when given) and fills car; false (logged: "No
// 'replayFile' attribute; test=%s", "Failed to load license replay data; filename=%s", "No car
// description data; test=%s") without a car.
bool LoadMissionCar(const DataNode& mission, CarWidget* widget, MissionCar& car);
