#pragma once
// What a scene test asks of a car's looks without including the car's records beside the game
// session's (their names clash): the shadow under it, its skid marks' holder.

class Car;
class Node;

namespace car_probe {

bool HasPicture(const Car* car);
bool CastsShadow(const Car* car);
// Whether every skid mark strip of the car hangs under holder (false when it has none).
bool SkidMarksUnder(const Car* car, const Node* holder);

}  // namespace car_probe
