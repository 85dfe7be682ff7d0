/*
 * Decides the race room's questions without touching a window: starting, seat card places, licence
 * limits and the checks on a new room. CheckRoomCreation comes first and names the first refusal;
 * MakeRoomSettings repeats none of its checks and turns the inputs and the selected car's figures
 * into the request. It also rebuilds the session's course cycle, so it is more than a conversion.
 */
#include "screens/RoomRules.h"

#include "core/Log.h"
#include "game/AbuseFilter.h"
#include "game/session/GameSession.h"

#include <algorithm>
#include <cmath>

bool CanStartRace(const RoomStartState& room)
{
    if (room.offline)
        return true;
    if (!room.othersReady)
        return false;
    return room.players >= 2 || room.gameMode == kGameModeTimeAttack;
}

// Ties the card limit to the number of driver slots, so changing one alone stops the build.
static_assert(kMaxSeatCards == kDriverSlotCount);

bool SeatCardPlace(int playerLimit, int card, int& column, int& row)
{
    if (playerLimit < 2 || card < 0 || card >= playerLimit || card >= kMaxSeatCards)
        return false;
    // Even cards go right and odd ones left. In a room of 5, card 3 lands in column 0, row 1, and
    // card 4 in column 1, row 2.
    column = 1 - card % 2;
    row = card / 2;
    return true;
}

bool LicenceAdmits(const ChannelInfo& room, std::uint32_t licenseLevel)
{
    // An upper value of 0 also switches off the lower one. With 2 and 4, levels 2, 3 and 4 get in.
    if (room.roomValueH == 0)
        return true;
    return licenseLevel >= room.roomValueG && licenseLevel <= room.roomValueH;
}

int LicenseLimitCount(int licenseLevel)
{
    return std::clamp(licenseLevel + 1, 1, 5);
}

const char* CheckRoomCreation(const RoomCreation& input, const AbuseFilter& filter)
{
    if (input.privateRoom && input.password.empty())
        return "str_pwd_required";
    // Has to precede the blanks test, which an empty title would also match and so get the wrong
    // message.
    if (input.title.empty())
        return "str_channel_title_required";
    if (input.title.find_first_not_of(u' ') == std::u16string::npos)
        return "str_title_cannot_compose_only_spaces";
    // The filter works on a copy cut to the room title size, so the caller's title stays as typed.
    std::u16string copy = input.title.substr(0, kRoomTitleSize - 1);
    if (filter.MaskWords(copy))
        return "str_channel_abuse";
    return nullptr;
}

namespace {

template <std::size_t N>
void CopyWide(char16_t (&out)[N], const std::u16string& text, std::size_t most)
{
    // The smallest of the text length, the caller's limit and the room left for the terminator
    // wins, so the result always ends in 0.
    const std::size_t count = std::min({text.size(), most, N - 1});
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), out);
    out[count] = 0;
}

}  // namespace

bool MakeRoomSettings(GameSession& session, const RoomCreation& input, ChannelSettings& settings)
{
    settings = ChannelSettings();
    const std::uint32_t type = static_cast<std::uint32_t>(input.raceType);
    if (type != kGameModeRace && type != kGameModeTimeAttack) {
        LogError("NewChannelListWindow: no room of this race type is made here; raceType=%d", input.raceType);
        return false;
    }
    std::uint32_t gradeMin = 0, gradeMax = 0;
    session.Room().ComputeGradeRange(gradeMin, gradeMax, input.unlimited, session.Garage().GetSelectedCarRating());
    // The rebuild must come before the first course is asked for, or the course would come from
    // the earlier cycle.
    session.RebuildCourseCycle(!input.individual);
    const int course = session.GetFirstCycleCourse();
    CopyWide(settings.title, input.title, 32);
    settings.gameMode = type;
    settings.roomFlagA = input.exercise ? 1 : 0;
    settings.roomFlagB = 1;
    settings.roomFlagC = 1;
    settings.privateRoom = input.privateRoom ? 1 : 0;
    if (input.privateRoom)
        CopyWide(settings.password, input.password, 6);
    settings.courseId = course >= 0 ? static_cast<std::uint32_t>(course) : 0;
    settings.stage = 0;
    settings.gradeMin = gradeMin;
    settings.gradeMax = gradeMax;
    settings.wideRange = input.unlimited ? 1 : 0;
    // Fractions are dropped and negatives raised to 0 before the cast, since a negative float has
    // no defined unsigned value.
    settings.furtherValue1 = static_cast<std::uint32_t>(std::max(0.0f, std::trunc(session.Garage().GetSelectedCarMass())));
    settings.furtherValue2 = static_cast<std::uint32_t>(std::max(0.0f, std::trunc(session.Garage().GetSelectedCarPower())));
    settings.roomValueG = static_cast<std::uint32_t>(std::max(0, input.entranceLicense));
    // The count is at least 1, so this never writes the 0 that LicenceAdmits reads as no limit.
    settings.roomValueH = static_cast<std::uint32_t>(LicenseLimitCount(static_cast<int>(session.GetLicenseLevel())));
    settings.roomFlagD = input.booster ? 1 : 0;
    if (type == kGameModeRace) {
        // Team rooms take 2 teams and 12 seats whatever input.players says; individual rooms clamp
        // it, so 1 becomes 2 and 10 becomes 8.
        settings.teamCount = input.individual ? 0 : 2;
        settings.playerLimit = input.individual
                                   ? static_cast<std::uint32_t>(std::clamp(input.players, kMinRoomPlayers, kMaxRoomPlayers))
                                   : 12;
        settings.laps = static_cast<std::uint32_t>(std::max(
            0, session.ComputeLapCount(static_cast<int>(settings.courseId), static_cast<int>(session.Garage().GetSelectedCarClass()), 0)));
    } else {
        settings.teamCount = 0;
        settings.playerLimit = 1;
        settings.laps = 0;
    }
    return true;
}
