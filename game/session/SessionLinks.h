#pragma once
// The links between the session's models and the world outside the game: what a request does
// beyond changing the model. Each model has one link with two sides: the wire side sends the
// request to the servers (net/Network.h) and the answer arrives later as an event; the offline
// side answers at once through the same update method the answer would reach, so the screens
// hear the same events either way. The models never ask which mode the game runs in: they ask
// their link, and OfflineModel hands out the side of the mode (game/session/OfflineModel.h).
// The wire sides live in WireLinks.cpp, the offline answers all together in OfflineAnswers.cpp.
//
//     Link().BuyCar(*this, carId, paintPartId, flag);   // inside GarageModel
//
// The sides hold no state; the model is passed in. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>

class CommunityModel;
class GameSession;
class GarageModel;
class RaceModel;
struct Price;

// The one instance of a side; the sides hold nothing.
template <class Side>
const Side& OneSide()
{
    static const Side side;
    return side;
}

class GarageLink {
public:
    virtual ~GarageLink() = default;
    // The garage changed in a way the player keeps: offline the profile saves it.
    virtual void KeepChange() const = 0;
    // The car is already removed from the model.
    virtual void SellCar(std::uint32_t itemId) const = 0;
    virtual void BuyCar(GarageModel& garage, std::uint32_t carId, std::uint32_t paintPartId,
                        std::uint32_t flag) const = 0;
    virtual void PresentCar(GarageModel& garage, const char16_t* receiver, const char16_t* title,
                            const char16_t* message, std::uint32_t carId, std::uint32_t value,
                            std::uint32_t flag) const = 0;
    virtual void RepairCar(GarageModel& garage, std::uint32_t itemId) const = 0;
    virtual void ReportCarWear(std::uint32_t itemId, std::uint32_t wear) const = 0;
    virtual void BuyGarageSlot(GarageModel& garage) const = 0;
    virtual void PayFee(std::uint32_t amount) const = 0;
    virtual void BuyParts(GarageModel& garage, std::uint32_t carId, int count, const OwnedPart* parts) const = 0;
    // The shop that asks is already noted in the model.
    virtual void RequestItemList(GarageModel& garage) const = 0;
    virtual void ReportDrivingAids(const DrivingAids& aids) const = 0;
    // A driver newly installed (the model already changed).
    virtual void InstallDriver(std::uint32_t itemId) const = 0;
    virtual void HireStaff(GarageModel& garage, int count, const StaffItem* members) const = 0;
    virtual void RenewStaff(GarageModel& garage, int count, const IdPair* entries) const = 0;
    // Before the model lets the member go.
    virtual void RemoveStaff(const StaffItem& member) const = 0;
};

const GarageLink& WireGarageLink();
const GarageLink& OfflineGarageLink();

// The community's requests, after the model checked them.
class CommunityLink {
public:
    virtual ~CommunityLink() = default;
    // kind 0 friends, 1 mutes, 2 club members; operation 0 add, 1 remove, 2 raise, 3 lower.
    virtual void EditCommunityList(CommunityModel& community, int kind, int operation, const char16_t* name) const = 0;
    // The slash command "delMute".
    virtual void Unmute(CommunityModel& community, const char16_t* name) const = 0;
    virtual void JoinClub(CommunityModel& community, const char16_t* name) const = 0;
    virtual void CreateClub(CommunityModel& community, const char16_t* name, const char16_t* introduction) const = 0;
    virtual void SetClubDescription(CommunityModel& community, const char16_t* text) const = 0;
    virtual void DisbandClub(CommunityModel& community) const = 0;
    // keyword null: the plain list.
    virtual void SearchClubs(CommunityModel& community, int page, int count, const char16_t* keyword) const = 0;
    virtual void SendMail(CommunityModel& community, const char16_t* receiver, const char16_t* title,
                          const char16_t* text) const = 0;
    // The model already read or dropped the mail.
    virtual void MailAction(int action, std::uint32_t mailId) const = 0;
    virtual void RequestPlayerProfile(CommunityModel& community, const char16_t* name) const = 0;
    // A chat line of the player's own (the flood guard passed) at the location, of the chat type.
    virtual void SendChat(CommunityModel& community, int location, int type, const char16_t* text) const = 0;
    virtual void ChatAll(CommunityModel& community, int location, const char16_t* text) const = 0;
    virtual void ChatClub(CommunityModel& community, int location, const char16_t* text) const = 0;
    virtual void WhereIs(CommunityModel& community, const char16_t* name) const = 0;
};

const CommunityLink& WireCommunityLink();
const CommunityLink& OfflineCommunityLink();

// The lobby's and the race room's requests of the session, after it checked them and changed
// the room.
class RoomLink {
public:
    virtual ~RoomLink() = default;
    virtual void RequestChannelList(std::uint8_t gameMode, std::uint16_t page) const = 0;
    virtual void RequestLobbyPlayers(GameSession& session, std::uint16_t location) const = 0;
    // The room is made with the player in seat 0.
    virtual void CreateChannel(GameSession& session, const ChannelSettings& settings) const = 0;
    // Before the room is left.
    virtual void LeaveChannel() const = 0;
    virtual void ReportLatency(GameSession& session, std::uint32_t latency) const = 0;
    virtual void SetReady(GameSession& session, bool ready) const = 0;
    // The room's course, stage and laps are already set.
    virtual void SetCourse(GameSession& session, int courseId, int stage, int laps) const = 0;
    virtual void SetStage(GameSession& session, int stage, int laps) const = 0;
    // The laps changed with the owner's car: the others hear it, the owner's screens already know.
    virtual void ReportLaps(int stage, int laps) const = 0;
    virtual void SetRoomFlagB(GameSession& session, bool value) const = 0;
    virtual void SendRoomText(const char16_t* text) const = 0;
    virtual void SetSeatState(GameSession& session, int seat, int state) const = 0;
    virtual void SetFreeSeatsState(GameSession& session, int state) const = 0;
    virtual void BanPlayer(const char16_t* name) const = 0;
    virtual void SetRoomTitle(GameSession& session, const char16_t* title) const = 0;
    virtual void SendMyCarInfo(const CarSummary& car, std::int32_t mass, std::int32_t power, std::uint32_t gradeMin,
                               std::uint32_t gradeMax) const = 0;
    virtual void InitiateCourseLoading(GameSession& session) const = 0;
    // Whether a quick race may be held on a course of two sides (its seats split between them).
    virtual bool QuickRaceTakesDualCourses() const = 0;
};

// The race's reports and files.
class RaceLink {
public:
    virtual ~RaceLink() = default;
    // The own seat's race has loaded.
    virtual void ReportLoaded(GameSession& session) const = 0;
    virtual void ReportJump(GameSession& session, const JumpResult& jump) const = 0;
    virtual void ReportLap(GameSession& session, int lap, std::uint32_t time) const = 0;
    // The owner's start countdown reached zero.
    virtual void NotifyCountdownEnd() const = 0;
    virtual void RequestBestRecords(GameSession& session) const = 0;
    // count is already within the drivers' seats.
    virtual void EndRace(GameSession& session, int count, const int* seats, int driftScore,
                         const Price& basePrice) const = 0;
    virtual void UploadFiles(RaceModel& race) const = 0;
    virtual void StartBestDownloads(RaceModel& race) const = 0;
};

// Quest and licence progress.
class ProgressLink {
public:
    virtual ~ProgressLink() = default;
    virtual void ReportQuestStep(const QuestKey& key, int rewardOption) const = 0;
    // Whether the records were asked for (their answer follows); false: the held ones answer.
    virtual bool RequestLicenseRecords(int category) const = 0;
    // The mission's medal is already kept.
    virtual void ReportLicenseResult(GameSession& session, int mission, int oldMedal, int medal,
                                     std::int32_t time) const = 0;
};

// Leaving the game.
class ConnectionLink {
public:
    virtual ~ConnectionLink() = default;
    // The player asked to leave and the room is left.
    virtual void RequestExit(GameSession& session) const = 0;
    virtual void Logout(GameSession& session) const = 0;
};

const RoomLink& WireRoomLink();
const RoomLink& OfflineRoomLink();
const RaceLink& WireRaceLink();
const RaceLink& OfflineRaceLink();
const ProgressLink& WireProgressLink();
const ProgressLink& OfflineProgressLink();
const ConnectionLink& WireConnectionLink();
const ConnectionLink& OfflineConnectionLink();
