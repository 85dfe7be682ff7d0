#pragma once
// LocalController: drives the car of the player at this client from the driving controls.
//
// Every fourth physics step it reads the driver input (car/DriverInput.h) into a control record
// and queues it four times, one per step, in a ring of eight; each step it applies the next
// record to the simulator after a round trip through the network's input codec (so the local
// car drives on exactly what a peer would receive), pushes the body with the simulator's forces,
// steps the simulator, feeds the steering wheel's force feedback and, every 8 steps, sends the
// car's state to the other players (SendCarStateToPeers). The control mode limits the driver:
// 0 nothing is read or simulated, 1 the car is held still, 3 and 5 limit the speed to about
// 100 km/h, 4 holds it with the brakes, 6 with the handbrake; only mode 2 lets a reset through.
//
//   LocalController controller;                 // a race's: resets allowed, no camera
//   controller.SetCar(car);                     // a placed car
//   controller.SetControlMode(kControlRacing);
//   controller.SetTrack(&routes);
//   ... RunRaceFrame(*env, &controllers[0], count, frameMs, &hooks);
//
// Main thread only.

#include "car/CarController.h"
#include "car/CarControls.h"
#include "car/CarForces.h"

#include <cstdint>
#include <memory>

class PacketBuffer;
struct CarVisualState;

// A camera a licence or driving scene lets the controller snap back onto the car after a reset.
class CarFollowCamera {
public:
    virtual ~CarFollowCamera() = default;
    virtual void RequestSnap() = 0;
};

class LocalController : public CarController {
public:
    static constexpr int kRingSize = 8;
    static constexpr int kSampleSteps = 4;     // controls are read every this many steps
    static constexpr int kUploadSteps = 8;     // the state is sent every this many steps
    static constexpr std::uint32_t kInputBufferSize = 128;

    // Races allow resets; licence tests and driving scenes do not, and give their camera.
    explicit LocalController(bool resetAllowed = true, CarFollowCamera* camera = nullptr);
    ~LocalController() override;

    void Update(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    int Step(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    bool CanStep(std::uint32_t clockMs) override;
    void ResetAtTrackpoint(int index, SceneEnv* world) override;
    void OnCarChanged() override;
    void OnControlModeChanged() override;

    // The steering device's forces from a state: aligning torque (fading in over the first
    // 3 m/s), friction, road and engine vibration.
    static void FeedSteeringForces(const CarVisualState& state);

    const CarForces& GetForces() const { return forces; }
    // The record the last Update applied.
    const CarControls& GetAppliedControls() const { return applied; }
    bool IsResetAllowed() const { return resetAllowed; }

private:
    // A new record from the racing input, changed by the control mode. This is the one place
    // the player's controls are read: the simulator takes records only (ApplyControls), the same
    // for the player, the licence autopilot (a DriverInput of its own) and a peer's input.
    CarControls ReadControls(std::uint32_t timeMs);

    CarForces forces{};
    CarFollowCamera* camera = nullptr;          // not owned
    CarControls inputRing[kRingSize];
    int ringRead = 0;
    int ringWrite = 0;
    int sampleCountdown = 0;
    int uploadCountdown = kUploadSteps;
    std::unique_ptr<PacketBuffer> inputBuffer;  // the codec's round trip
    bool hornLatch = false;                     // since the last upload
    bool resetLatch = false;
    bool resetAllowed = true;
    bool savedAutoReverse = false;
    bool backfireLatch = false;
    std::int32_t savedTractionMode = 0;         // kept during mode 3
    CarControls applied;
};
