#pragma once
// DriverInput: what the car's controllers read from the player's input devices and send back to
// the steering wheel, seen from the car.
//
// The game's driving controls (game/DrivingControls.h) are the implementation: they set
// themselves as the driver input of the process, and the local controllers reach them through
// GetDriverInput. Before that, and in a program without them, GetDriverInput gives an input
// whose controls all rest (no button pressed, the axes at 0, the clutch pedal up) and which
// drives no wheel.
//
//   DriverInput& input = GetDriverInput();
//   input.UpdateAxes(stepMs * 0.001f, speed);
//   input.ReadDriverControls(controls);
//   if (input.ConsumeActionPress(kButtonHorn)) ...
//
// Main thread only.

struct CarControls;

// The racing buttons, by index into the controls' action table.
enum RacingButton {
    kButtonShiftUp = 0,
    kButtonShiftDown = 1,
    kButtonEbrake = 2,
    kButtonMenu = 3,
    kButtonReset = 4,
    kButtonTurbo = 5,
    kButtonPause = 6,
    kButtonThrust = 7,
    kButtonHorn = 8,
    kButtonReverse = 9,
    kButtonChat1 = 10,      // .. "chat8" 17
    kButtonIncar = 18,
    kButtonLight = 28,
    kButtonScreenShot = 29,
    kButtonCycleGhostCar = 31,
    kButtonGearR = 32,
    kButtonGear1 = 33,      // .. "gear7" 39
    kButtonLookRight = 42,
    kRacingButtonCount = 43,
};

class DriverInput {
public:
    virtual ~DriverInput() = default;

    // Evaluates the racing axes over a step of seconds; extra is not used.
    virtual void UpdateAxes(float seconds, float extra) = 0;
    // Every axis back to its value at rest.
    virtual void ResetAxes() = 0;
    // The driver's part of a control record: steering (rad), throttle, brake, the clutch limit
    // (1 - the pedal), the handbrake held, and the presses of shift up, shift down and reverse,
    // each taken. The rest of the record stays as it was.
    virtual void ReadDriverControls(CarControls& controls) = 0;
    virtual bool IsActionDown(int button) = 0;
    // True once for each press of the button.
    virtual bool ConsumeActionPress(int button) = 0;

    // Force feedback on the steering wheel; periods in milliseconds.
    virtual void SetSteeringForce(float value) = 0;
    virtual void SetSteeringSpring(float value) = 0;
    virtual void SetRoadVibration(float periodMs, float magnitude) = 0;
    virtual void SetEngineVibration(float periodMs, float magnitude) = 0;
};

// The process's driver input; null returns to the resting one. Not owned: it must outlive its
// use.
void SetDriverInput(DriverInput* input);
DriverInput& GetDriverInput();
