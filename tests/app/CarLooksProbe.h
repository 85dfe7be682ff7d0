#pragma once
// What a scene test asks of a car's looks without including the car's records beside the game
// session's (their names clash): the shadow under it, its skid marks' holder; and a replay
// file of one car with no states.

class Car;
class Node;

namespace car_probe {

bool HasPicture(const Car* car);
bool CastsShadow(const Car* car);
// Whether every skid mark strip of the car hangs under holder (false when it has none).
bool SkidMarksUnder(const Car* car, const Node* holder);
// A replay of one user (interval 250 ms) and no frames at path.
bool WriteReplayWithoutStates(const char* path);

}  // namespace car_probe
