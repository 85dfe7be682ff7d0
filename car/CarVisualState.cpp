#include "car/CarVisualState.h"

void CarVisualState::Reset()
{
    *this = CarVisualState{};
    orientation = Quaternion::Identity();
    gear = 1;
    fuel = 1.0f;
    lastContactNormal = Vector3{0.0f, 0.0f, 1.0f};
}
