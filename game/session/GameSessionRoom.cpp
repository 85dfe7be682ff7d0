// GameSession: the lobby, the race room's membership and seats, its settings, its owner and the
// course cycle. The state is RoomModel's; this turns requests into messages (or, offline, into
// their answers) and tells the listeners.

#include "game/session/GameSession.h"
#include "game/session/SessionLinks.h"

#include "core/Log.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "net/Network.h"
#include "car/PartCatalogue.h"
#include "game/CarStats.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <cstring>

namespace {

constexpr int kLineSize = 256;
// The server keeps a room password of 5 characters.
constexpr std::size_t kMaxPasswordLength = kRoomPasswordSize - 1;

// A null pointer counts as an empty string, so a missing password, name or title can be measured
// without a check by the caller.
std::size_t WideLength(const char16_t* text)
{
    std::size_t n = 0;
    while (text && text[n] != 0)
        ++n;
    return n;
}

// An exact comparison by code unit, with no case folding. Null and empty count as equal, and the n
// == 0 test keeps memcmp from being given a null pointer.
bool SameWide(const char16_t* a, const char16_t* b)
{
    const std::size_t n = WideLength(a);
    return n == WideLength(b) && (n == 0 || std::memcmp(a, b, n * sizeof(char16_t)) == 0);
}

// The fraction is dropped toward zero, so 1234.9 gives 1234. NaN and infinity become 0, because
// converting them to an integer is undefined.
std::int32_t TruncatedRoomValue(float value)
{
    return std::isfinite(value) ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

// The key names a format string in the tables. A null name is printed as an empty string, which
// suits lines that have no %s to fill.
void GameSession::AddSystemLine(int kind, const char* key, const char16_t* name)
{
    char16_t text[kLineSize];
    // The tables write these lines with a plain %s, not a numbered item.
    SafeSwprintf(text, kLineSize, LookupString(key), name ? name : u"");
    // Into the chat history like every other line, so a chat panel opened later shows it.
    community.AddChatMessage(kind, GetSystemSenderName(), text);
}

bool GameSession::IsOwnName(const char16_t* name) const
{
    return SameWide(name, garage.GetPlayerName());
}

// The lobby ------------------------------------------------------------------------------------------

void GameSession::SetLocation(std::uint32_t location)
{
    // Staying in the same location does nothing, so the join line is not repeated in the chat.
    if (location == room.GetLocation())
        return;
    AddSystemLine(kSystemLineKind, "str_join_lobby_msg", LookupString(LocationStringKey(location)));
    room.EnterLocation(location);
}

void GameSession::RequestChannelList(std::uint8_t gameMode, std::uint16_t page)
{
    offline.Room().RequestChannelList(gameMode, page);
}

void GameSession::RequestLobbyPlayers(std::uint16_t location)
{
    offline.Room().RequestLobbyPlayers(*this, location);
}

void GameSession::OnChannelList(std::uint32_t gameMode, std::uint32_t page, std::uint32_t pageCount, int count,
                                const ChannelInfo* entries)
{
    // An answer for a game mode other than the current one is dropped whole, so the stored list
    // and the listeners never mix modes.
    if (gameMode != room.GetGameMode())
        return;
    // The list and its page numbers are stored before the listeners hear of them, so a scene that
    // reads the model during the callback finds the new page.
    room.SetChannelList(count, entries);
    room.SetChannelPages(page, pageCount);
    listeners.Room().OnRecv1005(gameMode, page, pageCount, count, entries);
}

void GameSession::OnLobbyPlayers(std::uint32_t location, int count, const LobbyUser* users)
{
    // An answer for a lobby already left is ignored. An accepted list is not stored here; it only
    // passes through to the listeners.
    if (location != room.GetLocation()) {
        LogInfo("lobby id[%d] is different with current id", static_cast<int>(location));
        return;
    }
    listeners.Room().OnEnterLobby(count, users);
}

void GameSession::JoinChannel(std::uint32_t id, const char16_t* password, std::uint8_t value)
{
    // Only a room the model can find may be joined this way. JoinChannelDirect skips this lookup
    // and is the path for an id that is not in the list.
    if (!room.FindChannel(id)) {
        LogError("cannot join channel; unknown channel id=%d", static_cast<int>(id));
        return;
    }
    JoinChannelDirect(id, password, value);
}

void GameSession::JoinChannelDirect(std::uint32_t id, const char16_t* password, std::uint8_t value)
{
    // A password that is too long is refused, not cut. A null one has length 0 and passes, which
    // is how a room without a password is joined.
    if (WideLength(password) > kMaxPasswordLength) {
        LogError("cannot join channel; the password is longer than %d characters; id=%d",
                 static_cast<int>(kMaxPasswordLength), static_cast<int>(id));
        return;
    }
    SendJoinChannel(id, password, value, CarSummary());
}

void GameSession::RequestAutoJoinA()
{
    ValuePair pair;
    pair.first = 6;
    pair.second = garage.GetLicenseLevel();
    SendAutoJoinA(pair);
}

// Sends the same pair as RequestAutoJoinA; only the sending call differs.
void GameSession::RequestAutoJoinB()
{
    ValuePair pair;
    pair.first = 6;
    pair.second = garage.GetLicenseLevel();
    SendAutoJoinB(pair);
}

// The room -------------------------------------------------------------------------------------------

RoomSlot GameSession::MakeChSlot(int gridOrder) const
{
    // Builds the player's own seat record from the garage: name, car, parts, driver, driving aids
    // and the two rates worked out from his race totals.
    RoomSlot slot;
    const std::uint32_t carId = garage.GetSelectedCarId();
    // Without a car the record goes back as it was default-built. The taken state is set only
    // after this check, so such a seat is not marked as taken here.
    if (carId == 0) {
        LogError("Unable to make ChSlot; there is no current car");
        return slot;
    }
    slot.state = kSlotTaken;
    SafeWcscpy(slot.name, kPlayerNameSize, garage.GetPlayerName());
    slot.ready = 1;
    slot.gridOrder = gridOrder;
    const std::uint32_t itemId = garage.GetSelectedCarItemId();
    OwnedCarSetup setup;
    // An item id stands for an owned car, whose fitted parts and decals are copied. With no item,
    // or if its setup cannot be made, the seat gets the default parts of the car id and keeps
    // ownedCar and the decals as they were built.
    if (itemId != 0 && garage.MakeCarSetup(true, itemId, setup)) {
        slot.ownedCar = 1;
        std::copy(std::begin(setup.parts), std::end(setup.parts), std::begin(slot.parts));
        std::copy(std::begin(setup.decals), std::end(setup.decals), std::begin(slot.decals));
    } else {
        // GetDefaultParts fills signed ids while the seat holds unsigned ones, hence the array in
        // between.
        std::int32_t parts[kPartTypeCount] = {};
        GetDefaultParts(static_cast<int>(carId), parts);
        for (int n = 0; n < kPartTypeCount; ++n)
            slot.parts[n] = static_cast<std::uint32_t>(parts[n]);
    }
    slot.carId = carId;
    slot.carItemId = itemId;
    const int driverId = garage.GetInstalledDriverId();
    // Zero stands for no driver, so a negative id must not reach the unsigned field, where it
    // would turn into a huge number.
    slot.driverId = driverId > 0 ? static_cast<std::uint32_t>(driverId) : 0;
    const PlayerInfoStat& stats = garage.GetPlayerStats();
    // Widened to 64 bits before adding, so that the sum of the two totals cannot overflow.
    const std::int64_t races = static_cast<std::int64_t>(stats.totalRacesT) + stats.totalRacesI;
    if (races > 0) {
        // The share of races not counted in numOut, as a whole percentage. With 40 races and a
        // numOut of 3 it is 92.5, stored as 92. If numOut exceeds the races the rate is negative
        // and 0 is stored; with no races at all the field keeps its built value.
        const double rate = (1.0 - static_cast<double>(stats.numOut) / static_cast<double>(races)) * 100.0;
        slot.completionRate = rate > 0.0 ? static_cast<std::uint32_t>(rate) : 0;
    }
    // Medals are set against effRacesI alone, not against the sum used above. With 7 medals in 40
    // such races the rate is 17.5, stored as 17. The test also prevents a division by zero.
    if (stats.effRacesI > 0) {
        const double medals = static_cast<double>(stats.numGold) + stats.numSilver + stats.numBronze;
        const double rate = 100.0 * medals / stats.effRacesI;
        slot.podiumRate = rate > 0.0 ? static_cast<std::uint32_t>(rate) : 0;
    }
    slot.drivingAids = garage.GetDrivingAids();
    return slot;
}

void GameSession::CreateChannel(const ChannelSettings& settings)
{
    // A player without a car (a newcomer before his first) may make a practice room: it opens
    // with the car change, and his seat takes the car chosen there. No fault, so no error line.
    if (garage.GetSelectedCarId() == 0)
        LogInfo("GameSession: a room made without a car; the seat waits for one");
    // The model's room is made before the request goes out, because OnCreateChannelResult only
    // adds the id to a room that must already exist. The creator takes grid order 0.
    room.Create(settings, garage.GetSelectedCarId() != 0 ? MakeChSlot(0) : RoomSlot());
    race.ClearLoadedSeats();
    offline.Room().CreateChannel(*this, settings);
}

void GameSession::OnCreateChannelResult(std::uint32_t id)
{
    room.SetRoomId(id);
    // Location 1 goes with being in a room; both ways of leaving one set it back to 0.
    SetLocation(1);
    // The list shows the room as the others see it (its booster rule among the rest).
    if (id != 0)
        offline.Room().RequestChannelList(static_cast<std::uint8_t>(room.GetGameMode()), 0);
    listeners.Room().OnCreateChannelResult(id);
}

void GameSession::LeaveChannel()
{
    // A race of the room left behind is no race to load: a loading mark kept would start the
    // next room's race at once, before its player has chosen a car or a course.
    community.SetCourseLoading(false);
    // The loading mark above is cleared even outside a room; the steps below need one.
    if (!room.IsInRoom())
        return;
    // The request is sent first, then the model drops the room. No listener is called here, unlike
    // in OnLeftChannel, which handles a departure that arrives as a message.
    offline.Room().LeaveChannel();
    room.Leave();
    SetLocation(0);
}

void GameSession::OnLeftChannel(std::uint32_t id)
{
    // The id must match and the player must still be in a room, so a late notice about an earlier
    // room cannot empty the present one.
    if (id != room.GetRoomId() || !room.IsInRoom())
        return;
    room.Leave();
    community.SetCourseLoading(false);
    SetLocation(0);
    listeners.Room().OnLeftChannel();
}

// Seats ------------------------------------------------------------------------------------------------

void GameSession::OnSeatMoved(int from, int to, const RoomSlot& record)
{
    // A move the model refuses ends here, so the seat numbers are used below only once it has
    // accepted them.
    if (!room.MoveSeat(from, to, record))
        return;
    // The race's own data for both seats is brought in line before the listeners are told, and
    // they receive the model's record of the new seat.
    race.ClearSeat(from);
    race.RestartSeat(to);
    listeners.Room().OnRecv1107(from, to, room.GetRoomSlots()[to]);
}

void GameSession::OnSeatCarChanged(int seat, const CarSetup& setup)
{
    if (!room.IsInRoom())
        return;
    // The range follows the owner's car: another player's seat is rated from its own setup.
    std::optional<std::uint32_t> performance = garage.GetSelectedCarRating();
    // For our own seat the garage's rating stands. For another seat it is discarded first, so that
    // a failed calculation leaves no rating instead of ours.
    if (seat != room.GetMySlot()) {
        performance.reset();
        std::int32_t parts[kPartTypeCount] = {};
        for (int n = 0; n < kPartTypeCount; ++n)
            parts[n] = static_cast<std::int32_t>(setup.parts[n]);
        int rating = 0;
        // A negative rating is raised to 0 before it becomes unsigned. A failure is logged only
        // for the owner's seat, since only his car decides the grade range.
        if (GetSetupRating(static_cast<int>(setup.carId), parts, rating))
            performance = static_cast<std::uint32_t>(std::max(rating, 0));
        else if (seat == room.GetOwnerSlot())
            LogError("cannot rate the room owner's car; the grade range is kept; carId=%d", static_cast<int>(setup.carId));
    }
    if (!room.SetSeatCar(seat, setup, performance))
        return;
    if (seat == room.GetOwnerSlot())
        LogInfo("GameSession: grade range; by=ownerCar min=%u max=%u wide=%d", static_cast<unsigned>(room.GetGradeMin()),
                static_cast<unsigned>(room.GetGradeMax()), room.IsWideRange() ? 1 : 0);
    listeners.Room().OnSlotCarChanged(seat, room.GetRoomSlots()[seat]);
}

void GameSession::OnSeatDrivingAids(int seat, const DrivingAids& aids)
{
    // Our own aids come from the garage, so a message about our own seat is logged and dropped
    // before it can overwrite them.
    if (seat == room.GetMySlot()) {
        LogError("received player options changed for ourselves; slotNum=%d", seat);
        return;
    }
    if (room.SetSeatDrivingAids(seat, aids))
        listeners.Room().OnDrivingAidsChanged(seat, aids);
}

void GameSession::OnSeatState(int seat, int state)
{
    if (room.SetSeatState(seat, state))
        listeners.Room().OnRecv1102(seat, state);
}

void GameSession::OnFreeSeatsState(int state)
{
    room.SetFreeSeatsState(state);
    listeners.Room().OnRecv1103(state);
}

void GameSession::OnSeatReady(int seat, int ready)
{
    if (!room.SetSeatReady(seat, ready))
        return;
    LogInfo(ready ? "GameSession: a seat is ready; seat=%d" : "GameSession: a seat is not ready; seat=%d", seat);
    listeners.Room().OnSlotByteChanged(seat, ready);
}

void GameSession::OnLatencies(const std::uint32_t* latencies)
{
    // Outside a room the values are not stored, yet the listeners are still called, with what the
    // model holds at that time.
    if (room.IsInRoom())
        room.SetLatencies(latencies);
    listeners.Room().OnRecv1018(room.GetMySlot(), room.GetLatencies());
}

void GameSession::ReportLatency()
{
    const std::uint32_t latency = GetChannelLatency();
    offline.Room().ReportLatency(*this, latency);
}

void GameSession::SendReady(bool ready)
{
    offline.Room().SetReady(*this, ready);
}

// Settings ---------------------------------------------------------------------------------------------

void GameSession::OnStageChanged(int newStage, int newLaps)
{
    // This handler and those after it store the value first and then notify, so a scene that reads
    // the room during its callback sees the new setting.
    room.SetStage(newStage, newLaps);
    listeners.Room().OnStageChanged(newStage, newLaps);
}

void GameSession::OnRoomFlagA(int value)
{
    room.SetRoomFlagA(value);
    listeners.Room().OnRoomFlagAChanged(value);
}

void GameSession::OnRoomFlagB(int value)
{
    room.SetRoomFlagB(value);
    listeners.Room().OnRoomFlagBChanged(value);
}

void GameSession::OnRoomFlagC(int value)
{
    room.SetRoomFlagC(value);
    listeners.Room().OnRoomFlagCChanged(value);
}

void GameSession::OnRoomValue(int value)
{
    room.SetRoomValue(value);
    listeners.Room().OnRoomValueChanged(value);
}

void GameSession::OnRoomByteE(int value)
{
    room.SetRoomByteE(value);
    listeners.Room().OnRecv1104(value);
}

void GameSession::OnRoomTitle(const char16_t* text)
{
    room.SetTitle(text);
    // The listeners get the title as the model stored it, not the pointer from the message.
    listeners.Room().OnRecv1109(room.GetRoomTitle());
}

void GameSession::OnChannelAccess(bool isPrivate, const char16_t* newPassword)
{
    // The old state must be read before SetAccess replaces it, as the line shown depends on both.
    // A private room told to be private again has only a new password; one told to be public
    // prints the str_change_chpublic line.
    const bool was = room.IsPrivateRoom();
    const char* key = was == isPrivate ? "str_change_chpassword" : isPrivate ? "str_change_chprivate" : "str_change_chpublic";
    AddSystemLine(kAccessLineKind, key, nullptr);
    room.SetAccess(isPrivate, newPassword);
    listeners.Room().OnChannelAccessChanged(isPrivate, room.GetPassword());
}

void GameSession::OnOwnerChanged(int seat)
{
    LogInfo("Change owner slot[%d]", seat);
    // If the model refuses the seat, nothing below runs, and the seat is not used as an index into
    // the slots.
    if (!room.SetOwner(seat))
        return;
    listeners.Room().OnOwnerChanged(seat);
    AddSystemLine(kSystemLineKind, "str_ch_owner_changed", room.GetRoomSlots()[seat].name);
    // Everyone sees the line above; what follows is only for the player who has just become owner.
    if (!room.IsRoomOwner())
        return;
    // The lap count depends on the owner's car grade, so a new owner works it out again. It is
    // stored and reported only when it differs, and left alone when his car has no grade.
    const int grade = static_cast<int>(garage.GetSelectedCarClass());
    if (grade != kNoCarGrade) {
        const int laps = room.ComputeLapCount(static_cast<int>(room.GetCourseId()), grade, room.GetStage());
        if (laps != static_cast<int>(room.GetLapCount())) {
            room.SetLaps(laps);
            offline.Room().ReportLaps(room.GetStage(), laps);
        }
    }
    listeners.Connection().ShowMessage(LookupString("str_be_ch_owner"), 0);
    // Being owner now, this also marks our seat ready and rebuilds the course cycle for our car.
    SendMyCarInfo();
}

void GameSession::SetCourse(std::uint32_t id)
{
    // Valid ids run from 0 to kCourseCount - 1. The comparison is unsigned, so a negative number
    // passed in as an id becomes very large and is refused too.
    if (id >= static_cast<std::uint32_t>(kCourseCount)) {
        LogError("GameSession: course out of range; courseId=%d", static_cast<int>(id));
        return;
    }
    const int courseId = static_cast<int>(id);
    // Laps depend on course, car grade and stage together, so a new course needs a new count. The
    // model and the request get the same three values.
    const int laps = room.ComputeLapCount(courseId, static_cast<int>(garage.GetSelectedCarClass()), room.GetStage());
    room.SetCourse(courseId, room.GetStage(), laps);
    offline.Room().SetCourse(*this, courseId, room.GetStage(), laps);
}

void GameSession::SetRaceStage(int newStage)
{
    // The count is worked out with newStage, because the model still holds the old stage until the
    // next statement.
    const int laps = room.ComputeLapCount(static_cast<int>(room.GetCourseId()),
                                          static_cast<int>(garage.GetSelectedCarClass()), newStage);
    room.SetStage(newStage, laps);
    offline.Room().SetStage(*this, newStage, laps);
}

void GameSession::SetRoomFlagB(bool value)
{
    // Unlike the course and the stage, this flag is not stored when it is requested; OnRoomFlagB
    // stores it when the change is reported.
    offline.Room().SetRoomFlagB(*this, value);
}

void GameSession::SendRoomText(const char16_t* text)
{
    offline.Room().SendRoomText(text);
}

// The owner's requests ------------------------------------------------------------------------------------

void GameSession::SetSeatState(int seat, int state)
{
    // Only the owner may change a seat. The model is not touched here; OnSeatState is what stores
    // a new state.
    if (!room.IsRoomOwner() || !room.IsSeat(seat, "SetSeatState"))
        return;
    offline.Room().SetSeatState(*this, seat, state);
}

void GameSession::SetFreeSeatsState(int state)
{
    if (!room.IsRoomOwner() || (state != 0 && state != 1))
        return;
    offline.Room().SetFreeSeatsState(*this, state);
}

void GameSession::KickPlayer(const char16_t* name)
{
    // The owner cannot kick himself by name.
    if (!room.IsRoomOwner() || !room.IsInRoom() || IsOwnName(name))
        return;
    const RoomSlot* slots = room.GetRoomSlots();
    for (int seat = 0; seat < kRoomSlotCount; ++seat) {
        // Kicking has no request of its own: the seat of the named player is set to open through
        // SetSeatState. The first taken seat with that name is used, and an unknown name does
        // nothing.
        if (slots[seat].state == kSlotTaken && SameWide(slots[seat].name, name)) {
            SetSeatState(seat, static_cast<int>(kSlotOpen));
            return;
        }
    }
}

void GameSession::KickByRank(int position)
{
    if (!room.IsRoomOwner() || position < 0)
        return;
    // From kDriverSlotCount up, a position is the seat number itself, so the seat is opened
    // directly. Positions past the last seat are ignored.
    if (position >= kDriverSlotCount) {
        if (position < kRoomSlotCount)
            SetSeatState(position, static_cast<int>(kSlotOpen));
        return;
    }
    // Below that, positions run opposite to grid order. With 6 players, position 0 means grid
    // order 5 and position 5 means grid order 0. The seat is then searched for, since grid order
    // and seat number need not agree.
    const int place = CountPlayers() - position - 1;
    const RoomSlot* slots = room.GetRoomSlots();
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        if (slots[seat].state == kSlotTaken && slots[seat].gridOrder == place) {
            SetSeatState(seat, static_cast<int>(kSlotOpen));
            return;
        }
    }
}

void GameSession::BanPlayer(const char16_t* name)
{
    if (!room.IsRoomOwner() || !room.IsInRoom() || IsOwnName(name))
        return;
    // The ban goes by name; no seat is looked up first, in contrast to KickPlayer.
    offline.Room().BanPlayer(name);
}

void GameSession::RenameTitle(const char16_t* text)
{
    // The title needs at least one character and must leave room for the terminator; null has
    // length 0 and is refused. SetRoomTitle sends its text without these checks.
    const std::size_t length = WideLength(text);
    if (!room.IsRoomOwner() || length < 1 || length > kRoomTitleSize - 1)
        return;
    SetRoomTitle(text);
}

void GameSession::SetRoomTitle(const char16_t* title)
{
    offline.Room().SetRoomTitle(*this, title);
}

void GameSession::SendMyCarInfo()
{
    if (garage.GetSelectedCarId() == 0)
        return;
    // The owner's seat is always set ready. The cycle is rebuilt because it depends on his car's
    // class, and dual courses are allowed from two teams up. The rebuild can call SetCourse, so a
    // course request may go out before the car details.
    if (room.IsRoomOwner()) {
        room.SetSeatReady(room.GetMySlot(), 1);
        RebuildCourseCycle(room.GetTeamCount() >= 2);
    }
    CarSummary car;
    car.owned = garage.GetSelectedCarItemId() != 0;
    // The owned flag tells how to read the id: an item id for an owned car, otherwise a catalogue
    // car id.
    car.id = car.owned ? garage.GetSelectedCarItemId() : garage.GetSelectedCarId();
    car.grade = garage.GetSelectedCarClass();
    car.performance = garage.GetSelectedCarRating();
    offline.Room().SendMyCarInfo(car, TruncatedRoomValue(garage.GetSelectedCarMass()), TruncatedRoomValue(garage.GetSelectedCarPower()),
                                 room.GetGradeMin(), room.GetGradeMax());
}

void GameSession::SelectCar(std::int64_t itemId, std::uint32_t flag)
{
    // Read before the garage changes the car; afterwards the old class is gone and
    // AfterCarSelected could not tell whether it changed.
    const std::uint32_t gradeBefore = garage.GetSelectedCarClass();
    garage.SelectCar(itemId, flag);
    // The garage may not have made the selection, so the follow-up runs only if the requested item
    // is now the selected one.
    if (itemId > 0 && garage.GetSelectedCarItemId() == static_cast<std::uint32_t>(itemId))
        AfterCarSelected(gradeBefore);
}

void GameSession::SelectBasicCar(std::uint32_t carId)
{
    const std::uint32_t gradeBefore = garage.GetSelectedCarClass();
    garage.SelectBasicCar(carId);
    // There is no item id to compare here; AfterCarSelected checks for itself that the seat holds
    // the selected car.
    if (carId != 0)
        AfterCarSelected(gradeBefore);
}

void GameSession::AfterCarSelected(std::uint32_t gradeBefore)
{
    // Outside a room, or as an observer, no racing seat has to follow the garage.
    if (!room.IsInRoom() || room.IsObserver())
        return;
    const int seat = room.GetMySlot();
    const RoomSlot& slot = room.GetRoomSlots()[seat];
    if (slot.carId != garage.GetSelectedCarId())
        return;   // the seat was not given the car (logged by the garage)
    // The setup is copied out of the seat first, because slot refers to the very record that
    // SetSeatCar is about to update.
    CarSetup setup;
    setup.carId = slot.carId;
    setup.ownedCar = slot.ownedCar;
    std::copy(std::begin(slot.parts), std::end(slot.parts), std::begin(setup.parts));
    std::copy(std::begin(slot.decals), std::end(slot.decals), std::begin(setup.decals));
    // The icon, and for the owner the grade range of the new car.
    room.SetSeatCar(seat, setup, garage.GetSelectedCarRating());
    const std::uint32_t grade = garage.GetSelectedCarClass();
    // Only the owner's class affects the laps, and only when it changed; another car of the same
    // class keeps the count.
    if (room.IsRoomOwner() && grade != gradeBefore) {
        const int laps = room.ComputeLapCount(static_cast<int>(room.GetCourseId()), static_cast<int>(grade),
                                              room.GetStage());
        room.SetLaps(laps);
        offline.Room().ReportLaps(room.GetStage(), laps);
    }
    // Comes last, so that the grade range it sends is the one SetSeatCar has just updated.
    SendMyCarInfo();
}

void GameSession::InitiateCourseLoading()
{
    if (!room.IsRoomOwner()) {
        LogError("cannot initiate course loading; not channel owner");
        return;
    }
    // This only asks for the loading; the loading mark is set in BeginCourseLoading.
    offline.Room().InitiateCourseLoading(*this);
}

void GameSession::BeginCourseLoading()
{
    // The mark and the team are set before the listeners are told, so a scene that starts loading
    // in its callback can rely on both.
    community.SetCourseLoading(true);
    dualSecondTeam = room.IsDualCourse() && room.IsDualSecondTeam(room.GetMySlot());
    listeners.Race().OnStartLoading();
}

// The course cycle -----------------------------------------------------------------------------------------

void GameSession::RebuildCourseCycle(bool allowDual)
{
    // A quick race can switch dual courses on, but this line never switches off what the caller
    // allowed.
    allowDual = allowDual || (room.GetGameMode() == kGameModeQuickRace && offline.Room().QuickRaceTakesDualCourses());
    const int first = room.RebuildCourseCycle(allowDual, static_cast<int>(garage.GetSelectedCarClass()));
    // A negative result means there is no course to set, and the current one stays. Otherwise
    // SetCourse stores it, works out its laps and sends it.
    if (first >= 0)
        SetCourse(static_cast<std::uint32_t>(first));
}

void GameSession::CycleCourse(int how)
{
    // The model picks the course; a negative id changes nothing.
    const int id = room.CycleCourse(how, GlobalRandom());
    if (id >= 0)
        SetCourse(static_cast<std::uint32_t>(id));
}

bool GameSession::DrawRandomCourse()
{
    const int id = room.DrawRandomCourse(GlobalRandom());
    // With nothing drawn the course stays as it is, and the caller learns of it from the result.
    if (id < 0)
        return false;
    SetCourse(static_cast<std::uint32_t>(id));
    return true;
}

void GameSession::TakeBackRandomCourse()
{
    const int id = room.TakeBackRandomCourse();
    // The model takes the draw back for any player, but only the owner may then set the course for
    // the room.
    if (id >= 0 && room.IsRoomOwner())
        SetCourse(static_cast<std::uint32_t>(id));
}
