// The garage's answers to the game session's events: join and create results, the move to the
// race, repairs, rewards with the car reward and present windows, invitations and follow answers.

#include "scenes/garage/GarageScene.h"

#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/session/CommunityModel.h"
#include "game/session/GarageModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "net/RecordKinds.h"
#include "render/AnimationManager.h"
#include "screens/GameWindows.h"
#include "screens/RewardWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstring>
#include <memory>

namespace {

// Reward records: the rewarded item's id is the record's fifth word.
// Chat kinds of the garage's lines.
constexpr int kInvitationLine = 6;
constexpr int kSystemLine = 7;
// Formatted messages are cut to this many characters.
constexpr std::size_t kMessageChars = 1024;

// One refused join: the server's result code and the string key of the text shown for it. Results
// 1 and 7 are not in the table, because OnJoinChannelResult answers them before it searches here.
struct JoinMessage {
    int code;
    const char* key;
};
constexpr JoinMessage kJoinMessages[] = {
    {2, "err_join"},          {3, "err_join_full"},           {4, "err_join_pwd_mismatch"},
    {5, "err_join_in_race"},  {6, "err_join_banned"},         {8, "str_observer_disallowed"},
    {9, "err_join_out_of_range"}, {10, "str_invalid_power"},
};

// The title and description shown above the rewards of one reason. A reason without a row here
// makes OnRewards stop before it opens a window, so a new reason needs its row first.
struct RewardTexts {
    int reason;
    const char* title;
    const char* description;
};
constexpr RewardTexts kRewardTexts[] = {
    {1, "str_reward_reason_quest_title", "str_reward_reason_quest_desc"},
    {2, "str_reward_reason_mission_title", "str_reward_reason_mission_desc"},
    {19, "str_reward_reason_jackpot_title", "str_reward_reason_jackpot_desc"},
    {20, "str_reward_reason_champ_title", "str_reward_reason_champ_desc"},
};

// Looks the key up and fills in args on the stack, then returns a copy, so callers can pass its
// c_str() on within the same expression.
std::u16string Format(const char* key, FormatArgs args)
{
    char16_t text[kMessageChars];
    SafeSwprintfArgs(text, kMessageChars, LookupString(key), args);
    return text;
}

}  // namespace

// --- The lobby and the race room -------------------------------------------------------------------

void NewGarageScene::OnRecv1005(std::uint32_t gameMode, std::uint32_t page, std::uint32_t pageCount, int count,
                                const ChannelInfo* channels)
{
    newChannelListWin->OnChannelListPage(gameMode, page, pageCount, count, channels);
}

void NewGarageScene::OnEnterLobby(int count, const LobbyUser* users)
{
    // The player list is dropped while the channel list is not on the screen.
    if (newChannelListWin->IsShown())
        newChannelListWin->OnLobbyPlayers(count, users);
}

void NewGarageScene::OnJoinChannelResult(std::uint8_t result, const ChannelInfo&, int, int, int)
{
    // Whatever the result, the wait for it is over, so input comes back before the cases are told
    // apart. Result 1 then starts a second wait of its own.
    HideWaitResponse();
    if (result == 1) {
        // HideWaitResponse has already closed the wait window if it was up, so this takes the next
        // modal in front.
        CloseTopModal();
        // The lobby goes, but the room window is not opened here: OnUserJoinedChannel opens it and
        // ends the new wait when a seat arrives.
        Close(newChannelListWin);
        // The room's seats come next.
        ShowWaitResponse(kWaitResponseMs);
        return;
    }
    // Result 7 shows no message; the channel list window is asked for a quick create instead.
    if (result == 7) {
        newChannelListWin->QuickCreate();
        return;
    }
    for (const JoinMessage& message : kJoinMessages) {
        // Result 3, for example, shows "err_join_full" and returns; 11 matches no row, so the loop
        // runs out and the result is only logged.
        if (message.code == result) {
            ShowMessageKey(message.key, 0);
            return;
        }
    }
    LogError("unknown join channel result=%d", result);
}

void NewGarageScene::OnCreateChannelResult(std::uint32_t roomId)
{
    HideWaitResponse();
    // A room the server did not make is no room to show: the lobby stays.
    if (roomId == 0) {
        LogError("NewGarageScene: the room was not created");
        ShowMessageKey("err_create_channel", 0);
        return;
    }
    LogInfo("Created channel; chanId=%d", static_cast<int>(roomId));
    // The maker goes straight into the room: the dialog in front, the lobby and the main menu are
    // closed and the stage cleared before the room window opens, with no second wait as after a
    // join.
    CloseTopModal();
    Close(newChannelListWin);
    Close(mainMenu);
    ClearStageFor(newChannelWin);
    if (windowManager)
        windowManager->OpenWindowByName("newChannelWin");
}

void NewGarageScene::OnOwnerChanged(int)
{
    // OpenCarChangeWindow picks the window's mode from who owns the room, so a modal one already
    // open is opened again to follow the new owner.
    if (IsModalOpen(carChangeWin))
        OpenCarChangeWindow(0);
    SetRoomRefresh();
}

void NewGarageScene::OnRecv1103(int)
{
    SetRoomRefresh();
}

void NewGarageScene::OnRecv1107(int, int, const RoomSlot&)
{
    SetRoomRefresh();
}

void NewGarageScene::OnRecv1109(const char16_t*)
{
    // Unlike the seat events around it, this one asks for a refresh only while the room window is
    // open.
    if (IsOpen(newChannelWin))
        SetRoomRefresh();
}

void NewGarageScene::OnSlotCarChanged(int seat, const RoomSlot&)
{
    if (!IsOpen(newChannelWin))
        return;
    const RoomModel* room = GetRoomModel();
    const GarageModel* garage = GetGarageModel();
    // Only a change in the owner's seat can bring up the car change window; a change in another
    // seat just refreshes the room.
    if (room && garage && seat == room->GetOwnerSlot()) {
        const std::uint32_t rating = garage->GetSelectedCarRating();
        // Both limits belong to the range. With grades 300 to 400 a rating of 400 stays inside,
        // while 401 or 299 is outside. The rating is the garage's selected car's, not one read
        // from the seat record.
        const bool outside = rating > room->GetGradeMax() || rating < room->GetGradeMin();
        // A car change window that is open but not modal is opened again even when the rating
        // fits, so that its mode is worked out anew.
        const bool modeless = IsOpen(carChangeWin) && !IsModalOpen(carChangeWin);
        if (outside || modeless)
            OpenCarChangeWindow(0);
    }
    SetRoomRefresh();
}

void NewGarageScene::OnRecv1169(std::uint32_t value, int count, const RaceRecord* records)
{
    if (newChannelWin->IsShown())
        newChannelWin->ShowBestRecords(value, count, records);
}

void NewGarageScene::OnUserJoinedChannel(int mode, int, const RoomSlot&)
{
    // The joiner's own seat (mode 2), or, from servers that announce only the others' seats to a
    // joiner, the first seat that arrives while the room is not shown yet.
    RoomModel* room = GetRoomModel();
    // Once the room window has been opened it counts as open even before it is drawn, so further
    // seats with another mode skip this block and only refresh the room.
    if (mode == 2 || (room && room->IsInRoom() && !IsOpen(newChannelWin))) {
        HideWaitResponse();
        Close(newChannelListWin);
        // The room takes the garage's place beside the top bar, as it does for its maker.
        Close(mainMenu);
        // The stage is cleared before the room window is opened, the same order as in
        // OnCreateChannelResult.
        ClearStageFor(newChannelWin);
        if (windowManager)
            windowManager->OpenWindowByName("newChannelWin");
    }
    SetRoomRefresh();
}

void NewGarageScene::OnUserLeftChannel(int)
{
    SetRoomRefresh();
}

void NewGarageScene::OnLeftChannel()
{
    // The wait is ended before the windows change, so the lobby comes up with input already given
    // back.
    HideWaitResponse();
    Close(newChannelWin);
    Open(newChannelListWin);
}

void NewGarageScene::OnSlotByteChanged(int, int)
{
    HideWaitResponse();
}

// --- The race --------------------------------------------------------------------------------------

void NewGarageScene::OnStartLoading()
{
    // The block on input is set on the scene manager, not on this scene, so it is lifted before
    // the change to the race.
    HideWaitResponse();
    ChangeScene("racing");
}

void NewGarageScene::OnRecv1046(int status)
{
    newChannelWin->OnGameStartFailed(status);
}

void NewGarageScene::OnRecv1164()
{
    HideWaitResponse();
}

// --- The garage ------------------------------------------------------------------------------------

void NewGarageScene::OnShopItems(const std::vector<ItemInfo>&, const char* shopName)
{
    // The shops' own lists are theirs to fill; the wait ends here for the others.
    if (shopName && std::strcmp(shopName, "newAgencyShopWin") == 0)
        newAgencyShopWin->OnShopItems();
    else if (shopName && std::strcmp(shopName, "newCarShopWin") == 0)
        newCarShopWin->OnShopItems();
    else if (shopName && std::strcmp(shopName, "newPartShopWin") == 0)
        newPartShopWin->OnShopItems();
    else
        HideWaitResponse();
}

void NewGarageScene::OnRecv1062(std::uint8_t result, int carId, std::uint32_t itemId, std::uint32_t, std::uint32_t)
{
    newCarShopWin->OnBuyCarResult(result, carId, itemId);
}

void NewGarageScene::OnRecv1075(std::uint8_t result, int count, const OwnedPart* parts)
{
    // The consumable items buy through the same request; their window takes its answer.
    if (IsModalOpen(consumptionItemWin)) {
        // The return keeps one answer from reaching both windows: while the consumables window is
        // modal, the part shop hears nothing of it.
        consumptionItemWin->OnBuyItemResult(result, count, parts);
        return;
    }
    newPartShopWin->OnBuyPartsResult(result, count, parts);
}

void NewGarageScene::OnPurchaseResult(std::uint8_t result, const MailItem&, int value)
{
    newCarShopWin->OnGiftCarResult(result, value);
}

void NewGarageScene::OnStaffData(std::uint8_t result, int, const StaffItem*)
{
    newAgencyShopWin->OnHireResult(result);
}

void NewGarageScene::OnRecv1077(int kind, int value)
{
    newGarageWin->OnBuySlotResult(kind, value);
}

void NewGarageScene::OnRepairResult(std::uint8_t result, std::uint32_t)
{
    // The wait window is dealt with first, so that CloseTopModal takes the dialog behind it and
    // the result message opens last, in front.
    HideWaitResponse();
    CloseTopModal();
    // Zero is the success here, unlike the join result, where it is 1. Updating the car label also
    // rebuilds the car on the stage.
    if (result == 0) {
        UpdateMoneyDisplay();
        UpdateCurrentCarLabel();
        ShowMessageKey("repair_success", 1);
    } else {
        ShowMessageKey("repair_failed", 0);
    }
}

void NewGarageScene::OnRecv1086(std::uint8_t result, int count, const IdPair* entries)
{
    if (newGarageWin->IsShown())
        newGarageWin->OnRenewStaffResult(result, count, entries);
}

// --- Invitations and following ---------------------------------------------------------------------

void NewGarageScene::OnInvited(const char16_t* invitingPlayer, const ChannelRef& room)
{
    CommunityModel* community = GetCommunityModel();
    const char16_t* name = invitingPlayer ? invitingPlayer : u"";
    // The chat line is written before the window is looked at, so an invitation leaves a trace
    // even when no window opens for it.
    if (community)
        community->AddChatMessage(kInvitationLine, LookupString("str_invite_from"), name);
    // A follow window already on the screen keeps its own target and buttons; a further invitation
    // does not replace them.
    if (newFollowWin->IsShown())
        return;
    auto* follow = newFollowWin;
    follow->SetTitle(LookupString("str_invite"));
    follow->SetTarget(Format("str_invite_from", {name}).c_str());
    follow->SetButtons("cmd_accept", "cmd_reject");
    // Only a present value of 1 hands the room to the window and opens it.
    if (room.present == 1) {
        follow->SetFollowInfo(room);
        OpenModal(newFollowWin);
    }
}

void NewGarageScene::OnFollowPlayerInfo(std::uint8_t result, const char16_t* player, const ChannelRef& room)
{
    CommunityModel* community = GetCommunityModel();
    // The refusals below are answered with chat lines, so without the community model there is
    // nowhere to put them and the whole answer is dropped.
    if (!community)
        return;
    const char16_t* name = player ? player : u"";
    const char16_t* system = u"";
    // Captures by reference, which holds because the lambda is called only inside this function.
    auto line = [&](const std::u16string& text) { community->AddChatMessage(kSystemLine, system, text.c_str()); };
    // Results 1 to 3 are refusals, each with its own line; 0 goes on to the room, and another
    // value is logged without telling the player.
    switch (result) {
    case 1:
        line(Format("str_cannot_find_player", {name}));
        return;
    case 2:
        line(LookupString("str_follow_racing"));
        return;
    case 3:
        line(LookupString("err_join_out_of_range"));
        return;
    case 0:
        break;
    default:
        LogInfo("The return value from server isn't okay for OnFollowPlayerInfo");
        return;
    }
    // The player was found but is in no room, so there is nothing to follow.
    if (room.present == 0) {
        line(LookupString("str_follow_not_channel"));
        return;
    }
    line(Format("str_follow_message", {name}));
    if (newFollowWin->IsShown()) {
        line(Format("str_cannot_find_player", {name}));
        return;
    }
    auto* follow = newFollowWin;
    follow->SetTitle(LookupString("str_follow"));
    follow->SetTarget(Format("str_follow_to", {name}).c_str());
    follow->SetButtons("cmd_okay", "cmd_cancel");
    if (room.present == 1) {
        follow->SetFollowInfo(room);
        OpenModal(newFollowWin);
    }
}

void NewGarageScene::OnClubInvitation(const char16_t* club, const char16_t* invitingPlayer)
{
    // Null names become empty texts, so the format always gets both of its arguments. The answer
    // comes back through the confirm window's action, "inviteClub" or "closeModal".
    const std::u16string text = Format("str_invite_club", {club ? club : u"", invitingPlayer ? invitingPlayer : u""});
    OpenConfirmWindow(text.c_str(), "inviteClub", "closeModal", nullptr);
}

// --- Rewards ---------------------------------------------------------------------------------------

void NewGarageScene::OnRewards(int reason, int count, const RewardRecord* rewards)
{
    // An empty list leaves the present window's earlier contents untouched.
    if (count <= 0 || !rewards)
        return;
    presentContent->Clear();
    const RewardTexts* texts = nullptr;
    // The loop goes by reference, so the pointer kept is into the table itself and stays valid
    // afterwards. Reason 19 ends with the jackpot row; reason 3 leaves null.
    for (const RewardTexts& entry : kRewardTexts)
        texts = entry.reason == reason ? &entry : texts;
    if (!texts) {
        LogError("Unknown reward reason: %d", reason);
        return;
    }
    presentTitle->SetText(LookupString(texts->title));
    presentContent->AddItem(LookupString(texts->description));
    bool car = false;
    for (int n = 0; n < count; ++n) {
        // A car gets its own window first. The flag then holds the present window back, and
        // CloseCarReward opens it later.
        if (rewards[n].kind == kRewardCar) {
            ShowCarReward(static_cast<std::uint32_t>(rewards[n].payload[1]));
            car = true;
        }
    }
    // Filled even when a car is showing, because CloseCarReward opens the present window without
    // filling it.
    presentRewards->SetRewards(count, rewards);
    if (!car)
        OpenModal(presentWin);
    UpdateMoneyDisplay();
}

void NewGarageScene::ShowCarReward(std::uint32_t itemId)
{
    GarageModel* garage = GetGarageModel();
    // The reward record carries only the item id; the car id comes from the owned cars and stays 0
    // when the item is not among them.
    const OwnedCar* owned = garage ? garage->FindOwnedCar(itemId) : nullptr;
    const int carId = owned ? static_cast<int>(owned->carId) : 0;
    displayGradCar->SetShownCar(itemId, carId);
    const char* name = IdCatalog::NameOf("car", carId);
    carGradName->SetText(name ? LookupString(name) : u"");
    Open(carGradWin);
    // No leaving while the car is shown: HandleCancel also stops at a disabled button.
    // CloseCarReward enables both again.
    prevMenuBtn->SetEnabled(false);
    logoutBtn->SetEnabled(false);
    if (SceneManager* manager = GetSceneManager()) {
        if (congBlinkLabel->GetAnimation())
            manager->GetAnimationManager()->Play(congBlinkLabel->GetAnimation(), true);
        manager->AddUpdatedWidget(displayGradCar);
    }
    carRewardShowing = true;
    SetRewardCarShowing(true);
    ExclusiveCarWidget::Set(displayGradCar);
}

void NewGarageScene::CloseCarReward()
{
    // Undoes what ShowCarReward set: the flags, the exclusive widget and the two buttons. The
    // present window that OnRewards held back then opens, already filled.
    carRewardShowing = false;
    SetRewardCarShowing(false);
    ExclusiveCarWidget::Set(nullptr);
    Close(carGradWin);
    prevMenuBtn->SetEnabled(true);
    logoutBtn->SetEnabled(true);
    OpenModal(presentWin);
}

void NewGarageScene::OnRecv1153(int, const std::vector<LicenseRecord>&)
{
    HideWaitResponse();
}

void NewGarageScene::OnRecv1143(const PlayerProfile& profile)
{
    OpenModal(userProfileWin);
    userProfileWin->SetProfile(profile);
}

void NewGarageScene::OnCommunityChanged(int kind)
{
    newCommunityWin->RefreshList(kind);
}

void NewGarageScene::OnClubList(int pageCount, int page, int count, const ClubEntry* clubs)
{
    newCommunityWin->OnClubList(pageCount, page, count, clubs);
}

void NewGarageScene::OnRecv1042(int result)
{
    newCommunityWin->OnMailSendResult(result);
}

void NewGarageScene::OnRecv1043()
{
    newCommunityWin->FillMailList();
}
