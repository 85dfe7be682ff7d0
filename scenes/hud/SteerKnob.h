#pragma once
// The mouse-steering knob. While the steering axis is bound to the mouse ("steer.mouse" in the
// input configuration) the window "steerGaugeWin" is open and its knob "steerKnob" stands along
// the gauge "steerGauge" where the mouse holds the wheel, at the gauge's middle when straight;
// otherwise the window stays closed. The race and the licence tests show it the same way.
//
//   SteerKnob knob;
//   knob.Build(windows, GetInputConfig());
//   ... each frame: knob.Update(GetRacingAxisValue(kAxisSteer));

class DataNode;
class Widget;
class WindowManager;
class WindowWidget;

class SteerKnob {
public:
    // Finds the widgets and opens or closes the window. False, with the missing widget's line,
    // when the mouse steers and one of them is missing.
    bool Build(WindowManager& manager, const DataNode* inputConfig);
    // The knob at a steering value from -1 (full right) to 1 (full left); beyond is held there.
    void Update(float axis);
    bool IsMouseSteering() const { return mouseSteering; }

private:
    Widget* knob = nullptr;
    bool mouseSteering = false;
    float centre = 0.0f;       // the knob's rest: the gauge's middle, its half travel and half width
    float travel = 0.0f;
    float halfWidth = 0.0f;
};
