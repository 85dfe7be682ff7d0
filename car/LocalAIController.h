#pragma once
// LocalAIController: an AI driver (AiController) for a car whose state this client sends to the
// other players: every 8 physics steps it uploads the car's snapshot (SendCarStateToPeers), with
// the reset and horn bytes 0 and the backfire byte set when the car backfired since the last
// upload. The driving controls' force feedback stays silent while it drives.
//
//   auto ai = std::make_unique<LocalAIController>();
//   ai->SetCar(car);                 // OnCarChanged: the first upload 8 steps on

#include "car/AiController.h"

#include <cstdint>

class LocalAIController : public AiController {
public:
    static constexpr int kUploadSteps = 8;
    static constexpr std::uint32_t kEventBackfire = 1u << 25;

    LocalAIController() = default;
    ~LocalAIController() override = default;

    int Step(std::uint32_t timeMs, int stepMs, SceneEnv* world) override;
    void OnCarChanged() override;

private:
    std::int32_t uploadCountdown = 0;
    std::uint32_t clearedWord = 0;
    std::uint32_t eventFlags = 0;
};
