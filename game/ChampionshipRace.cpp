#include "game/ChampionshipRace.h"

#include "car/PartTypes.h"
#include "core/Log.h"
#include "core/Text.h"
#include "game/AiOpponents.h"
#include "game/Championships.h"
#include "game/PartRules.h"
#include "game/ProfileTables.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineAnswers.h"
#include "net/RecordKinds.h"

#include <algorithm>

namespace {

constexpr int kPlayerLimit = 10;
constexpr std::uint32_t kGradeRangeMax = 1000000;

int RaceCount(const ChampionshipDef& def)
{
    return static_cast<int>(def.courses.size());
}

// Finish rewards of a medal: 3 gold at index 0, 1 bronze at index 2.
const std::vector<ChampionshipReward>* FinishRewardsOf(const ChampionshipDef& def, int medal)
{
    if (medal < 1 || medal > kChampionshipMedals)
        return nullptr;
    return &def.finishRewards[kChampionshipMedals - medal];
}

}  // namespace

int GetChampionshipMedalOf(int championship)
{
    const ChampionshipDef* def = GetChampionship(championship);
    return def ? GetProfileTables().GetChampionshipMedal(def->id, RaceCount(*def)) : 0;
}

int GetChampionshipRaceMedalOf(int championship, int raceIndex)
{
    const ChampionshipDef* def = GetChampionship(championship);
    return def ? GetProfileTables().GetChampionshipRaceMedal(def->id, raceIndex) : 0;
}

int ChampionshipRacePrize(const ChampionshipDef& def, int position, int storedMedal, int raceIndex, int previousMedal)
{
    if (position < 0 || position > 2 - storedMedal)
        return 0;
    if (def.series && raceIndex > 0 && previousMedal <= 0)
        return 0;
    const int prizes[3] = {def.prizeGold, def.prizeSilver, def.prizeBronze};
    return prizes[position];
}

int ChampionshipRaceMedal(const ChampionshipDef& def, int position, int raceIndex, int previousMedal)
{
    if (position < 0 || position > 2)
        return 0;
    if (def.series && raceIndex > 0 && previousMedal <= 0)
        return 0;
    return 3 - position;
}

bool StartChampionshipRace(int championship, int raceIndex)
{
    if (championship == -1 || raceIndex == -1)
        return false;
    GameSession* session = GetGameSession();
    const ChampionshipDef* def = GetChampionship(championship);
    if (!session || !def) {
        LogError("Championship: no race to start; championship=%d race=%d", championship, raceIndex);
        return false;
    }
    if (raceIndex < 0 || raceIndex >= RaceCount(*def)) {
        LogError("Championship: race index beyond the courses; championship=%d race=%d races=%d", championship,
                 raceIndex, RaceCount(*def));
        return false;
    }
    if (!session->IsOffline()) {
        LogError("Championship: races are driven offline only; championship=%d", championship);
        return false;
    }
    if (session->Room().IsInRoom())
        session->LeaveChannel();
    ChannelSettings settings;
    SafeWcscpy(settings.title, kRoomTitleSize, u"test drive");
    settings.gameMode = kGameModeQuickRace;
    settings.playerLimit = kPlayerLimit;
    settings.roomFlagA = 1;
    settings.roomFlagB = 1;
    settings.roomFlagC = 1;
    settings.roomFlagD = 0;
    settings.courseId = 1;
    settings.gradeMin = 0;
    settings.gradeMax = kGradeRangeMax;
    session->CreateChannel(settings);
    session->Room().SetGameMode(kGameModeQuickRace);
    session->SetAiCount(def->aiCount);
    session->SetChampionshipRace(championship, raceIndex);
    session->SetCourse(static_cast<std::uint32_t>(def->courses[static_cast<std::size_t>(raceIndex)]));
    session->SetRaceStage(def->laps);
    session->SetRoomFlagB(true);
    // Without a loaded profile (a developer's start) the AI players come from the data.
    if (GetAiPlayerCount() == 0)
        LoadAiPlayers();
    const RoomSlot player = session->GetRoomSlots()[0];
    for (int seat = 1; seat < kRoomSlotCount; ++seat)
        OfflineAnswers::LeaveSeat(*session, seat);
    const std::vector<RoomSlot> seats = ChooseChampionshipAiCar(player, def->aiCount, championship);
    for (std::size_t k = 0; k < seats.size(); ++k) {
        RoomSlot seat = seats[k];
        seat.state = kSlotTaken;
        OfflineAnswers::TakeSeat(*session, 1, static_cast<int>(k) + 1, seat);
    }
    LogInfo("Championship: race started; championship=%d race=%d course=%d opponents=%zu", championship, raceIndex,
            def->courses[static_cast<std::size_t>(raceIndex)], seats.size());
    session->InitiateCourseLoading();
    session->Listeners().Connection().OnSlot105();
    return true;
}

int CurrentChampionshipPrize(int position)
{
    const GameSession* session = GetGameSession();
    if (!session || !session->Progress().IsChampionshipActive())
        return 0;
    const int championship = session->Progress().GetChampionshipId();
    const int race = session->Progress().GetChampionshipRaceIndex();
    const ChampionshipDef* def = GetChampionship(championship);
    if (!def)
        return 0;
    return ChampionshipRacePrize(*def, position, GetChampionshipRaceMedalOf(championship, race), race,
                                 race > 0 ? GetChampionshipRaceMedalOf(championship, race - 1) : 0);
}

std::vector<RewardRecord> MakeChampionshipFinishRewards(const ChampionshipDef& def, int medal)
{
    std::vector<RewardRecord> rewards;
    const std::vector<ChampionshipReward>* list = FinishRewardsOf(def, medal);
    GameSession* session = GetGameSession();
    if (!list || !session)
        return rewards;
    std::uint32_t next = session->Garage().GetItemCounter();
    for (const ChampionshipReward& entry : *list) {
        if (static_cast<int>(rewards.size()) >= kMaxChampionshipFinishRewards) {
            LogError("Too many rewards (during championship rewards); champ Id=%d", def.id);
            break;
        }
        RewardRecord reward = entry.record;
        reward.reason = kChampionshipRewardReason;
        if (reward.kind == kRewardPart) {
            reward.payload[0] = static_cast<std::int32_t>(next++);
        } else if (reward.kind == kRewardCar) {
            reward.payload[1] = static_cast<std::int32_t>(next++);
            const int paint = GetRandomCarPart(reward.payload[0], kPartPaint, false);
            if (paint != 0) {
                if (static_cast<int>(rewards.size()) + 2 > kMaxChampionshipFinishRewards) {
                    LogError("Too many rewards (during championship rewards); champ Id=%d", def.id);
                    break;
                }
                rewards.push_back(reward);
                RewardRecord coat;
                coat.kind = kRewardPart;
                coat.reason = kChampionshipRewardReason;
                coat.payload[0] = static_cast<std::int32_t>(next++);
                coat.payload[1] = reward.payload[0];
                coat.payload[2] = kPartPaint;
                coat.payload[3] = paint;
                coat.payload[4] = reward.payload[1];   // fitted to the car won
                rewards.push_back(coat);
                continue;
            }
        }
        rewards.push_back(reward);
    }
    session->Garage().SetItemCounter(next);
    return rewards;
}

int SettleChampionshipRace(int position)
{
    GameSession* session = GetGameSession();
    if (!session || !session->Progress().IsChampionshipActive())
        return 0;
    const int championship = session->Progress().GetChampionshipId();
    const int race = session->Progress().GetChampionshipRaceIndex();
    const ChampionshipDef* def = GetChampionship(championship);
    if (!def)
        return 0;
    const int previous = race > 0 ? GetChampionshipRaceMedalOf(championship, race - 1) : 0;
    const int medal = ChampionshipRaceMedal(*def, position, race, previous);
    if (medal <= GetChampionshipRaceMedalOf(championship, race))
        return 0;
    const int before = GetChampionshipMedalOf(championship);
    if (!GetProfileTables().SetChampionshipRaceMedal(def->id, race, medal))
        return 0;
    const int after = GetChampionshipMedalOf(championship);
    LogInfo("Championship: medal; championship=%d race=%d medal=%d overall=%d", championship, race, medal, after);
    if (after != before && after > 0) {
        std::vector<RewardRecord> rewards = MakeChampionshipFinishRewards(*def, after);
        // Applied now; the garage shows them when it opens.
        if (!rewards.empty())
            OfflineAnswers::GiveRewards(*session, static_cast<int>(rewards.size()), rewards.data());
    }
    return medal;
}
