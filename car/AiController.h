#pragma once
// AiController: the controller of a car the computer drives. It follows reference lines taken
// from a race a person recorded on the course (ReferenceLine.h): each lap of the recording
// becomes an alternative line, the start of the recording up to lap 2 (with the pit lane) the
// base line, and one alternative line, picked at random, the main line that it drives.
//
//   auto ai = std::make_unique<AiController>();
//   ai->SetCar(car);                          // the car must have its simulator (PlaceAt)
//   ai->LoadReferenceLine("course/oval", env, course.IsJumpMode());
//   if (ai->IsActive()) ...                   // false when the replay could not be read
//
// The replay read is "<resource prefix>/<course folder>/ai01.qvr", or one of ai01 .. ai05 at
// random for a course with a jump mode. Main thread only.

#include "car/CarController.h"
#include "car/ReferenceLine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kAiAltLineSlots = 5;
constexpr int kAiLastExtractedLap = 100;  // extraction never goes past this lap

class AiController : public CarController {
public:
    AiController() = default;
    ~AiController() override = default;

    // Reads the course's reference replay, extracts and prepares the lines and picks the main
    // line. A replay that cannot be read switches the driving off; one without a usable lap
    // leaves the controller without lines.
    virtual void LoadReferenceLine(const char* courseFolder, SceneEnv* scene, bool jumpMode);
    // One lap into the next free alternative slot; false when the slots are full or the lap
    // gives no line.
    bool ExtractLine(const ReplayData& replay, int lap);
    void PrepareLine(ReferenceLine& line, SceneEnv* scene, bool jumpMode);
    // The main-line point nearest to the point 1 m ahead of the car.
    std::size_t FindNearestPoint() const;

    // Switches the driving on or off; stays off while there is no main line.
    void SetActive(bool value);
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
    const ReferenceLine& GetAltLine(int slot) const { return altLines[std::size_t(slot)]; }
    int GetAltLineCount() const { return altLineCount; }
    const ReferenceLine& GetBaseLine() const { return baseLine; }
    std::size_t GetPitLapIndex() const { return pitLapIndex; }
    // The lap the first alternative line was taken from in the last load (-1 before one).
    int GetFirstLap() const { return firstLap; }

protected:
    // The limits of the car for the speed profile (its parameters, grip factor and the skills).
    bool ComputeLimits(LineLimits& limits) const;

    bool active = true;
    float attemptLatG = 1.0f;
    float attemptLongG = 1.0f;
    float aggressive = 1.0f;
    ReferenceLine mainLine;
    std::array<ReferenceLine, kAiAltLineSlots> altLines;
    int altLineCount = 0;
    ReferenceLine baseLine;
    std::size_t pitLapIndex = 0;
    int firstLap = -1;
};
