// The wire sides of the session's links: each request is one channel message; the answer
// arrives later as an event (game/session/SessionLinks.h).
#include "game/session/SessionLinks.h"

#include "core/Log.h"
#include "net/GarageMessages.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"

#include <algorithm>
#include "game/session/CommunityModel.h"
#include "game/session/CommunityText.h"
#include "game/session/GameSession.h"
#include "game/session/GarageModel.h"
#include "game/session/RaceModel.h"

namespace {

// Turns garage requests into messages. Purchases of cars, parts and staff carry a digest of the
// local game data; when it can't be made, the request is logged and dropped, and the caller is not
// told.
class WireGarage final : public GarageLink {
public:
    // Nothing to save on this side: each change the servers must know of has a request of its own.
    void KeepChange() const override {}
    void SellCar(std::uint32_t itemId) const override { SendSellCar(itemId); }

    void BuyCar(GarageModel&, std::uint32_t carId, std::uint32_t paintPartId, std::uint32_t flag) const override
    {
        // Filled by MakeCarDataDigest, and only meaningful when that returns true, so the check
        // has to come before the send.
        std::uint8_t digest[kDigestSize];
        if (!MakeCarDataDigest(static_cast<int>(carId), digest)) {
            LogError("Cannot make checksum[car=%d].", static_cast<int>(carId));
            return;
        }
        // The car id and the flag travel as single bytes, while the digest is made from the full
        // id; ids must therefore stay below 256 for the two to name the same car.
        SendBuyCar(digest, static_cast<std::uint8_t>(carId), paintPartId, static_cast<std::uint8_t>(flag));
    }

    void PresentCar(GarageModel&, const char16_t* receiver, const char16_t* title, const char16_t* message,
                    std::uint32_t carId, std::uint32_t value, std::uint32_t flag) const override
    {
        std::uint8_t digest[kDigestSize];
        // Same rule as in BuyCar: without a digest no present is sent. The receiver and both texts
        // pass through at the length the caller gave them.
        if (!MakeCarDataDigest(static_cast<int>(carId), digest)) {
            LogError("Cannot make checksum[car=%d].", static_cast<int>(carId));
            return;
        }
        SendPresentCar(receiver, title, message, digest, static_cast<std::uint8_t>(carId), value,
                       static_cast<std::uint8_t>(flag));
    }

    void RepairCar(GarageModel& garage, std::uint32_t itemId) const override
    {
        // Priced by the class of the car repaired, whichever car is selected.
        std::uint32_t carClass = kNoCarGrade;
        CarStat summary;
        const OwnedCar* car = garage.FindOwnedCar(itemId);
        // The class stays kNoCarGrade when the garage doesn't hold the item or its summary can't
        // be had. The request is sent even then, with that value in place of a class.
        if (car && GetCarSummary(itemId, static_cast<int>(car->carId), summary))
            carClass = static_cast<std::uint32_t>(summary.carClass);
        SendRepairCar(itemId, static_cast<std::uint8_t>(carClass));
    }

    void ReportCarWear(std::uint32_t itemId, std::uint32_t wear) const override { SendCarWear(itemId, wear); }

    void BuyGarageSlot(GarageModel& garage) const override
    {
        // Sends the number of extra slots the player would have after the purchase, not the number
        // bought: with 2 extra slots now, the message says 3. The model's count is left alone
        // here.
        SendBuyGarageSlot(static_cast<std::uint8_t>(garage.GetExtraGarageSlots() + 1));
    }

    void PayFee(std::uint32_t amount) const override { SendPayFee(amount); }

    void BuyParts(GarageModel&, std::uint32_t carId, int count, const OwnedPart* parts) const override
    {
        // Car id 0 names no car to make a digest from, so car 1 stands in for it. Only the digest
        // uses the substitute; the message below still carries the 0.
        const int digestCar = carId == 0 ? 1 : static_cast<int>(carId);
        std::uint8_t digest[kDigestSize];
        if (!MakeCarDataDigest(digestCar, digest)) {
            LogError("Cannot make checksum[car=%d].", digestCar);
            return;
        }
        SendBuyParts(carId, digest, count, parts);
    }

    void RequestItemList(GarageModel&) const override { SendItemListRequest(); }
    void ReportDrivingAids(const DrivingAids& aids) const override { SendDrivingAids(aids); }
    // Shares the staff installation message, with the staff kind fixed to the driver.
    void InstallDriver(std::uint32_t itemId) const override { SendInstallStaff(kStaffDriver, itemId); }

    void HireStaff(GarageModel&, int count, const StaffItem* members) const override
    {
        std::uint8_t digest[kDigestSize];
        // This digest covers the staff data as a whole, so it takes no id and one serves however
        // many members are hired.
        if (!MakeStaffDataDigest(digest)) {
            LogError("Cannot make checksum.");
            return;
        }
        SendHireStaff(digest, count, members);
    }

    void RenewStaff(GarageModel&, int count, const IdPair* entries) const override { SendRenewStaff(count, entries); }
    void RemoveStaff(const StaffItem& member) const override { SendRemoveStaff(member); }
};

using Sizes = CommunityModel;

// Turns community requests into messages. Most free texts are first cut to the model's kMaxSent
// limits. The cut copies are temporaries that live until the send call returns, so their c_str()
// pointers must not be kept beyond it.
class WireCommunity final : public CommunityLink {
public:
    void EditCommunityList(CommunityModel&, int kind, int operation, const char16_t* name) const override
    {
        // Kind and operation go out with the link's own numbering, so renumbering them in the
        // interface would change the message. The name is passed on uncut.
        SendEditCommunity(static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(operation), name);
    }

    // The same message as EditCommunityList, with kind 1 (mutes) and operation 1 (remove) filled
    // in.
    void Unmute(CommunityModel&, const char16_t* name) const override { SendEditCommunity(1, 1, name); }

    void JoinClub(CommunityModel&, const char16_t* name) const override
    {
        SendJoinClub(CutText(name, Sizes::kMaxSentClubName).c_str());
    }

    void CreateClub(CommunityModel&, const char16_t* name, const char16_t* introduction) const override
    {
        // Each text has its own limit, so a long introduction never shortens the name.
        SendCreateClub(CutText(name, Sizes::kMaxSentClubName).c_str(),
                       CutText(introduction, Sizes::kMaxSentIntroduction).c_str());
    }

    void SetClubDescription(CommunityModel&, const char16_t* text) const override
    {
        SendClubDescription(CutText(text, Sizes::kMaxSentDescription).c_str());
    }

    void DisbandClub(CommunityModel&) const override { SendDisbandClub(); }

    void SearchClubs(CommunityModel&, int page, int count, const char16_t* keyword) const override
    {
        // Only a null keyword asks for the plain list; an empty one still goes out as a search.
        // The keyword is cut to the club name limit.
        if (keyword)
            SendClubSearch(static_cast<std::uint16_t>(page), static_cast<std::uint16_t>(count),
                           CutText(keyword, Sizes::kMaxSentClubName).c_str());
        else
            SendClubListRequest(static_cast<std::uint16_t>(page), static_cast<std::uint16_t>(count));
    }

    void SendMail(CommunityModel&, const char16_t* receiver, const char16_t* title, const char16_t* text) const override
    {
        // Receiver, title and text are cut separately, each to its own limit. An overlong mail is
        // sent shortened rather than refused.
        SendMailMessage(CutText(receiver, Sizes::kMaxSentName).c_str(), CutText(title, Sizes::kMaxSentMailTitle).c_str(),
                        CutText(text, Sizes::kMaxSentMailText).c_str());
    }

    void MailAction(int action, std::uint32_t mailId) const override
    {
        SendMailAction(static_cast<std::uint16_t>(action), mailId);
    }

    void RequestPlayerProfile(CommunityModel&, const char16_t* name) const override { SendProfileRequest(name); }

    // The call inside needs its leading "::", because this method hides the network function of
    // the same name.
    void SendChat(CommunityModel&, int location, int type, const char16_t* text) const override
    {
        ::SendChat(static_cast<std::uint8_t>(location), static_cast<std::uint8_t>(type),
                   CutText(text, Sizes::kMaxSentChat).c_str());
    }

    // Sends the same message as SendChat with the chat type fixed at 2, and cuts the line to the
    // same length.
    void ChatAll(CommunityModel&, int location, const char16_t* text) const override
    {
        ::SendChat(static_cast<std::uint8_t>(location), 2, CutText(text, Sizes::kMaxSentChat).c_str());
    }

    // As ChatAll, but with chat type 3.
    void ChatClub(CommunityModel&, int location, const char16_t* text) const override
    {
        ::SendChat(static_cast<std::uint8_t>(location), 3, CutText(text, Sizes::kMaxSentChat).c_str());
    }

    void WhereIs(CommunityModel&, const char16_t* name) const override
    {
        SendWhere(CutText(name, Sizes::kMaxSentName).c_str());
    }
};

// Turns room requests into messages. The session has already checked them and changed the room, so
// these methods mostly narrow the values to the message's field widths and send.
class WireRoom final : public RoomLink {
public:
    void RequestChannelList(std::uint8_t gameMode, std::uint16_t page) const override
    {
        SendChannelListRequest(gameMode, page);
    }

    void RequestLobbyPlayers(GameSession&, std::uint16_t location) const override { SendLobbyPlayersRequest(location); }
    void CreateChannel(GameSession&, const ChannelSettings& settings) const override { SendCreateChannel(settings); }
    void LeaveChannel() const override { SendLeaveChannel(); }

    void ReportLatency(GameSession& session, std::uint32_t latency) const override
    {
        // The seat is read from the room at the moment of sending, so the report names the seat
        // the player holds now.
        SendReportLatency(static_cast<std::uint8_t>(session.Room().GetMySlot()), latency);
    }

    void SetReady(GameSession&, bool ready) const override { SendReady(ready ? 1 : 0); }

    void SetCourse(GameSession& session, int courseId, int stage, int laps) const override
    {
        // Outside a room nothing is sent, and the caller gets no sign of it. SetStage and
        // ReportLaps have no such check and send regardless.
        if (session.Room().IsInRoom())
            SendCourse(static_cast<std::uint8_t>(courseId), static_cast<std::uint8_t>(stage),
                       static_cast<std::uint8_t>(laps));
    }

    // Stage changes and lap changes share one message here, so a change to ReportLaps affects
    // both.
    void SetStage(GameSession&, int stage, int laps) const override { ReportLaps(stage, laps); }

    void ReportLaps(int stage, int laps) const override
    {
        SendStage(static_cast<std::uint8_t>(stage), static_cast<std::uint8_t>(laps));
    }

    // Here and in the next method "::" selects the network function; without it the name would
    // resolve to the method itself.
    void SetRoomFlagB(GameSession&, bool value) const override { ::SendRoomFlagB(value); }
    void SendRoomText(const char16_t* text) const override { ::SendRoomText(text); }

    void SetSeatState(GameSession&, int seat, int state) const override
    {
        SendSeatState(static_cast<std::uint8_t>(seat), static_cast<std::uint8_t>(state));
    }

    void SetFreeSeatsState(GameSession&, int state) const override
    {
        SendFreeSeatsState(static_cast<std::uint8_t>(state));
    }

    void BanPlayer(const char16_t* name) const override { SendBanPlayer(name); }
    void SetRoomTitle(GameSession&, const char16_t* title) const override { SendRoomTitle(title); }

    void SendMyCarInfo(const CarSummary& car, std::int32_t mass, std::int32_t power, std::uint32_t gradeMin,
                       std::uint32_t gradeMax) const override
    {
        ::SendMyCarInfo(car, mass, power, gradeMin, gradeMax);
    }

    void InitiateCourseLoading(GameSession& session) const override
    {
        // The flag is raised before the request goes out, so it already stands when the answer
        // arrives as a later event.
        session.Community().SetCourseLoading(true);
        SendStartLoadingRequest();
    }

    // Online, a quick race is not held on a course of two sides.
    bool QuickRaceTakesDualCourses() const override { return false; }
};

}  // namespace

// Named for the race model, whose downloads it starts.
class WireRace final : public RaceLink {
public:
    void ReportLoaded(GameSession& session) const override
    {
        // The own seat is marked in the local race model before the report goes out. Without a
        // valid seat the mark is skipped, because the number would not fit the room's seats, but
        // the report is still sent.
        const int seat = session.GetMySlot();
        if (seat >= 0 && seat < kRoomSlotCount)
            session.Race().MarkSeatLoaded(seat);
        SendLoaded();
    }

    void ReportJump(GameSession&, const JumpResult& jump) const override { SendJump(jump); }

    void ReportLap(GameSession&, int lap, std::uint32_t time) const override
    {
        SendLap(static_cast<std::uint8_t>(lap), time);
    }

    void NotifyCountdownEnd() const override { SendCountdownEnd(); }

    void RequestBestRecords(GameSession& session) const override
    {
        // Asks for the records of the currently selected car on the room's current course. Both
        // are read at the time of the call, so they must be set before it.
        SendBestRecordsRequest(static_cast<std::uint8_t>(session.Garage().GetSelectedCarId()),
                               static_cast<std::uint8_t>(session.Room().GetCourseId()));
    }

    void EndRace(GameSession& session, int count, const int* seats, int driftScore, const Price& basePrice) const override
    {
        // An observer has no result to report, so nothing is sent.
        if (session.IsObserver())
            return;
        // The caller keeps count within kDriverSlotCount, and nothing here checks it again. Unused
        // places stay 0: count 2 with seats 3 and 0 gives 3, 0 and then zeros, so only count tells
        // a real seat 0 from an empty place.
        std::uint8_t order[kDriverSlotCount] = {};
        for (int i = 0; i < count; ++i)
            order[i] = static_cast<std::uint8_t>(seats[i]);
        // Clamped before narrowing, since a plain cast would wrap: 70000 is sent as 65535, not
        // 4464, and a negative score as 0.
        SendRaceResult(count, order, static_cast<std::uint16_t>(std::clamp(driftScore, 0, 0xFFFF)), basePrice);
    }

    void UploadFiles(RaceModel&) const override { SendUploadFiles(); }
    // Hands the work straight back to the race model, which runs the downloads itself.
    void StartBestDownloads(RaceModel& race) const override { race.DownloadBestRuns(); }
};

namespace {

// Reports quest and licence progress.
class WireProgress final : public ProgressLink {
public:
    void ReportQuestStep(const QuestKey& key, int rewardOption) const override
    {
        SendQuestStep(key, static_cast<std::uint8_t>(rewardOption));
    }

    bool RequestLicenseRecords(int category) const override
    {
        SendLicenseRecordsRequest(static_cast<std::uint16_t>(category));
        // Always true, because the records come later as an event; the caller must wait for them
        // instead of using the ones it holds.
        return true;
    }

    // Only the new medal is sent; the old one is part of the link's signature but is not used on
    // this side.
    void ReportLicenseResult(GameSession&, int mission, int, int medal, std::int32_t time) const override
    {
        SendLicenseResult(static_cast<std::uint8_t>(mission), static_cast<std::uint8_t>(medal),
                          static_cast<std::uint32_t>(time));
    }
};

// Ends the connections, either by dropping them or by logging out.
class WireConnection final : public ConnectionLink {
public:
    // Each connection reports its end (OnServerLost, read as the exit).
    void RequestExit(GameSession&) const override { DisconnectAll(); }
    void Logout(GameSession&) const override { LogoutAll(); }
};

}  // namespace

// Each getter returns the same instance on every call, made on first use and kept until the
// program ends, so callers may hold on to the reference. Sharing it works because the sides have
// no fields.
const GarageLink& WireGarageLink() { return OneSide<WireGarage>(); }

const CommunityLink& WireCommunityLink() { return OneSide<WireCommunity>(); }

const RoomLink& WireRoomLink() { return OneSide<WireRoom>(); }

const RaceLink& WireRaceLink() { return OneSide<WireRace>(); }

const ProgressLink& WireProgressLink() { return OneSide<WireProgress>(); }

const ConnectionLink& WireConnectionLink() { return OneSide<WireConnection>(); }
