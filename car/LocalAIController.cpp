/*
 * Lets the AI base class take its step first, then silences the steering wheel and, on every
 * eighth step, sends the simulator's snapshot to the peers. A backfire seen between uploads is
 * held in eventFlags until the next one, so it still reaches the peers. Without a simulator the
 * step ends after the base class's part.
 */
#include "car/LocalAIController.h"

#include "car/Car.h"
#include "car/CarSnapshot.h"
#include "car/CarStateSink.h"
#include "car/ClientSimulator.h"
#include "car/DriverInput.h"

void LocalAIController::OnCarChanged()
{
    uploadCountdown = kUploadSteps;
    clearedWord = 0;
}

int LocalAIController::Step(std::uint32_t timeMs, int stepMs, SceneEnv* world)
{
    AiController::Step(timeMs, stepMs, world);
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return 0;
    GetDriverInput().SetSteeringForce(0.0f);
    GetDriverInput().SetSteeringSpring(0.0f);
    GetDriverInput().SetRoadVibration(0.0f, 0.0f);
    GetDriverInput().SetEngineVibration(0.0f, 0.0f);
    if (simulator->GetPresentation().backfire)
        eventFlags |= kEventBackfire;
    // Counting down from 8 puts the first upload on the eighth step after a car change.
    if (--uploadCountdown < 1) {
        uploadCountdown = kUploadSteps;
        CarSnapshot snapshot{};
        simulator->GetSnapshot(snapshot);
        // These fields are written after GetSnapshot so that they replace whatever it filled in.
        snapshot.stamp = timeMs;
        snapshot.resetFlag = 0;
        snapshot.hornLatch = 0;
        snapshot.backfire = (eventFlags & kEventBackfire) ? 1 : 0;
        SendCarStateToPeers(snapshot);
        eventFlags = 0;
        clearedWord = 0;
    }
    return 0;
}
