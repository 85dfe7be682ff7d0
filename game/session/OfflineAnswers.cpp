// The offline answers: what the session answers itself when the game runs without servers. Each
// answer calls the update method the server's answer would reach, so the models and the screens
// go the same way in both modes (game/session/SessionLinks.h).
#include "game/session/OfflineAnswers.h"
#include "game/session/SessionLinks.h"

#include "game/OfflineSession.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/Text.h"
#include "net/RecordKinds.h"
#include "course/Course.h"
#include "game/LicenseRewards.h"
#include "game/PartRules.h"
#include "game/session/CommunityModel.h"
#include "game/session/CommunityText.h"
#include "game/session/GameSession.h"
#include "game/session/GarageModel.h"
#include "game/session/RaceModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionListeners.h"
#include "game/session/WideCopy.h"

#include <algorithm>
#include <string_view>
#include <vector>

// Offline the garage hands out item ids itself from the model's counter.
class OfflineGarage final : public GarageLink {
public:
    // BuyGarageSlot calls this itself, because it raises the slot count in place instead of
    // passing a result to the model.
    void KeepChange() const override { MarkOfflineGarageChange(); }
    void SellCar(std::uint32_t) const override {}

    // Ids are drawn paint first, then car, and an unpainted car draws only one. If the counter
    // hands out 50 and then 51, a painted car gets paint item 50 and car item 51, while an
    // unpainted one gets car item 50 and paint item 0.
    void BuyCar(GarageModel& garage, std::uint32_t carId, std::uint32_t paintPartId, std::uint32_t) const override
    {
        const std::uint32_t paintItemId = paintPartId != 0 ? garage.NextItemId() : 0;
        const std::uint32_t itemId = garage.NextItemId();
        // The flag is the car's lifespan to the screens; a new car has used none of it.
        garage.OnBuyCarResult(0, carId, itemId, 0, paintPartId, paintItemId);
    }

    // Nothing is stored or charged here: the gift is built as a mail item with the player as
    // sender and goes straight to the listener as a purchase with result 0. Without a listener the
    // call has no effect beyond building that item.
    void PresentCar(GarageModel& garage, const char16_t* receiver, const char16_t* title, const char16_t* message,
                    std::uint32_t carId, std::uint32_t, std::uint32_t) const override
    {
        MailItem gift;
        CopyWide(gift.senderName, garage.GetPlayerName());
        // Receiver, title and message may each be null; an empty string takes their place before
        // the copy.
        CopyWide(gift.secondName, receiver ? receiver : u"");
        CopyWide(gift.title, title ? title : u"");
        CopyWide(gift.text, message ? message : u"");
        if (garage.listeners)
            garage.listeners->Garage().OnPurchaseResult(0, gift, static_cast<int>(carId));
    }

    // The result arrives inside the call, before RepairCar returns, so a caller must have its own
    // state in order before asking. The same holds for the other methods here that answer
    // directly.
    void RepairCar(GarageModel& garage, std::uint32_t itemId) const override { garage.OnRepairResult(0, itemId); }
    void ReportCarWear(std::uint32_t, std::uint32_t) const override {}

    void BuyGarageSlot(GarageModel& garage) const override
    {
        // The count is raised before the listener hears of it, so the listener gets the new total:
        // with 4 slots it is told 5. The change is marked even when no listener is attached.
        ++garage.garageSlots;
        KeepChange();
        if (garage.listeners)
            garage.listeners->Garage().OnRecv1077(0, static_cast<int>(garage.garageSlots));
    }

    void PayFee(std::uint32_t) const override {}

    void BuyParts(GarageModel& garage, std::uint32_t, int count, const OwnedPart* parts) const override
    {
        // The caller's array is const, so the ids are written into a copy. The count must not be
        // negative, and parts must hold at least that many entries.
        std::vector<OwnedPart> bought(parts, parts + count);
        for (OwnedPart& part : bought) {
            part.itemId = garage.NextItemId();
            // Only a part in the stored state becomes a bought one; a part that arrives in another
            // state keeps it, so the caller's choice reaches the model.
            if (part.partState == GarageModel::kPartStored)
                part.partState = GarageModel::kPartBought;
        }
        garage.OnBuyPartsResult(0, count, bought.data());
    }

    void RequestItemList(GarageModel& garage) const override
    {
        // The list the profile loaded is the answer; it is not replaced by an empty one.
        if (garage.listeners)
            garage.listeners->Garage().OnShopItems(garage.itemList, garage.shopName.c_str());
    }

    void ReportDrivingAids(const DrivingAids&) const override {}
    void InstallDriver(std::uint32_t) const override {}

    void HireStaff(GarageModel& garage, int count, const StaffItem* members) const override
    {
        // Works on a copy, as BuyParts does, so that each member can get a fresh id. Staff ids are
        // held signed while the counter's ids are cast to fit, which is why RenewStaff casts back
        // to unsigned before comparing.
        std::vector<StaffItem> hired(members, members + count);
        for (StaffItem& member : hired)
            member.itemId = static_cast<std::int32_t>(garage.NextItemId());
        garage.OnHireStaffResult(0, count, hired.data());
    }

    // As the server does: the period is added to what is left of each contract, and a renewal
    // the player cannot pay for in full is refused whole.
    void RenewStaff(GarageModel& garage, int count, const IdPair* entries) const override
    {
        // Each entry holds a staff item id first and a period second. The copy is needed because
        // the periods are turned into new totals below; the clamp keeps a negative count from
        // forming a reversed range.
        std::vector<IdPair> renewed(entries, entries + std::max(count, 0));
        // The price of the whole request is summed in 64 bits, money and cash apart, before
        // anything is decided, since the renewal is accepted or refused as one.
        std::int64_t money = 0;
        std::int64_t cash = 0;
        for (IdPair& entry : renewed) {
            for (const StaffItem& member : garage.GetStaffList()) {
                if (static_cast<std::uint32_t>(member.itemId) != entry.first)
                    continue;
                Price price;
                // The price is looked up by the member's type and id and is added once per matched
                // entry; the length of the period does not enter into it.
                GetStaffPrice(member.staffType, member.staffId, price);
                money += price.money;
                cash += price.cash;
                // The entry changes from the period asked for to the total that will remain. A
                // period of 30 with 12 left becomes 42; a contract at -3 counts as 0 left, so the
                // total is 30.
                entry.second += static_cast<std::uint32_t>(std::max(member.expirations, 0));
                break;
            }
        }
        // Both currencies must cover their own sum, and neither makes up for the other. With 500
        // money and 0 cash, a price of 400 money and 1 cash is refused; a price exactly equal to
        // the balance passes.
        if (money > garage.GetMoney() || cash > garage.GetCash()) {
            LogInfo("OfflineGarage: renewal refused; money=%lld cash=%lld price=%lld/%lld",
                    static_cast<long long>(garage.GetMoney()), static_cast<long long>(garage.GetCash()),
                    static_cast<long long>(money), static_cast<long long>(cash));
            // A refusal still sends a result, so the caller gets an answer either way. It carries
            // 0 in place of kStaffRenewed and no entries, so none of the totals worked out above
            // reach the model.
            garage.OnRenewStaffResult(0, 0, nullptr);
            return;
        }
        garage.OnRenewStaffResult(GarageModel::kStaffRenewed, count, renewed.data());
    }

    void RemoveStaff(const StaffItem&) const override {}
};

// The link can be handed out as const because the class adds no fields of its own: what it changes
// lives in the garage passed to each call.
const GarageLink& OfflineGarageLink() { return OneSide<OfflineGarage>(); }

// Offline nobody else is about: the lists, the club and the mail are the player's alone, and
// only mail to the player arrives.
class OfflineCommunity final : public CommunityLink {
public:
    // Builds the member record a server would send back, then passes it to OnEditCommunityResult.
    // Id and grade come from the first case that fits: a new entry for operation 0, the entry
    // already in the list, or the player's own data. A name that fits none is answered with result
    // 1.
    void EditCommunityList(CommunityModel& community, int kind, int operation, const char16_t* name) const override
    {
        const GarageModel& garage = community.garage;
        CommunityMember record;
        SafeWcscpyUpper(record.name, kPlayerNameSize, name);
        // Offline nobody but the player is online.
        record.online = SameName(name, garage.GetPlayerName()) ? 1 : 0;
        if (operation == 0) {
            // An added member gets an invented id from a counter shared by all CommunityModel
            // objects, so two additions get different ids even if the names are equal. A member
            // added to list 2 starts at grade 2, in the other lists at 0.
            record.playerId = CommunityModel::nextOfflineMemberId++;
            record.grade = kind == 2 ? 2 : 0;
        } else if (const CommunityMember* existing = community.FindByName(kind, name)) {
            record.playerId = existing->playerId;
            record.grade = existing->grade;
        } else if (SameName(name, garage.GetPlayerName())) {
            // The player may be named without having an entry in that list; the record is then
            // made from the garage's player id and the grade kept in the community model.
            record.playerId = garage.GetPlayerId();
            record.grade = community.clubGrade;
        } else {
            // Returning here keeps the failed record from reaching the grade step and the second,
            // successful answer below.
            community.OnEditCommunityResult(1, kind, operation, record);
            return;
        }
        // Operation 2 raises the grade by one and 3 lowers it, stopping at 0: grade 3 becomes 4 or
        // 2, and grade 0 stays 0 when lowered. Other operations leave the grade as found.
        if (operation == 2)
            ++record.grade;
        else if (operation == 3 && record.grade > 0)
            --record.grade;
        community.OnEditCommunityResult(0, kind, operation, record);
    }

    void Unmute(CommunityModel& community, const char16_t* name) const override
    {
        // The mutes are keyed by player id, so the name is first looked up in list 1 to get the
        // key. A name that is not there removes nothing, yet the listener is still told of a
        // change.
        if (const CommunityMember* muted = community.FindByName(1, name))
            community.mutes.erase(muted->playerId);
        community.listeners.Community().OnCommunityChanged(1);
    }

    void JoinClub(CommunityModel& community, const char16_t* name) const override
    {
        CopyWide(community.clubName, name);
        // The grade is written directly, without a result method in between. EditCommunityList
        // later reads it for the player's own record when the list has no entry for them.
        community.clubGrade = 1;
        community.listeners.Community().OnCommunityChanged(2);
    }

    void CreateClub(CommunityModel& community, const char16_t* name, const char16_t*) const override
    {
        community.OnCreateClubResult(0, name);
    }

    void SetClubDescription(CommunityModel& community, const char16_t* text) const override
    {
        community.OnClubDescription(text);
    }

    void DisbandClub(CommunityModel& community) const override { community.OnClubDisbanded(); }

    void SearchClubs(CommunityModel& community, int page, int count, const char16_t* keyword) const override
    {
        // There is no directory of clubs: the list holds the player's own club, if any, on its
        // one page; a search finds it by a part of its name.
        std::vector<ClubEntry> clubs;
        const std::u16string_view name(community.clubName);
        // A null or empty keyword matches the player's club. Otherwise the keyword must occur in
        // the name exactly, case included: "RUN" finds "NIGHT RUN", "run" does not. Without a club
        // nothing is found, whatever the keyword.
        const bool found = community.HasClub() &&
                           (!keyword || !keyword[0] || name.find(std::u16string_view(keyword)) != std::u16string_view::npos);
        if (found) {
            ClubEntry club;
            CopyWide(club.clubName, community.clubName);
            CopyWide(club.description, community.clubIntroduction);
            // The club's master is the member of grade 6. If no member has that grade, the
            // master's name stays as ClubEntry sets it up.
            for (const auto& entry : community.clubMembers)
                if (entry.second.grade == 6)
                    CopyWide(club.masterName, entry.second.name);
            MakeTimeStamp(club.timeStamp);
            club.memberCount = static_cast<std::uint32_t>(community.clubMembers.size());
            // The entry is delivered on page 0 only, and only if the caller has room for one.
            if (page == 0 && count > 0)
                clubs.push_back(club);
        }
        // The first value is the total found, the third the number on this page. Asking for page 1
        // when the club matches therefore gives a total of 1 with 0 entries.
        community.listeners.Community().OnClubList(found ? 1 : 0, page, static_cast<int>(clubs.size()), clubs.data());
    }

    void SendMail(CommunityModel& community, const char16_t* receiver, const char16_t* title,
                  const char16_t* text) const override
    {
        const char16_t* player = community.garage.GetPlayerName();
        // Mail to another name, or to no name, is answered with 1 and goes no further. The null
        // test has to come first, as it guards the comparison.
        if (!receiver || !SameName(receiver, player)) {
            community.listeners.Community().OnRecv1042(1);
            return;
        }
        MailItem item;
        item.mailId = CommunityModel::nextOfflineMailId++;
        MakeTimeStamp(item.timeStamp);
        CopyWide(item.senderName, player);
        CopyWide(item.title, title);
        CopyWide(item.text, text);
        // The order matters: the sender's answer comes first, then the mail is kept, and only then
        // is its arrival announced. A listener that looks for the new mail on OnRecv1043 finds
        // KeepMail already done.
        community.listeners.Community().OnRecv1042(0);
        community.KeepMail(item);
        community.listeners.Community().OnRecv1043();
    }

    void MailAction(int, std::uint32_t) const override {}

    // The requested name is not looked at: the answer is the player's own profile, gathered from
    // the garage and the club name in the community model.
    void RequestPlayerProfile(CommunityModel& community, const char16_t*) const override
    {
        const GarageModel& garage = community.garage;
        PlayerProfile profile;
        CopyWide(profile.name, garage.GetPlayerName());
        CopyWide(profile.clubName, community.clubName);
        CopyWide(profile.furtherText, garage.GetPlayerName());
        profile.ownedCarCount = static_cast<std::uint32_t>(garage.GetOwnedCars().size());
        profile.licenseLevel = garage.GetLicenseLevel();
        community.listeners.Community().OnRecv1143(profile);
    }

    void SendChat(CommunityModel& community, int location, int type, const char16_t* text) const override
    {
        // The line comes back as if received from the network, with the player as its sender, so
        // it takes the same path as anybody's chat.
        community.OnChatReceived(location, type, community.garage.GetPlayerName(), text);
    }

    void ChatAll(CommunityModel& community, int, const char16_t* text) const override
    {
        SayOwnLine(community, CommunityModel::kChatLobby, text);
    }

    void ChatClub(CommunityModel& community, int, const char16_t* text) const override
    {
        SayOwnLine(community, CommunityModel::kChatClub, text);
    }

    void WhereIs(CommunityModel& community, const char16_t* name) const override
    {
        // Any name is answered with the player's own location. The room title goes along only for
        // location 1, the one CreateChannel sets; elsewhere the title is empty.
        const int location = static_cast<int>(community.room.GetLocation());
        community.OnPlayerLocation(name, location, location == 1 ? community.room.GetRoomTitle() : u"");
    }

private:
    // The player's own line in the chat of that kind, as "[name]: text".
    static void SayOwnLine(CommunityModel& community, int kind, const char16_t* text)
    {
        const char16_t* player = community.garage.GetPlayerName();
        // The typed text goes in as an argument and not as part of the format, so a percent sign
        // in it is not taken for a placeholder. The arguments must keep the order of the format:
        // name, then text.
        community.AddFormattedLine(kind, player, CommunityModel::kChatLineSize, true, u"[%s]: %s", {player, text});
    }
};

const CommunityLink& OfflineCommunityLink() { return OneSide<OfflineCommunity>(); }

// Offline the player's room is the only one, and every seat's request is granted at once.
class OfflineRoom final : public RoomLink {
public:
    // There is no channel list offline: nobody ever hears of one.
    void RequestChannelList(std::uint8_t, std::uint16_t) const override {}

    void RequestLobbyPlayers(GameSession& session, std::uint16_t) const override
    {
        // The lobby is filled with eight made-up players, from "Player1" with value 0 to "Player8"
        // with value 70. The count given to the listener must match the size of this array.
        LobbyUser users[8];
        for (int n = 0; n < 8; ++n) {
            SafeSwprintf(users[n].name, kPlayerNameSize, u"Player%d", n + 1);
            users[n].value = static_cast<std::uint32_t>(n * 10);
        }
        session.listeners.Room().OnEnterLobby(8, users);
    }

    void CreateChannel(GameSession& session, const ChannelSettings&) const override
    {
        // Room id and location are set before the listener is told, so a screen that reads them on
        // the result sees the new room. The settings play no part in the answer.
        session.room.SetRoomId(1);
        session.SetLocation(1);
        session.listeners.Room().OnCreateChannelResult(1);
    }

    void LeaveChannel() const override {}

    void ReportLatency(GameSession& session, std::uint32_t latency) const override
    {
        // The latency is stored first because the listener gets the room's whole latency table,
        // which must already hold the new value.
        session.room.SetMyLatency(latency);
        session.listeners.Room().OnRecv1018(session.room.GetMySlot(), session.room.GetLatencies());
    }

    void SetReady(GameSession& session, bool ready) const override
    {
        session.OnSeatReady(session.room.GetMySlot(), ready ? 1 : 0);
    }

    void SetCourse(GameSession& session, int courseId, int stage, int laps) const override
    {
        session.OnCourseChanged(courseId, stage, laps);
    }

    void SetStage(GameSession& session, int stage, int laps) const override
    {
        // Unlike SetCourse, this goes straight to the room listeners and does not pass through the
        // session's own course change.
        session.listeners.Room().OnStageChanged(stage, laps);
    }

    void ReportLaps(int, int) const override {}

    void SetRoomFlagB(GameSession& session, bool value) const override { session.OnRoomFlagB(value ? 1 : 0); }
    void SendRoomText(const char16_t*) const override {}
    void SetSeatState(GameSession& session, int seat, int state) const override { session.OnSeatState(seat, state); }
    void SetFreeSeatsState(GameSession& session, int state) const override { session.OnFreeSeatsState(state); }
    // Nobody else sits in an offline room.
    void BanPlayer(const char16_t*) const override {}
    void SetRoomTitle(GameSession& session, const char16_t* title) const override { session.OnRoomTitle(title); }
    void SendMyCarInfo(const CarSummary&, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) const override {}
    void InitiateCourseLoading(GameSession& session) const override { session.BeginCourseLoading(); }
    // The quick race is where a course of two sides is raced offline: its seats split between them.
    bool QuickRaceTakesDualCourses() const override { return true; }
};

// Offline the race begins as soon as the player's car has loaded, and the profile keeps the
// laps and the results.
class OfflineRace final : public RaceLink {
public:
    void ReportLoaded(GameSession& session) const override
    {
        // Empty records: a listener may read them whatever the count says.
        const RaceRecord none[kDriverSlotCount] = {};
        // The course may be missing, in which case the game mode alone decides. The jump test
        // comes before the time attack test, so a jump course gets the short start even in time
        // attack.
        const Course* course = session.GetCourseOfId(static_cast<int>(session.GetCourseId()));
        if (course && course->IsJumpMode())
            session.listeners.Race().OnBeginRaceShort(0);
        else if (session.GetGameMode() == kGameModeTimeAttack)
            session.listeners.Race().OnBeginRaceWithRecords(0, 0, 0, none);
        else
            session.listeners.Race().OnBeginRace(0, 0, 0, none);
    }

    void ReportJump(GameSession& session, const JumpResult& jump) const override
    {
        session.listeners.Race().OnJumpResult(jump);
    }

    void ReportLap(GameSession& session, int lap, std::uint32_t time) const override
    {
        // In time attack the lap time is reported by itself before the general lap update. The lap
        // is recorded last, after the listeners have been called.
        if (session.GetGameMode() == kGameModeTimeAttack)
            session.listeners.Race().OnRecv1158(time);
        session.listeners.Race().OnLapUpdate(session.GetMySlot(), lap, time);
        RecordOfflineLap(static_cast<std::int32_t>(time));
    }

    // Nobody waits on the start offline.
    void NotifyCountdownEnd() const override {}

    void RequestBestRecords(GameSession& session) const override
    {
        constexpr int kOfflineBestRecords = 3;
        RaceRecord records[kOfflineBestRecords];
        // The return value says how many records were found, and the first is read only if there
        // is one. With two found and a first time of 61500, the listener gets 61500 as the best
        // time, but still a count of 3, the fixed size of the array.
        const int held = OfflineBestRecords(records, kOfflineBestRecords);
        // Every record is the player's own: the first value is the player's best time.
        const std::uint32_t ownBest = held > 0 ? records[0].first : 0;
        session.listeners.Room().OnRecv1169(ownBest, kOfflineBestRecords, records);
    }

    void EndRace(GameSession&, int count, const int* seats, int driftScore, const Price& basePrice) const override
    {
        EndOfflineRace(count, seats, driftScore, basePrice);
    }

    // Nothing is sent, so the upload is reported as done within the same call and the race model
    // does not wait.
    void UploadFiles(RaceModel& race) const override { race.OnUploadFilesDone(); }

    // No best runs to fetch: the race goes on at once.
    void StartBestDownloads(RaceModel& race) const override { race.listeners.Race().OnRestartRace(); }
};

// Offline the licence rewards are worked out here; the server decides them online.
class OfflineProgress final : public ProgressLink {
public:
    void ReportQuestStep(const QuestKey&, int) const override {}
    bool RequestLicenseRecords(int) const override { return false; }

    void ReportLicenseResult(GameSession& session, int mission, int oldMedal, int medal, std::int32_t) const override
    {
        RewardRecord rewards[ProgressModel::kMaxQuestUpdateRewards];
        int count = 0;
        // Rewards are looked up only for a better medal. Going from medal 1 to 3 asks for the
        // rewards between them; repeating medal 3 leaves the count at 0. The quest update is sent
        // in both cases, so the result is always answered.
        if (medal > oldMedal)
            count = GetLicenseRewards(mission, oldMedal, medal, rewards, SessionLicenseRewardContext());
        QuestKey key;
        // A licence result travels as a quest update: the group marks it as a licence mission and
        // the item carries the mission number.
        key.group = ProgressModel::kLicenseMissionGroup;
        key.item = static_cast<std::uint32_t>(mission);
        session.OnQuestUpdate(key, count, rewards);
    }
};

// Offline no server closes: leaving is answered at once.
class OfflineConnection final : public ConnectionLink {
public:
    // An exit request ends in the same listener call as a lost server, while Logout asks the
    // listener to quit. Both run before the call returns, so the session should not be relied on
    // afterwards without checking what the listener did.
    void RequestExit(GameSession& session) const override { session.listeners.Connection().OnServerLost(); }
    void Logout(GameSession& session) const override { session.listeners.Connection().Quit(); }
};

const RoomLink& OfflineRoomLink() { return OneSide<OfflineRoom>(); }

const RaceLink& OfflineRaceLink() { return OneSide<OfflineRace>(); }

const ProgressLink& OfflineProgressLink() { return OneSide<OfflineProgress>(); }

const ConnectionLink& OfflineConnectionLink() { return OneSide<OfflineConnection>(); }

// From here on the functions bring the offline game's data into the session. They pass it straight
// to the session's methods and keep nothing themselves.
void OfflineAnswers::LoadPlayer(GameSession& session, const PlayerInfo& info)
{
    session.SetPlayerInfo(info);
}

void OfflineAnswers::LoadStateGroups(GameSession& session, const std::vector<StateGroupEntry>& groups)
{
    session.SetStateGroups(groups);
}

void OfflineAnswers::LoadItemList(GameSession& session, const std::vector<ItemInfo>& items)
{
    session.SetItemList(items);
}

void OfflineAnswers::LoadCommunityList(GameSession& session, int kind, int count, const CommunityMember* members)
{
    session.OnCommunityList(kind, count, members);
}

void OfflineAnswers::TakeSeat(GameSession& session, int mode, int seat, const RoomSlot& record)
{
    session.UserJoinedCh(mode, seat, record);
}

void OfflineAnswers::LeaveSeat(GameSession& session, int seat)
{
    session.UserLeftCh(seat);
}

void OfflineAnswers::GiveRewards(GameSession& session, int count, const RewardRecord* rewards)
{
    session.OnRewardList(count, rewards);
}

// The other half of OfflineRace::EndRace: that method hands the player's results out to the
// offline game, this one brings an ending back into the session.
void OfflineAnswers::EndRace(GameSession& session, const RaceEnding& ending)
{
    session.OnRaceEnding(ending);
}
