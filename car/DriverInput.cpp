/*
 * Keeps the process-wide pointer to the driver input and checks it on each GetDriverInput call, so
 * callers get a usable object, the resting one, before an input is set and again after it is set
 * to null.
 */
#include "car/DriverInput.h"

#include "car/CarControls.h"

namespace {

// Every control at rest: what the driving controls give without a binding.
class RestingDriverInput final : public DriverInput {
public:
    void UpdateAxes(float, float) override {}
    void ResetAxes() override {}
    void ReadDriverControls(CarControls& controls) override
    {
        controls.steer = 0.0f;
        controls.accel = 0.0f;
        controls.brake = 0.0f;
        // The clutch value is a limit, 1 minus the pedal, so a released pedal gives 1 while the
        // other controls rest at 0.
        controls.clutch = 1.0f;
        controls.ebrake = 0;
        controls.shiftUp = 0;
        controls.shiftDown = 0;
        controls.reverse = 0;
    }
    bool IsActionDown(int) override { return false; }
    bool ConsumeActionPress(int) override { return false; }
    void SetSteeringForce(float) override {}
    void SetSteeringSpring(float) override {}
    void SetRoadVibration(float, float) override {}
    void SetEngineVibration(float, float) override {}
};

RestingDriverInput gResting;
DriverInput* gInput = nullptr;

}  // namespace

void SetDriverInput(DriverInput* input) { gInput = input; }

DriverInput& GetDriverInput() { return gInput ? *gInput : gResting; }
