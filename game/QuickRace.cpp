#include "game/QuickRace.h"

#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/AiOpponents.h"
#include "game/OfflineSession.h"
#include "game/RaceRewards.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineAnswers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kStandInNameKey = "str_default_player_name";   // the player's name without a profile

bool SetupOfflineRace(int gameMode, bool opponents, int courseId = kQuickRaceCourse)
{
    GameSession* session = GetGameSession();
    if (!session) {
        LogError("QuickRace: no game session");
        return false;
    }
    RoomSlot seat;
    seat.state = kSlotTaken;
    seat.carId = session->GetSelectedCarId();
    seat.carItemId = session->GetSelectedCarItemId();
    if (seat.carId == 0) {
        std::vector<int> cars;
        IdCatalog::GetIds("car", cars);
        if (cars.empty()) {
            LogError("QuickRace: no car in the catalogue");
            return false;
        }
        // The catalogue's first car by id (its listing is by name, where a later car may sort
        // first): the sample car.
        seat.carId = std::uint32_t(*std::min_element(cars.begin(), cars.end()));
        seat.carItemId = 0;
    } else {
        for (const OwnedPart& part : session->GetOwnedParts())
            if (part.parentId == seat.carItemId && part.partState == 0 && part.partType < kPartTypeCount)
                seat.parts[part.partType] = part.partId;
    }
    seat.ownedCar = seat.carItemId != 0;
    // Without a profile (a developer's start in the debug scene) the player has no name: the
    // rank rows and name tags show the data's stand-in, never an empty row.
    const char16_t* name = session->GetPlayerName();
    if (!name || !name[0])
        name = HasStringTableEntry(kStandInNameKey) ? LookupString(kStandInNameKey) : u"Player";
    for (int i = 0; i + 1 < kPlayerNameSize && name[i]; ++i)
        seat.name[i] = name[i];
    if (!session->IsOffline())
        session->StartOfflineRace();
    session->Room().SetGameMode(std::uint32_t(gameMode));
    // Without a loaded profile (a developer's start in the debug scene) the AI players and the
    // reward tables come from the data and three opponents race.
    if (GetAiPlayerCount() == 0)
        LoadAiPlayers();
    if (GetRewardTables().courseBonus.empty())
        LoadRewardTables();
    if (opponents && session->Offline().GetAiCount() == 0)
        session->SetAiCount(kQuickRaceDefaultOpponents);
    // The room's course when it names one the data knows (the room's course button), the first
    // course otherwise.
    if (courseId != kQuickRaceCourse && !session->Room().GetCourseOfId(courseId)) {
        LogError("QuickRace: no such course, the first one is raced; course=%d", courseId);
        courseId = kQuickRaceCourse;
    }
    OfflineAnswers::TakeSeat(*session, 1, 0, seat);
    session->Room().SetCourse(courseId, 0, session->ComputeLapCount(courseId, 0, 0));
    if (opponents)
        SeatAiOpponents();
    LogInfo("QuickRace: mode=%d car=%u opponents=%u course=%d laps=%u", gameMode, seat.carId,
            opponents ? session->Offline().GetAiCount() : 0u, courseId, session->GetLapCount());
    return true;
}

}  // namespace

bool SetupQuickRace(int courseId)
{
    return SetupOfflineRace(kGameModeQuickRace, true, courseId);
}

bool SetupTimeAttack(int courseId)
{
    if (!SetupOfflineRace(kGameModeTimeAttack, false, courseId))
        return false;
    // The player's own best lap is the ghost.
    GetGameSession()->SetTestDriveStatus(1);
    return true;
}

bool SetupJumpContest()
{
    return SetupOfflineRace(kGameModeQuickRace, true, kJumpContestCourse);
}
