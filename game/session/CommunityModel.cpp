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
#include "game/session/CommunityText.h"
#include "game/session/GarageModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionLinks.h"
#include "game/session/SessionListeners.h"
#include "game/session/WideCopy.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

// Keeps the friends, mutes and club members as maps by player id, together with the club's own
// data, the mail and the chat line colours. Requests are checked here as far as the local lists
// allow and then mostly go through Link(), which the offline model supplies. The answers come back
// through the On... methods, which change the stored state and then tell the community listener.
// An edited list therefore changes only when its result arrives, whereas LeaveClub and MailAction
// change the local state at once.
const char16_t* GetSystemSenderName();

namespace {

// The position of a name is the message kind it colours, so the order must follow the kinds. There
// must be kMessageColourCount names: a missing one would be a null pointer, which strcmp cannot
// take.
constexpr const char* kMessageColourNames[CommunityModel::kMessageColourCount] = {
    "channel", "garage", "sysNormal", "sysError", "whisperFrom", "whisperTo", "invite", "follow", "notice", "club",
};

// The name "sysError" gives 3. A name not in the table gives 0, the place of "channel".
int MessageColourIndex(const char* name)
{
    for (int kind = 0; kind < CommunityModel::kMessageColourCount; ++kind) {
        if (std::strcmp(kMessageColourNames[kind], name) == 0)
            return kind;
    }
    return 0;
}

}  // namespace

// lastChatTime starts at the time passed in, so the chat quota already runs from construction.
// That time must come from the same clock SendChat reads.
CommunityModel::CommunityModel(GarageModel& garageModel, const RoomModel& roomModel, const OfflineModel& offlineModel,
                               SessionListeners& sessionListeners, std::uint32_t deviceNowMs)
    : garage(garageModel), room(roomModel), offline(offlineModel), listeners(sessionListeners), lastChatTime(deviceNowMs)
{
}

void CommunityModel::LoadMessageColours()
{
    DataNode* root = GetDataRoot();
    // Without the node the colours stay as they were.
    const DataNode* colours = root ? root->Find("msgColor") : nullptr;
    if (!colours)
        return;
    for (const DataNode* colour = colours->FirstChild(); colour; colour = colour->Next()) {
        MessageColour& entry = messageColours[MessageColourIndex(colour->Name())];
        // A part left out of the data counts as 0 and a missing alpha as 1, so an entry with no
        // values is opaque black.
        entry.r = colour->GetFloat("r", 0.0f);
        entry.g = colour->GetFloat("g", 0.0f);
        entry.b = colour->GetFloat("b", 0.0f);
        entry.a = colour->GetFloat("a", 1.0f);
    }
}

// Null for a kind outside the table, so the caller must check before reading the colour.
const MessageColour* CommunityModel::GetMessageColour(int kind) const
{
    if (kind < 0 || kind >= kMessageColourCount) {
        LogError("GameSession: no such chat colour; kind=%d", kind);
        return nullptr;
    }
    return &messageColours[kind];
}

// Sets the name and grade only; the member list stays as it is and no listener is told.
void CommunityModel::SetClub(const char16_t* name, std::uint32_t grade)
{
    CopyWide(clubName, name);
    clubGrade = grade;
}

// The numbers 0, 1 and 2 are the same kinds OnCommunityChanged reports. Another kind gives null,
// which callers that pass on a kind from outside must handle.
const std::map<std::uint32_t, CommunityMember>* CommunityModel::GetCommunityList(int kind) const
{
    switch (kind) {
    case 0: return &friends;
    case 1: return &mutes;
    case 2: return &clubMembers;
    default: return nullptr;
    }
}

// Shares the switch of GetCommunityList. Casting the const away is sound because this method is
// not const, so the maps it reaches are not either.
std::map<std::uint32_t, CommunityMember>* CommunityModel::List(int kind)
{
    return const_cast<std::map<std::uint32_t, CommunityMember>*>(GetCommunityList(kind));
}

// The maps are ordered by player id, so a name is found by walking the whole list. The pointer is
// good until that entry is erased or the list is cleared.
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

// Either the id or the name is enough to match.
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
    // The new list replaces the old one and is not merged with it. If an id comes twice, the later
    // record wins. No listener is told here.
    list->clear();
    for (int n = 0; n < count; ++n)
        (*list)[members[n].playerId] = members[n];
}

// Keeps the next offline id above every id reported here and never lowers it: with 5 as the next
// id, 9 raises it to 10, while 3 leaves it at 5.
void CommunityModel::KeepOfflineIdsAbove(std::uint32_t id)
{
    nextOfflineMemberId = std::max(nextOfflineMemberId, id + 1);
}

// Checks a request and hands it to the link without touching the list; OnEditCommunityResult makes
// the change. A badly formed name is answered in the chat, the other refusals by a message.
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
    // The player's own name is refused, except for removing it from the club list (kind 2,
    // operation 1).
    if (SameName(name, garage.GetPlayerName()) && !(kind == 2 && operation == 1)) {
        ShowMessage("str_impossible");
        return;
    }
    // Only adding is checked against the lists. A removal goes to the link even when the name is
    // not listed here.
    if (operation == 0) {
        if (list->size() >= static_cast<std::size_t>(kMaxListMembers)) {
            ShowMessage("str_cannot_add_anymore");
            return;
        }
        if (FindByName(kind, name)) {
            ShowMessage("str_already_exist");
            return;
        }
        // A player cannot be both friend and muted, so the other list must be free of the name
        // first.
        if (kind == 0 && IsMuted(name)) {
            ShowMessage("str_already_exist_mute");
            return;
        }
        if (kind == 1 && IsFriend(name)) {
            ShowMessage("str_already_exist_friend");
            return;
        }
    }
    Link().EditCommunityList(*this, kind, operation, name);
}

void CommunityModel::OnEditCommunityResult(int result, int kind, int operation, const CommunityMember& member)
{
    // A failed edit shows its reason and returns before the lists or the listener are touched.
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
        // A full list still accepts a player it already holds, because that replaces the entry and
        // does not add one.
        if (list->size() >= static_cast<std::size_t>(kMaxListMembers) && !list->count(member.playerId)) {
            LogError("GameSession: community list full, member dropped; kind=%d", kind);
            return;
        }
        (*list)[member.playerId] = member;
        break;
    case 1:
        // member is read again after the erase, so it must not refer to the entry in the list
        // itself.
        list->erase(member.playerId);
        if (kind == 2 && IsPlayer(member)) {
            // The grade is read before ClearClub sets it to 0. Grade 1 is what OnJoinClubResult
            // gives, so the player is told of a rejection; with another grade, of a removal.
            ShowMessage(clubGrade == 1 ? "str_rejected_from_club" : "str_removed_from_club");
            ClearClub();
        }
        break;
    case 2:
    case 3: {
        // Both operations set a member's grade; an id not in the list is passed over.
        auto entry = list->find(member.playerId);
        if (entry != list->end())
            entry->second.grade = member.grade;
        if (IsPlayer(member)) {
            // Tests the old grade before it is overwritten: a player who was at grade 1 is told of
            // having joined, while a later change of grade shows nothing.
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
        // The old state must be compared before it is replaced below. A login is told only on the
        // step from 0 to 1, so going from 2 to 1 adds no line.
        if (member.online == 0 && online == 1)
            AddSystemLine(kChatSystem, "str_friend_login", kShortLineSize, {static_cast<const char16_t*>(member.name)});
        else if (online == 0)
            AddSystemLine(kChatSystem, "str_friend_logout", kShortLineSize, {static_cast<const char16_t*>(member.name)});
        member.online = static_cast<std::uint32_t>(online);
        listeners.Community().OnCommunityChanged(0);
    }
    // The same player can also be in the club or among the mutes. Those lists take the new state
    // without a chat line, and each one that changed is reported by its own kind.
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
    // Empties all the club state together, so no old text or member shows up in a later club. It
    // tells no listener; its callers do that afterwards.
    clubName[0] = 0;
    clubIntroduction[0] = 0;
    clubDescription[0] = 0;
    clubGrade = 0;
    clubMembers.clear();
}

void CommunityModel::JoinClub(const char16_t* name)
{
    Link().JoinClub(*this, name);
}

void CommunityModel::OnJoinClubResult(int error, const char16_t* name)
{
    // A failure leaves the current club state as it is.
    if (error != 0) {
        ShowMessage("str_join_club_fail");
        return;
    }
    CopyWide(clubName, name);
    // Grade 1 marks the joined but not yet raised state that OnEditCommunityResult tests for its
    // messages.
    clubGrade = 1;
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::CreateClub(const char16_t* name, const char16_t* introduction)
{
    // The result brings only the club's name, so the introduction is kept from here on. It is
    // stored before the link is called, so it is in place should the answer come during that call.
    CopyWide(clubIntroduction, introduction);
    Link().CreateClub(*this, name, introduction);
}

void CommunityModel::OnCreateClubResult(int error, const char16_t* name)
{
    // Takes back the introduction CreateClub stored ahead of the answer.
    if (error != 0) {
        clubIntroduction[0] = 0;
        ShowMessage("str_create_club_fail");
        return;
    }
    CopyWide(clubName, name);
    clubGrade = 6;
    // The founder is entered as the first member with the same grade as clubGrade, online, so the
    // list is not empty when the listener is told.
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
    Link().SetClubDescription(*this, text);
}

void CommunityModel::OnClubDescription(const char16_t* text)
{
    CopyWide(clubDescription, text);
    listeners.Community().OnCommunityChanged(2);
}

void CommunityModel::LeaveClub()
{
    // Does not wait for an answer: the club is gone locally and the listener told before the
    // request is sent, directly and not through Link().
    ClearClub();
    listeners.Community().OnCommunityChanged(2);
    ::SendLeaveClub();
}

void CommunityModel::DisbandClub()
{
    Link().DisbandClub(*this);
}

void CommunityModel::OnClubDisbanded()
{
    ShowMessage("str_disband_club");
    ClearClub();
    listeners.Community().OnCommunityChanged(2);
}

// Keeps both names beyond the call and hands the listener the stored copies.
void CommunityModel::OnClubInvitation(const char16_t* club, const char16_t* inviter)
{
    CopyWide(invitingClub, club);
    CopyWide(invitingPlayer, inviter);
    listeners.Community().OnClubInvitation(invitingClub, invitingPlayer);
}

// A null keyword stands for the plain list without a search.
void CommunityModel::RequestClubList(int page, int count)
{
    SearchClubs(page, count, nullptr);
}

void CommunityModel::SearchClubs(int page, int count, const char16_t* keyword)
{
    Link().SearchClubs(*this, page, count, keyword);
}

// Mail and profiles --------------------------------------------------------------------------------

void CommunityModel::SendMail(const char16_t* receiver, const char16_t* title, const char16_t* text)
{
    Link().SendMail(*this, receiver, title, text);
}

void CommunityModel::KeepMail(const MailItem& item)
{
    mail.push_back(item);
    if (mail.size() <= static_cast<std::size_t>(kMaxMail)) {
        // A mail that fits arms the warning again. With the list full, the first extra mail is
        // logged and the following ones are not; once a mail has been deleted and a new one fits,
        // the next overflow is logged again.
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
    // The gift goes into the garage before the listener hears of the mail, so a scene that reacts
    // to it finds the car and part there.
    garage.AddOwnedCar(car, true);
    // A part counts only with both ids set; otherwise the mail brings no part.
    if (part.partId != 0 && part.itemId != 0)
        garage.AddOwnedPart(part);
    KeepMail(item);
    listeners.Community().OnRecv1043();
}

void CommunityModel::MailAction(int action, std::uint32_t mailId)
{
    // Action 0 marks the mail as read and 1 deletes it. The loop must stop after the erase, which
    // makes the iterator invalid. The link is told even when no mail here has that id.
    for (auto it = mail.begin(); it != mail.end(); ++it) {
        if (it->mailId != mailId)
            continue;
        if (action == 0)
            it->read = 1;
        else if (action == 1)
            mail.erase(it);
        break;
    }
    Link().MailAction(action, mailId);
}

void CommunityModel::RequestPlayerProfile(const char16_t* name)
{
    if (!name)
        return;
    Link().RequestPlayerProfile(*this, name);
}

// Asked for at each request and not kept, so a different link from the offline model takes effect
// with the next request.
const CommunityLink& CommunityModel::Link() const
{
    return offline.Community();
}
