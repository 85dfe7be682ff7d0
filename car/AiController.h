#pragma once
// AiController: the controller of a car the computer drives. It follows reference lines taken
// from a race a person recorded on the course (ReferenceLine.h): each lap of the recording
// becomes an alternative line, the start of the recording up to lap 2 (with the pit lane) the
// base line, and one alternative line, picked at random, the main line that it drives. The
// alternative and base lines are one set shared by every driver of the course (AiLineSet.h);
// each driver keeps only its main line, refitted to its own car.
//
//   auto ai = std::make_unique<AiController>();
//   ai->SetCar(car);                          // the car must have its simulator (PlaceAt)
//   ai->LoadReferenceLine("course/oval", env, course.IsJumpMode());
//   if (ai->IsActive()) ...                   // false when the replay could not be read
//
// The replay read is "<resource prefix>/<course folder>/ai01.qvr", or one of ai01 .. ai05 at
// random for a course with a jump mode. Main thread only.

#include "car/AiCourse.h"
#include "car/AiLineSet.h"
#include "car/AiSensing.h"
#include "car/CarController.h"
#include "car/CarForces.h"
#include "car/ReferenceLine.h"
#include "core/Quaternion.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DynamicRayHit;
struct RaycastHit;

// Where a benchmark collects the time two parts of the driver's step take (AiController::SetWorkTimes).
struct AiWorkTimes {
    double raySeconds = 0.0;    // the course and car casts of the probes and checks
    double forceSeconds = 0.0;  // the simulator's force computation inside Update
};

// Adds the seconds between its making and its end to *total; with a null total (no benchmark
// listening, the race's case) it reads no clock at all.
class AiWorkTimer {
public:
    explicit AiWorkTimer(double* total);
    ~AiWorkTimer();
    AiWorkTimer(const AiWorkTimer&) = delete;
    AiWorkTimer& operator=(const AiWorkTimer&) = delete;

private:
    double* total;
    std::int64_t startNs = 0;
};

constexpr std::int32_t kAiBehaviourRace = 2;   // bit 2: race along the main line
constexpr std::int32_t kAiBehaviourPit = 4;    // bit 4: a pit stop

class AiController : public CarController {
public:
    AiController() = default;
    ~AiController() override = default;

    // --- The race step --------------------------------------------------------------------------
    // The driver's step: traffic, probes, the driving step, the control-mode reactions, line
    // changes and the stuck check, then the simulator's forces onto the body.
    void Update(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    // The simulator's step with the forces of Update; the car's new state.
    int Step(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    bool CanStep(std::uint32_t) override { return true; }
    // Racing (mode 2) closes the clutch and starts the driver on the nearest line point.
    void OnControlModeChanged() override;

    // Takes the course's reference lines (read and prepared by the first driver that asks, shared
    // with the others, ShareAiLineSet) and picks the main line. A replay that cannot be read
    // switches the driving off; one without a usable lap leaves the controller without lines.
    virtual void LoadReferenceLine(const char* courseFolder, SceneEnv* scene, bool jumpMode);
    // The main-line point nearest to the point 1 m ahead of the car.
    std::size_t FindNearestPoint() const;

    // --- Pit stops (AiPit.cpp) ------------------------------------------------------------------
    // The course's pit boxes and lap list (not owned; null: the car never stops in the pit).
    void SetCourse(const AiCourse* value) { course = value; }
    const AiCourse* GetCourse() const { return course; }
    // Racing in mode 2: heads for the pit when the fuel lasts less than 1.1 laps (now and then
    // below 4), a tyre is worn out (now and then when it is weak). The base line, with the pit
    // lane, becomes the main line.
    void CheckPitStop();
    // The pit stop's step by the control mode: the base line up to 50 m before the box, the
    // drive into the box, held there, out along the base line and back onto alternative line 0
    // near its end.
    void DrivePit(std::uint32_t timeMs, float dt);
    // Laps the fuel lasts at the top of the rev range (laps of the course's first lap length); the
    // largest float without a car, a lap list or any fuel use.
    float FuelLaps() const;
    bool IsPitStopping() const { return behaviour == kAiBehaviourPit; }
    bool HasPitArrived() const { return pitArrived != 0; }
    int GetBehaviour() const { return behaviour; }

    // Switches the driving on or off; stays off while there is no main line. Switching on finds
    // the nearest line point and holds the car's present offset from the line for 8 s.
    void SetActive(bool value);
    // Finds the nearest line point again and holds the present offset for 3 s.
    void Resnap();
    // Asks for an offset shift metres beside the present one (positive to the right; 0 moves
    // nothing), held for hold seconds, followed the faster the larger weight is.
    void RequestOffset(float shift, float hold, float weight);
    // The main line becomes alternative line k when its nearest point lies within sqrt(10) m.
    void SwitchLine(int k);
    // --- The driving step ---
    void AssessCarAhead(std::uint32_t timeMs);
    void DriveStep(std::uint32_t timeMs, float dt);
    bool IsActive() const { return active; }

    // The path of the replay LoadReferenceLine reads (pick is 1..5, used in jump mode).
    static std::string ReferenceReplayPath(const char* courseFolder, bool jumpMode, int pick);

    void SetSkills(float latG, float longG, float aggression)
    {
        attemptLatG = latG;
        attemptLongG = longG;
        aggressive = aggression;
    }
    float GetAttemptLatG() const { return attemptLatG; }
    float GetAttemptLongG() const { return attemptLongG; }
    float GetAggressive() const { return aggressive; }

    const ReferenceLine& GetMainLine() const { return mainLine; }
    // The shared lines (their speeds are those of the car the set was prepared with).
    const ReferenceLine& GetAltLine(int slot) const;
    int GetAltLineCount() const { return lines ? lines->altLineCount : 0; }
    const ReferenceLine& GetBaseLine() const;
    std::size_t GetPitLapIndex() const { return lines ? lines->pitLapIndex : 0; }
    // The lap the first alternative line was taken from in the last load (-1 before one).
    int GetFirstLap() const { return lines ? lines->firstLap : -1; }
    // The set of lines the driver takes its main line from (null before a load).
    const std::shared_ptr<const AiLineSet>& GetLineSet() const { return lines; }

    float GetTargetOffset() const { return targetOffset; }
    float GetCommandedOffset() const { return commandedOffset; }
    float GetLateralOffset() const { return lateralOffset; }
    float GetOffsetHold() const { return offsetHold; }
    float GetOffsetWeight() const { return offsetWeight; }
    bool GetOffsetFlag() const { return offsetFlag != 0; }
    bool IsReversing() const { return reversing != 0; }
    float GetAiClock() const { return aiClock; }
    void SetCarNumber(int value) { carNumber = value; }
    int GetCarNumber() const { return carNumber; }
    const CarForces& GetForces() const { return forces; }

    // --- Sensing (valid until the next ClearSensing) ---------------------------------------------
    void ClearSensing();
    void ProbeFront(std::uint32_t timeMs);
    void ProbeSides(std::uint32_t timeMs);
    void ProbeCarsAhead(std::uint32_t timeMs);
    void ProbeLineSides(std::uint32_t timeMs);
    void ProbeFans(std::uint32_t timeMs);
    void ProbeLineEdges(std::uint32_t timeMs);
    // The cars of otherCars within 10 m: alongside flags, side gaps, the nearest car ahead.
    void AssessTraffic();

    const NearSensing& GetNearSensing() const { return nearSense; }
    const FanSensing& GetFanSensing() const { return fanSense; }
    const TrafficSummary& GetTraffic() const { return traffic; }
    // Ray casts made since the controller was made (static and car casts alike).
    std::uint64_t GetRayCount() const { return rayCount; }
    // Times the casts and the force computation into times (not owned) from now on; null stops.
    void SetWorkTimes(AiWorkTimes* times) { workTimes = times; }

    // The world the probes cast into (every Update stores the step's).
    void SetWorld(SceneEnv* value) { world = value; }
    // The other cars of the race (not owned); the own car may be among them.
    std::vector<Car*>& OtherCars() { return otherCars; }
    // The main-line point the driver aims for.
    std::size_t GetCurrentIndex() const { return currentIndex; }
    void SetCurrentIndex(std::size_t value) { currentIndex = value; }
    void SetMainLine(const ReferenceLine& line) { mainLine = line; }
    // A line prepared for the race as a whole (the gate centres): its speeds come from whichever
    // car it was prepared with, so the driver takes it with the speed profile refitted to its own
    // car, grip and skills. Without a car the line is taken as it is.
    void TakeSharedLine(const ReferenceLine& line);

protected:
    // The car's body frame: position, orientation, linear velocity; false without an actor.
    bool BodyFrame(Vector3& position, Quaternion& orientation, Vector3& velocity) const;
    // A course cast then a car cast from origin along direction into record k of group g of
    // the near block, the group's summaries following; frontFilter applies the front probe's
    // rule for walls parallel to the ray.
    void CastInto(int g, int k, const Vector3& origin, const Vector3& direction, float staticLength, float carLength,
                  bool frontFilter);
    bool CastStatic(const Vector3& origin, const Vector3& direction, float length, RaycastHit* hit);
    bool CastCar(const Vector3& origin, const Vector3& direction, float length, DynamicRayHit* hit);
    // The unit direction of the main line at currentIndex; false past its end.
    bool LineDirection(Vector3& direction) const;

    // The limits of the car for the speed profile (its parameters, grip factor and the skills).
    bool ComputeLimits(LineLimits& limits) const;
    // The main line becomes a copy of line with the speeds refitted to this driver's car (env:
    // where the speeds are drawn while debug drawing is on; may be null).
    void DriveAlong(const ReferenceLine& line, SceneEnv* env);

    bool active = true;
    float attemptLatG = 1.0f;
    float attemptLongG = 1.0f;
    float aggressive = 1.0f;
    ReferenceLine mainLine;                  // this driver's own copy, with its car's speeds
    std::shared_ptr<const AiLineSet> lines;  // the course's alternative and base lines, shared

    // The probe 1 m ahead of the car's drawn pose, and the car's offset from point p of the
    // main line measured from there (positive to the right).
    Vector3 Probe() const;
    float MeasureOffset(const ReferencePoint& p, const Vector3& from) const;
    // The stuck check measures from the car's present position from now on.
    void StartStuckCheck();
    // The front reading taken from the car's nose instead of the front probe's origin.
    float FrontFromNose(float front) const;
    // The driving step's steering and pedals after the target search, as its decisions
    // (AiDriving.cpp) over the DriveFrame they share.
    void SteerAndPedals(std::uint32_t timeMs, float dt, std::size_t nearIndex, const Vector3& aheadPoint,
                        const Vector3& searchPoint, const Vector3& offsetPosition);
    // The driving step's offset and target search before them (AiDriving.cpp).
    void FollowTargetOffset(std::uint32_t timeMs, float rate, float rightRoom, float leftRoom);
    void ReturnToLine();
    void KeepOffRoadEdges(std::uint32_t timeMs);
    void MakeRoomAlongside();
    std::size_t SearchTarget(const Vector3& position, const Vector3& searchPoint, float speed, const Vector3& axis,
                             bool moving, float headingWeight, std::size_t& nearIndex) const;
    struct DriveFrame;
    std::size_t ChooseSteerIndex(std::size_t target) const;
    bool WallBeforeSteerPoint(std::uint32_t timeMs, const DriveFrame& frame);
    void MeasureLateralOffset(std::size_t nearIndex, const Vector3& position);
    void DrawReadings(const DriveFrame& frame) const;
    bool TurnAround(const DriveFrame& frame);
    float AimIntoCorner(const DriveFrame& frame, const Vector3& aheadPoint, const Vector3& searchPoint, float steer,
                        Vector3& aim) const;
    float KeepTurning(const DriveFrame& frame, const Vector3& aheadPoint, float steer) const;
    bool PullOutFromBehind(std::uint32_t timeMs, float dt, const DriveFrame& frame);
    float CorrectSteering(const DriveFrame& frame, float steer, const Vector3& aim) const;
    float SteeringOutput(const DriveFrame& frame, float steer, bool pullOut) const;
    void Pedals(const DriveFrame& frame, std::size_t nearIndex, float steer);
    bool BackAway(const DriveFrame& frame);

    float launchThreshold = 1000.0f;
    float aiClock = 0.0f;
    int carNumber = 1;
    float targetOffset = 0.0f;
    float offsetHold = 0.0f;
    float offsetWeight = 1.0f;
    float commandedOffset = 0.0f;
    float lateralOffset = 0.0f;
    std::uint8_t offsetFlag = 0;
    float blockedTimer = 0.0f;
    std::int32_t stuckTimer = 0;
    Vector3 stuckCheckPosition;
    // The check position is taken when the driver starts (or at its first stuck check step), so
    // a car stuck from the start is put back after one interval, not two.
    bool stuckCheckSet = false;
    std::int32_t behaviour = 2;
    std::size_t searchStart = 0;
    std::size_t searchEnd = 999999;
    std::uint8_t reversing = 0;
    std::uint8_t forwardFree = 0;
    std::uint8_t leftTurnBlocked = 0;
    std::uint8_t rightTurnBlocked = 0;
    std::uint32_t lineFlags = 0;
    CarForces forces{};
    const AiCourse* course = nullptr;
    std::uint8_t pitArrived = 0;

    SceneEnv* world = nullptr;
    std::vector<Car*> otherCars;
    std::size_t currentIndex = 0;
    NearSensing nearSense;
    FanSensing fanSense;
    TrafficSummary traffic;
    std::uint64_t rayCount = 0;
    AiWorkTimes* workTimes = nullptr;
};
