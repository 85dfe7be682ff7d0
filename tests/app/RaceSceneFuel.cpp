// The race scene tests' hand on a car's tank (apart from the session's headers, whose wire
// records share names with the car data's).

#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "game/RaceSim.h"

// Sets the fuel (0..1) of the slot's car in the race; false without that car.
bool SetRaceCarFuel(RaceSim& race, int slot, float fuel)
{
    Car* car = race.GetCar(slot);
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return false;
    CarWear wear = simulator->GetWear();
    wear.fuel = fuel;
    simulator->SetWear(wear);
    // The display reads the drawn state, which the frame's car update brings up to the simulator.
    race.UpdateCars(0);
    return true;
}
