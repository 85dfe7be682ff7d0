// The community side of CommunityModel: friends, mutes and club members, the club, mail and
// profiles, online and offline.

#include "game/session/CommunityModel.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "net/Network.h"
#include "net/ProtocolFields.h"
#include "game/session/GarageModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionListeners.h"
#include "game/session/WideCopy.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

const char16_t* GetSystemSenderName();

namespace {

// The offline answers' counters, process-wide: community ids from 1000, mail ids from 1.
std::uint32_t gNextOfflineCommunityId = 1000;
std::uint32_t gNextOfflineMailId = 1;

constexpr const char* kMessageColourNames[CommunityModel::kMessageColourCount] = {
    "channel", "garage", "sysNormal", "sysError", "whisperFrom", "whisperTo", "invite", "follow", "notice", "club",
};

int MessageColourIndex(const char* name)
{
    for (int kind = 0; kind < CommunityModel::kMessageColourCount; ++kind) {
        if (std::strcmp(kMessageColourNames[kind], name) == 0)
            return kind;
    }
    return 0;
}

const char16_t* NameErrorText(int code)
{
    static const char* const kKeys[] = {"str_uname_too_short", "str_uname_too_long", "str_uname_unsupported_lang",
                                        "str_uname_mixup", "str_uname_abuse"};
    return code >= 1 && code <= 5 ? LookupString(kKeys[code - 1]) : u"";
}

std::u16string Cut(const char16_t* text, std::size_t max)
{
    return std::u16string(text ? text : u"", text ? WcsLengthN(text, max) : 0);
}

bool SameName(const char16_t* a, const char16_t* b)
{
    char16_t left[kPlayerNameSize];
    char16_t right[kPlayerNameSize];
    SafeWcscpyLower(left, kPlayerNameSize, a);
    SafeWcscpyLower(right, kPlayerNameSize, b);
    return WcsEqual(left, right);
}

// "%d%02d%02d%02d%02d%02d" of the local time now.
void MakeTimeStamp(char (&out)[kTimeStampSize])
{
    const std::time_t t = std::time(nullptr);
    std::tm local = {};
    localtime_r(&t, &local);
    SafeSnprintf(out, kTimeStampSize, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

CommunityModel::CommunityModel(GarageModel& garageModel, const RoomModel& roomModel, const OfflineModel& offlineModel,
                               SessionListeners& sessionListeners, std::uint32_t deviceNowMs)
    : garage(garageModel), room(roomModel), offline(offlineModel), listeners(sessionListeners), lastChatTime(deviceNowMs)
{
}

void CommunityModel::LoadMessageColours()
{
    DataNode* root = GetDataRoot();
    const DataNode* colours = root ? root->Find("msgColor") : nullptr;
    if (!colours)
        return;
    for (const DataNode* colour = colours->FirstChild(); colour; colour = colour->Next()) {
        MessageColour& entry = messageColours[MessageColourIndex(colour->Name())];
        entry.r = colour->GetFloat("r", 0.0f);
        entry.g = colour->GetFloat("g", 0.0f);
        entry.b = colour->GetFloat("b", 0.0f);
        entry.a = colour->GetFloat("a", 1.0f);
    }
}

const MessageColour* CommunityModel::GetMessageColour(int kind) const
{
    if (kind < 0 || kind >= kMessageColourCount) {
        LogError("GameSession: no such chat colour; kind=%d", kind);
        return nullptr;
    }
    return &messageColours[kind];
}

void CommunityModel::SetClub(const char16_t* name, std::uint32_t grade)
{
    CopyWide(clubName, name);
    clubGrade = grade;
}

const std::map<std::uint32_t, CommunityMember>* CommunityModel::GetCommunityList(int kind) const
{
    switch (kind) {
    case 0: return &friends;
    case 1: return &mutes;
    case 2: return &clubMembers;
    default: return nullptr;
    }
}

std::map<std::uint32_t, CommunityMember>* CommunityModel::List(int kind)
{
    return const_cast<std::map<std::uint32_t, CommunityMember>*>(GetCommunityList(kind));
}

const CommunityMember* CommunityModel::FindByName(int kind, const char16_t* name) const
{
    const std::map<std::uint32_t, CommunityMember>* list = GetCommunityList(kind);
    if (!list || !name)
        return nullptr;
    for (const auto& [id, member] : *list) {
        if (SameName(member.name, name))
            return &member;
    }
    return nullptr;
}

bool CommunityModel::IsFriend(const char16_t* name) const
{
    return FindByName(0, name) != nullptr;
}

bool CommunityModel::IsMuted(const char16_t* name) const
{
    return FindByName(1, name) != nullptr;
}

bool CommunityModel::IsPlayer(const CommunityMember& member) const
{
    return member.playerId == garage.GetPlayerId() || SameName(member.name, garage.GetPlayerName());
}

// Friends, mutes and club members ----------------------------------------------------------------------

void CommunityModel::OnCommunityList(int kind, int count, const CommunityMember* members)
{
    std::map<std::uint32_t, CommunityMember>* list = List(kind);
    if (!list)
        return;
    list->clear();
    for (int n = 0; n < count; ++n)
        (*list)[members[n].playerId] = members[n];
}

void CommunityModel::KeepOfflineIdsAbove(std::uint32_t id)
{
    gNextOfflineCommunityId = std::max(gNextOfflineCommunityId, id + 1);
}

void CommunityModel::EditCommunityList(int kind, int operation, const char16_t* name)
{
    const int check = ValidatePlayerName(name);
    if (check != kNameOk) {
        AddChatMessage(kChatError, GetSystemSenderName(), NameErrorText(check));
        return;
    }
    std::map<std::uint32_t, CommunityMember>* list = List(kind);
    if (!list) {
        LogError("GameSession: no such community list; kind=%d", kind);
        return;
    }
    if (SameName(name, garage.GetPlayerName()) && !(kind == 2 && operation == 1)) {
        ShowMessage("str_impossible");
        return;
    }
    if (operation == 0) {
        if (list->size() >= static_cast<std::size_t>(kMaxListMembers)) {
            ShowMessage("str_cannot_add_anymore");
            return;
        }
        if (FindByName(kind, name)) {
            ShowMessage("str_already_exist");
            return;
        }
        if (kind == 0 && IsMuted(name)) {
            ShowMessage("str_already_exist_mute");
            return;
        }
        if (kind == 1 && IsFriend(name)) {
            ShowMessage("str_already_exist_friend");
            return;
        }
    }
    if (!offline.IsOffline()) {
        ::SendEditCommunity(static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(operation), name);
        return;
    }
    CommunityMember record;
    SafeWcscpyUpper(record.name, kPlayerNameSize, name);
    // Offline nobody but the player is online.
    record.online = SameName(name, garage.GetPlayerName()) ? 1 : 0;
    if (operation == 0) {
        record.playerId = gNextOfflineCommunityId++;
        record.grade = kind == 2 ? 2 : 0;
    } else if (const CommunityMember* existing = FindByName(kind, name)) {
        record.playerId = existing->playerId;
        record.grade = existing->grade;
    } else if (SameName(name, garage.GetPlayerName())) {
        record.playerId = garage.GetPlayerId();
        record.grade = clubGrade;
    } else {
        OnEditCommunityResult(1, kind, operation, record);
        return;
    }
    if (operation == 2)
        ++record.grade;
    else if (operation == 3 && record.grade > 0)
        --record.grade;
    OnEditCommunityResult(0, kind, operation, record);
}

void CommunityModel::OnEditCommunityResult(int result, int kind, int operation, const CommunityMember& member)
{
    if (result != 0) {
        switch (result) {
        case 2: ShowMessage("str_player_in_racing"); break;
        case 3:
        case 4: ShowMessage("str_player_reject"); break;
        case 5: ShowMessage("str_player_has_club"); break;
        default: ShowMessage("str_not_exist"); break;
        }
        return;
    }
    std::map<std::uint32_t, CommunityMember>* list = List(kind);
    if (!list) {
        LogError("GameSession: community edit of no list dropped; kind=%d", kind);
        return;
    }
    switch (operation) {
    case 0:
        if (list->size() >= static_cast<std::size_t>(kMaxListMembers) && !list->count(member.playerId)) {
            LogError("GameSession: community list full, member dropped; kind=%d", kind);
            return;
        }
        (*list)[member.playerId] = member;
        break;
    case 1:
        list->erase(member.playerId);
        if (kind == 2 && IsPlayer(member)) {
            ShowMessage(clubGrade == 1 ? "str_rejected_from_club" : "str_removed_from_club");
            ClearClub();
        }
        break;
    case 2:
    case 3: {
        auto entry = list->find(member.playerId);
        if (entry != list->end())
            entry->second.grade = member.grade;
        if (IsPlayer(member)) {
            if (clubGrade == 1)
                ShowMessage("str_joined_from_club");
            clubGrade = member.grade;
        }
        break;
    }
    default: break;
    }
    listeners.Community().OnCommunityChanged(kind);
}

void CommunityModel::OnFriendStatus(std::uint32_t playerId, int online)
{
    auto entry = friends.find(playerId);
    if (entry != friends.end()) {
        CommunityMember& member = entry->second;
        if (member.online == 0 && online == 1)
            AddSystemLine(kChatSystem, "str_friend_login", kShortLineSize, {static_cast<const char16_t*>(member.name)});
        else if (online == 0)
            AddSystemLine(kChatSystem, "str_friend_logout", kShortLineSize, {static_cast<const char16_t*>(member.name)});
        member.online = static_cast<std::uint32_t>(online);
        listeners.Community().OnCommunityChanged(0);
    }
    for (int kind = 1; kind <= 2; ++kind) {
        std::map<std::uint32_t, CommunityMember>* list = List(kind);
        auto found = list->find(playerId);
        if (found == list->end())
            continue;
        found->second.online = static_cast<std::uint32_t>(online);
        listeners.Community().OnCommunityChanged(kind);
    }
}

// The club -----------------------------------------------------------------------------------------

void CommunityModel::ClearClub()
{
    clubName[0] = 0;
    clubIntroduction[0] = 0;
    clubDescription[0] = 0;
    clubGrade = 0;
    clubMembers.clear();
}

void CommunityModel::JoinClub(const char16_t* name)
{
    if (!offline.IsOffline()) {
        ::SendJoinClub(Cut(name, kMaxSentClubName).c_str());
        return;
    }
    CopyWide(clubName, name);
    clubGrade = 1;
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::OnJoinClubResult(int error, const char16_t* name)
{
    if (error != 0) {
        ShowMessage("str_join_club_fail");
        return;
    }
    CopyWide(clubName, name);
    clubGrade = 1;
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::CreateClub(const char16_t* name, const char16_t* introduction)
{
    CopyWide(clubIntroduction, introduction);
    if (!offline.IsOffline()) {
        ::SendCreateClub(Cut(name, kMaxSentClubName).c_str(), Cut(introduction, kMaxSentIntroduction).c_str());
        return;
    }
    OnCreateClubResult(0, name);
}

void CommunityModel::OnCreateClubResult(int error, const char16_t* name)
{
    if (error != 0) {
        clubIntroduction[0] = 0;
        ShowMessage("str_create_club_fail");
        return;
    }
    CopyWide(clubName, name);
    clubGrade = 6;
    CommunityMember self;
    CopyWide(self.name, garage.GetPlayerName());
    self.playerId = garage.GetPlayerId();
    self.grade = 6;
    self.online = 1;
    clubMembers[self.playerId] = self;
    ShowMessage("str_create_club_okay");
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::SetClubDescription(const char16_t* text)
{
    if (!offline.IsOffline()) {
        ::SendClubDescription(Cut(text, kMaxSentDescription).c_str());
        return;
    }
    OnClubDescription(text);
}

void CommunityModel::OnClubDescription(const char16_t* text)
{
    CopyWide(clubDescription, text);
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::LeaveClub()
{
    ClearClub();
    listeners.Community().OnCommunityChanged(2);
    ::SendLeaveClub();
}

void CommunityModel::DisbandClub()
{
    if (!offline.IsOffline()) {
        ::SendDisbandClub();
        return;
    }
    OnClubDisbanded();
}

void CommunityModel::OnClubDisbanded()
{
    ShowMessage("str_disband_club");
    ClearClub();
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::OnClubInvitation(const char16_t* club, const char16_t* inviter)
{
    CopyWide(invitingClub, club);
    CopyWide(invitingPlayer, inviter);
    listeners.Community().OnClubInvitation(invitingClub, invitingPlayer);
}

void CommunityModel::RequestClubList(int page, int count)
{
    SearchClubs(page, count, nullptr);
}

void CommunityModel::SearchClubs(int page, int count, const char16_t* keyword)
{
    if (!offline.IsOffline()) {
        if (keyword)
            ::SendClubSearch(static_cast<std::uint16_t>(page), static_cast<std::uint16_t>(count),
                             Cut(keyword, kMaxSentClubName).c_str());
        else
            ::SendClubListRequest(static_cast<std::uint16_t>(page), static_cast<std::uint16_t>(count));
        return;
    }
    // Offline there is no directory of clubs: the list holds the player's own club, if any, on
    // its one page; a search finds it by a part of its name.
    std::vector<ClubEntry> clubs;
    const bool found = HasClub() && (!keyword || !keyword[0] ||
                                     std::u16string_view(clubName).find(std::u16string_view(keyword)) != std::u16string_view::npos);
    if (found) {
        ClubEntry club;
        CopyWide(club.clubName, clubName);
        CopyWide(club.description, clubIntroduction);
        for (const auto& entry : clubMembers)
            if (entry.second.grade == 6)
                CopyWide(club.masterName, entry.second.name);
        MakeTimeStamp(club.timeStamp);
        club.memberCount = static_cast<std::uint32_t>(clubMembers.size());
        if (page == 0 && count > 0)
            clubs.push_back(club);
    }
    listeners.Community().OnClubList(found ? 1 : 0, page, static_cast<int>(clubs.size()), clubs.data());
}

// Mail and profiles --------------------------------------------------------------------------------

void CommunityModel::SendMail(const char16_t* receiver, const char16_t* title, const char16_t* text)
{
    if (!offline.IsOffline()) {
        ::SendMailMessage(Cut(receiver, kMaxSentName).c_str(), Cut(title, kMaxSentMailTitle).c_str(),
                          Cut(text, kMaxSentMailText).c_str());
        return;
    }
    if (!receiver || !SameName(receiver, garage.GetPlayerName())) {
        listeners.Community().OnRecv1042(1);
        return;
    }
    MailItem item;
    item.mailId = gNextOfflineMailId++;
    MakeTimeStamp(item.timeStamp);
    CopyWide(item.senderName, garage.GetPlayerName());
    CopyWide(item.title, title);
    CopyWide(item.text, text);
    listeners.Community().OnRecv1042(0);
    KeepMail(item);
    listeners.Community().OnRecv1043();
}

void CommunityModel::KeepMail(const MailItem& item)
{
    mail.push_back(item);
    if (mail.size() <= static_cast<std::size_t>(kMaxMail)) {
        mailFullSaid = false;
        return;
    }
    // As the chat's history: the oldest goes, and a flood is one line, not one a mail.
    mail.erase(mail.begin());
    if (!mailFullSaid)
        LogWarning("GameSession: the mail list is full, the oldest mails dropped; max=%d", kMaxMail);
    mailFullSaid = true;
}

void CommunityModel::OnSendMailResult(int result)
{
    listeners.Community().OnRecv1042(result);
}

void CommunityModel::OnMail(const MailItem& item)
{
    KeepMail(item);
    listeners.Community().OnRecv1043();
}

void CommunityModel::OnMailGift(const MailItem& item, const OwnedCar& car, const OwnedPart& part)
{
    garage.AddOwnedCar(car, true);
    if (part.partId != 0 && part.itemId != 0)
        garage.AddOwnedPart(part);
    KeepMail(item);
    listeners.Community().OnRecv1043();
}

void CommunityModel::MailAction(int action, std::uint32_t mailId)
{
    for (auto it = mail.begin(); it != mail.end(); ++it) {
        if (it->mailId != mailId)
            continue;
        if (action == 0)
            it->read = 1;
        else if (action == 1)
            mail.erase(it);
        break;
    }
    if (!offline.IsOffline())
        ::SendMailAction(static_cast<std::uint16_t>(action), mailId);
}

void CommunityModel::RequestPlayerProfile(const char16_t* name)
{
    if (!name)
        return;
    if (!offline.IsOffline()) {
        ::SendProfileRequest(name);
        return;
    }
    PlayerProfile profile;
    CopyWide(profile.name, garage.GetPlayerName());
    CopyWide(profile.clubName, clubName);
    CopyWide(profile.furtherText, garage.GetPlayerName());
    profile.ownedCarCount = static_cast<std::uint32_t>(garage.GetOwnedCars().size());
    profile.licenseLevel = garage.GetLicenseLevel();
    listeners.Community().OnRecv1143(profile);
}

