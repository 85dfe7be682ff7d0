// The race scene's reward window: filled when the race ends, opened after a race's results
// (online and offline), updated once a frame while open; its continue button leaves for the garage.

#include "scenes/race/RacingScene.h"

#include "core/Log.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "scenes/race/RewardWindow.h"
#include "ui/WindowManager.h"

void RacingScene::FillRewards(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver,
                              int queenGroupCount, const ByteList* queenGroups)
{
    const RoomModel* room = GetRoomModel();
    if (!room || room->IsObserver())
        return;
    if (RewardWindow* window = rewardWindow)
        window->Show(count, results, levelUps, driver, queenGroupCount, queenGroups);
}

bool RacingScene::RewardsDue() const
{
    const RoomModel* room = GetRoomModel();
    const RewardWindow* window = rewardWindow;
    return room && !room->IsObserver() && window && window->HasOwnRecord() && !window->WasOpened();
}

bool RacingScene::OpenRewards()
{
    if (!RewardsDue())
        return false;
    RewardWindow* window = rewardWindow;
    window->SetOpened();
    CloseWindow("resultsWin");
    OpenWindow("rewardWin");
    const PrizeBreakdown& prize = window->GetOwnPrize();
    LogInfo("RacingScene: rewards shown; drift=%d repairs=%d total=%lld", prize.driftBonus, prize.repairCharge,
            static_cast<long long>(prize.total));
    return true;
}

void RacingScene::UpdateRewards(int frameMs)
{
    RewardWindow* window = rewardWindow;
    if (window && (windowManager->IsWindowOpen(window) || windowManager->IsPending(window)) && frameMs > 0)
        window->Update(static_cast<std::uint32_t>(frameMs));
}
