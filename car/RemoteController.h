#pragma once
// RemoteController: drives the car of a player racing on another client from the car states
// that client sends (25 a second, CarSnapshot, stamped with the sender's race time) and the
// input records the server relays between them.
//
// The car is shown a fixed delay (kRenderDelayMs, two send intervals and a half) behind the
// local race clock, so that there is nearly always a received state on either side of the time
// shown: the pose is interpolated between those two (cubic in position with the states'
// velocities, spherical in orientation); when the states run late it is extrapolated from the
// last one with its velocity and angular velocity, for at most kMaxExtrapolationMs, and then held
// there (that time counts as lost). A state that lies more than kJumpDistance off the path its
// predecessor predicts, or that says its car was reset onto the track, is a jump: the car snaps
// there when the time shown reaches it instead of gliding across.
//
// Each step the body is put on that pose with the state's velocities, so that it takes part in
// the collisions of the physics step. What a contact (or a pose that had to be held) moves it
// off the received path is blended back within kBlendMs; further than kMaxBlendDistance it snaps.
// Everything but the pose (wheels, engine, gear, pedals, lights, smoke, skid marks, wear) goes
// into the simulator through SetSnapshot, the pedals and steering of a newer input record over
// the state's, so the car looks, sounds and leaves marks as its driver's does.
//
// When no state has come for kStandInAfterMs, the computer (the stand-in AiController, set up by
// the race as its own drivers are) drives the car on from where it is, logged once; the first
// new state gives the car back to its driver.
//
//   auto remote = std::make_unique<RemoteController>(slot);
//   remote->SetCar(car);                          // a placed car
//   ... the network's states:  remote->OnNetworkState(snapshot, raceClockMs);
//   ... each frame: RunRaceFrame(...)             // Update/Step place the car
//
// Records are kept in fixed rings: nothing is allocated per record. Main thread only.

#include "car/CarController.h"
#include "car/CarControls.h"
#include "car/CarSnapshot.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>

class AiController;

// What placed the car in a step.
enum class RemotePlacement {
    Waiting,        // no state shown yet: the car stands where it is
    Interpolated,   // between two received states
    Extrapolated,   // beyond the last one, up to kMaxExtrapolationMs
    Lost,           // held at the end of the extrapolation
    Computer,       // the stand-in drives
};

// Why a received state was refused.
enum class RemoteRefusal {
    None,
    NotFinite,      // NaN or infinity in the pose or the velocities
    OutOfRange,     // a coordinate or a velocity no car reaches
    BadRotation,    // an orientation that is not a rotation
    FarStamp,       // stamped too far from the race clock, before or after
};

// What a controller did over a span of steps.
struct RemoteTally {
    std::int32_t steps = 0;
    std::int32_t interpolated = 0;
    std::int32_t extrapolated = 0;
    std::int32_t lost = 0;
    std::int32_t computer = 0;
    std::int32_t fromInput = 0;     // steps whose pedals and steering came from an input record
    std::int32_t states = 0;        // states taken
    std::int32_t inputs = 0;        // input records taken
    std::int32_t late = 0;          // states not newer than the newest, dropped
    std::int32_t refused = 0;
};

class RemoteController : public CarController {
public:
    static constexpr int kStateRing = 32;                   // states kept (1.3 s at 25 a second)
    static constexpr int kInputRing = 16;
    static constexpr std::int32_t kRenderDelayMs = 100;     // the time shown behind the race clock
    static constexpr std::int32_t kMaxExtrapolationMs = 500;
    static constexpr std::int32_t kBlendMs = 200;           // a correction is gone so soon
    static constexpr std::int32_t kStandInAfterMs = 3000;   // silence before the computer drives
    static constexpr std::int32_t kStampWindowMs = 10000;   // a stamp further off the clock is refused
    static constexpr std::int32_t kTallyPeriodMs = 1000;    // the statistics' window
    static constexpr std::int32_t kPathStepMs = 5;          // the race's step
    static constexpr float kJumpDistance = 5.0f;            // m off the predicted path: a jump
    static constexpr float kMaxBlendDistance = 30.0f;       // m; further off, the car snaps
    static constexpr float kDriftTolerance = 0.005f;        // m a step may leave the body off its pose
    static constexpr float kTurnTolerance = 0.01f;          // rad
    static constexpr float kMaxCoordinate = 100000.0f;      // m from the origin
    static constexpr float kMaxSpeed = 1000.0f;             // m/s
    static constexpr float kMaxTurnRate = 100.0f;           // rad/s

    // seat: the room seat the car races for (the log lines name it).
    explicit RemoteController(int seat);
    ~RemoteController() override;

    // --- What the network brings ----------------------------------------------------------------
    // A car state received at the local race clock nowMs. Refused (the car keeps its pose; one
    // log line for the race, the rest counted) when a value is not finite or out of range or the
    // stamp lies more than kStampWindowMs off the clock; dropped silently when it is not newer
    // than the newest state. True when it was taken.
    bool OnNetworkState(const CarSnapshot& state, std::int32_t nowMs) override;
    // Input records received at nowMs (stamped as states are); those not newer than the newest
    // kept are dropped.
    void OnNetworkInput(const CarControls* inputs, int count, std::int32_t nowMs) override;
    // The sender's race time plus offsetMs is the local race time of its stamps (the local race's
    // lag behind the clock it agreed with the server, negated).
    void SetNetworkClockOffset(std::int32_t offsetMs) override { clockOffsetMs = offsetMs; }

    // The computer that takes the seat when its driver goes silent (owned; may be null: the car is
    // then held). It is given the car and the control mode with this controller.
    void SetStandIn(std::unique_ptr<AiController> driver);
    AiController* GetStandIn() const { return standIn.get(); }
    bool IsStandInDriving() const { return standInDriving; }

    // --- The race step --------------------------------------------------------------------------
    void Update(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    int Step(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    bool CanStep(std::uint32_t) override { return true; }
    // The driver's path step by step (kPathStepMs apart), where the received states cover it and
    // up to the time shown: the race passes the car's gates on these points at the driver's race
    // times, whatever the drawn car waited for (a late state, a game that stood still). False when
    // no point is due; none while the computer stands in (its car is where it is).
    bool TakePathSample(std::int32_t& driverTimeMs, Vector3& position);
    // The driver puts the car back on the track itself; only the stand-in may here.
    void ResetAtTrackpoint(int index, SceneEnv* world) override;
    void OnCarChanged() override;
    void OnControlModeChanged() override;

    // --- Statistics (the last whole kTallyPeriodMs; the first period while it runs) ------------
    float GetInputRatio() const override;
    float GetPacketRatio() const override;
    float GetSimulatedRatio() const override;
    float GetInterpolatedRatio() const override;
    float GetExtrapolatedRatio() const override;
    float GetPacketRate() const override;
    float GetInputRate() const override;
    // Everything since the controller was made, up to the race's end for this car (its finish,
    // or the end of the race here: control mode kControlFinished), when the totals are logged.
    const RemoteTally& GetTotals() const { return totals; }
    RemotePlacement GetLastPlacement() const { return lastPlacement; }
    RemoteRefusal GetLastRefusal() const { return lastRefusal; }
    int GetSeat() const { return seat; }
    int GetStateCount() const { return stateCount; }
    // The pose the last step put the car on (before the body moved on), for tests.
    const Vector3& GetPlacedPosition() const { return placedPosition; }
    const Quaternion& GetPlacedOrientation() const { return placedOrientation; }

private:
    struct Record {
        CarSnapshot state;
        std::int32_t time = 0;      // local race ms of the stamp
        Vector3 frameVelocity;      // m/s of the body frame's origin (the state's is the centre of mass's)
        bool jump = false;          // the car jumped (or was reset) between the one before and this
    };
    // The state shown at a time: pose, velocities, and the record its other values come from.
    struct Sample {
        Vector3 position;
        Quaternion orientation;
        Vector3 velocity;           // of the centre of mass
        Vector3 frameVelocity;      // of the body frame's origin
        Vector3 angularVelocity;
        const Record* source = nullptr;
        const Record* next = nullptr;   // the later record when interpolated
        float share = 0.0f;             // how far towards next
        RemotePlacement kind = RemotePlacement::Waiting;
    };

    RemoteRefusal Check(const CarSnapshot& state) const;
    void Refuse(RemoteRefusal reason, const CarSnapshot& state);
    const Record& At(int i) const { return records[(first + i) % kStateRing]; }
    Vector3 FrameVelocity(const CarSnapshot& state) const;
    Sample SampleAt(std::int32_t time) const;
    void Extrapolate(const Record& from, std::int32_t ms, Sample& out) const;
    // The newest input record up to time that is not older than the shown state.
    const CarControls* InputFor(const Sample& sample, std::int32_t time) const;
    void Place(const Sample& sample, std::int32_t timeMs, int stepMs);
    void ShowState(const Sample& sample, const CarControls* input, int stepMs);
    void Count(RemotePlacement kind, bool fromInput, std::int32_t timeMs);
    void TakeBack(std::int32_t timeMs);

    int seat = 0;
    Record records[kStateRing];
    int first = 0;
    int stateCount = 0;
    CarControls inputs[kInputRing];
    std::int32_t inputTimes[kInputRing] = {};
    int inputFirst = 0;
    int inputCount = 0;
    std::int32_t clockOffsetMs = 0;
    std::int32_t lastArrivalMs = 0;       // local race ms of the newest state's arrival
    bool silenceStarted = false;          // lastArrivalMs holds the start of the silence
    std::int32_t snappedTime = -0x7FFFFFFF;   // the last jump record the car snapped to
    bool pathStarted = false;
    std::int32_t pathTime = 0;            // local race ms of the next path point to hand out
    std::int32_t pathLimit = 0;           // and the last one due (the time shown, within the states)

    std::unique_ptr<AiController> standIn;
    bool standInDriving = false;

    // The pose the last step put the body on, the path's pose then, and the correction: what
    // the body is off the path shrinks step by step to nothing at correctionEnd.
    bool placed = false;
    Vector3 placedPosition;
    Quaternion placedOrientation;
    Vector3 placedVelocity;               // m/s of the body frame's origin
    Vector3 placedAngularVelocity;
    Vector3 pathPosition;
    Quaternion pathOrientation;
    Vector3 pathVelocity;                 // m/s of the frame's origin along the path
    Vector3 pathAngularVelocity;
    bool correcting = false;
    std::int32_t correctionEnd = 0;
    Vector3 waitPosition;                 // where the car stands before the first state
    Quaternion waitOrientation;
    bool waitPoseTaken = false;

    // Statistics.
    RemoteTally window;
    RemoteTally shown;                    // the last whole window
    RemoteTally totals;
    std::int32_t windowStart = 0;
    bool windowStarted = false;
    bool hasShown = false;
    RemotePlacement lastPlacement = RemotePlacement::Waiting;
    RemoteRefusal lastRefusal = RemoteRefusal::None;
    bool refusalLogged = false;
    bool totalsClosed = false;

    void CloseTotals();
};
