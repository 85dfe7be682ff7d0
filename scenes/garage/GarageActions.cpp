// The garage's command interpreter: the actions no window consumed.

#include "scenes/garage/GarageScene.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "core/TextUtf.h"
#include "device/Sound.h"
#include "device/Audio.h"
#include "engine/SceneManager.h"
#include "game/QuickRace.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "net/RecordKinds.h"
#include "game/session/SessionHelpers.h"
#include "game/session/WideCopy.h"
#include "ui/AnchorGrid.h"
#include "screens/GameWindows.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The practice rooms.
constexpr std::uint32_t kPracticePlayers = 12;
constexpr std::uint32_t kPracticeGradeMax = 1000000;
// Characters of a whisper's prefix.
constexpr std::size_t kWhisperChars = 128;
// Up to this many modal windows close before following a player.
constexpr int kModalsClosedToFollow = 5;

bool Is(const std::string& a, const char* b)
{
    return a == b;
}

}  // namespace

bool NewGarageScene::OnAction(Widget* source, DataNode* action)
{
    if (!action)
        return false;
    const std::string command = action->NameString();
    const DataNode* a1 = action->FirstChild();
    const DataNode* a2 = a1 ? a1->FirstChild() : nullptr;
    const std::string arg1 = a1 ? a1->NameString() : std::string();
    const std::string arg2 = a2 ? a2->NameString() : std::string();

    // Sounds, music and keyboard moves work for every sender.
    if (Is(command, "play2d")) {
        Sound::PlayOnce(arg1.c_str());
        return true;
    }
    if (Is(command, "music")) {
        PlayMusic(arg1.c_str(), true);
        return true;
    }
    if (Is(command, "goAnchor")) {
        GoAnchor(action);
        return true;
    }
    // Any other action of an edit (but the garage chat's) only focuses it.
    if (source && source != chatEditInGarage && std::strcmp(source->GetTypeName(), "edit") == 0) {
        source->SetState(1);
        return true;
    }

    GameSession* session = GetGameSession();
    if (Is(command, "askLogout")) {
        OpenConfirmWindow(LookupString("str_ask_logout"), "logout", "closeModal", nullptr);
    } else if (Is(command, "modal")) {
        OpenModalWindow(arg1.c_str());
    } else if (Is(command, "modeless")) {
        OpenModelessWindow(arg1.c_str());
    } else if (Is(command, "closeModeless")) {
        if (arg1 == "carGradWin") {
            if (SceneManager* manager = GetSceneManager())
                manager->RemoveUpdatedWidget(displayGradCar);
        }
        if (windowManager)
            windowManager->CloseWindowByName(arg1.c_str());
    } else if (Is(command, "showScene")) {
        GoToScene(arg1.c_str());
    } else if (Is(command, "show") || Is(command, "hide")) {
        if (Widget* widget = FindWidgetById(a1 ? a1->Name() : nullptr, command.c_str()))
            widget->SetVisible(command == "show");
    } else if (Is(command, "enable") || Is(command, "disable")) {
        if (Widget* widget = FindWidgetById(a1 ? a1->Name() : nullptr, command.c_str()))
            widget->SetEnabled(command == "enable");
    } else if (Is(command, "focus")) {
        if (Widget* widget = FindWidgetById(a1 ? a1->Name() : nullptr, command.c_str()))
            widget->SetState(Widget::kStatePushed);
    } else if (Is(command, "wait")) {
        ShowWaitResponse(kWaitResponseMs);
    } else if (Is(command, "continue")) {
        HideWaitResponse();
    } else if (Is(command, "disconnect")) {
        if (session && session->IsOffline())
            OnServerLost();
        else if (session)
            session->Logout();
    } else if (Is(command, "setPrevMenu")) {
        prevMenuBtn->SetAction(action->Clone());
        prevMenuBtn->SetVisible(true);
        logoutBtn->SetVisible(false);
        PlayNewQuestAnimation();
    } else if (Is(command, "setLogoutBtn")) {
        logoutBtn->SetVisible(true);
        prevMenuBtn->SetVisible(false);
        PlayNewQuestAnimation();
    } else if (Is(command, "setLobby")) {
        if (session && (arg1 == "garage" || arg1 == "license"))
            session->SetLocation(0);
    } else if (Is(command, "raceOnline")) {
        // The main menu's online race: logged in, the channel list; offline there is nobody to
        // race, and with no launcher on this system the login scene is the way online.
        if (session && session->IsOffline())
            GoToScene("login");
        else
            OpenModelessWindow("newChannelListWin");
    } else if (Is(command, "setRaceType")) {
        const int type = arg1 == "timeAttackRace" ? kGameModeTimeAttack
                         : arg1 == "quickRace"    ? kGameModeQuickRace
                                                  : kGameModeRace;
        if (session)
            GetRoomModel()->SetGameMode(static_cast<std::uint32_t>(type));
    } else if (Is(command, "chat")) {
    } else if (Is(command, "chatScroll")) {
        ResetChatFade();
    } else if (Is(command, "joinClub") || Is(command, "quitClub") || Is(command, "removeUser") ||
               Is(command, "disbandClub")) {
        CloseTopModal();
        newCommunityWin->OnConfirmed(command.c_str());
    } else if (Is(command, "communityAddUser") || Is(command, "createClub") || Is(command, "changeClubMessage")) {
        CloseTopModal();
        newCommunityWin->OnInputResult(command.c_str(), inputTextEdit->GetText());
    } else if (Is(command, "follow")) {
        JoinFollowedRoom();
    } else if (Is(command, "carGradWinOkay")) {
        CloseCarReward();
    } else if (Is(command, "toggleChatWin")) {
        // The panel does not slide in this garage: nothing makes its animation.
    } else if (Is(command, "openMyCarInfoWin")) {
        if (session)
            carInfoWin->Open(session->GetSelectedCarItemId(), true);
    } else if (Is(command, "updateWidget")) {
        if (IsOpen(newGarageWin))
            newGarageWin->UpdateCarInfo();
    } else if (Is(command, "popup")) {
        if (arg1 == "playerPopup")
            ShowPlayerPopup(action, arg2.c_str());
    } else if (Is(command, "popupMessage")) {
        OnPopupMessage(arg1.c_str());
    } else if (Is(command, "buyItem")) {
        if (IsModalOpen(consumptionItemWin))
            consumptionItemWin->BuyItem();
    } else if (Is(command, "confirmRepairCar")) {
        AskRepairCar();
    } else if (Is(command, "repairCar")) {
        ShowWaitResponse(kWaitResponseMs);
        if (session)
            session->RepairCar(session->GetSelectedCarItemId());
    } else if (Is(command, "showGuideWin")) {
        ShowGuide(arg1.c_str());
    } else if (Is(command, "modalCarChangeWin")) {
        OpenCarChangeWindow(0);
    } else if (Is(command, "closeNoticeWin")) {
        if (noticeCheck->isChecked)
            SetOption(kOptionNoticeRev, std::to_string(kNoticeRevision).c_str());
        CloseTopModal();
    } else if (Is(command, "closeCarChangeWin")) {
        CloseTopModal();
        if (IsOpen(newChannelWin))
            newChannelWin->CheckSelectedCar();
    } else if (Is(command, "shadow")) {
        preview->SetShadowsEnabled(arg1 == "on");
    } else if (Is(command, "createQuickRace")) {
        CreateQuickRace();
    } else if (Is(command, "createTimeAttack")) {
        CreateTimeAttack();
    } else if (Is(command, "startRace")) {
        // The race room's start while the room window cannot start by itself: offline the
        // quick race sets out from the room just made.
        if (session && session->IsOffline() &&
            SetupQuickRace(session->GetCourseId() > 0 ? int(session->GetCourseId()) : kQuickRaceCourse))
            OnStartLoading();
    } else if (Is(command, "leaveRoom")) {
        if (session)
            session->LeaveChannel();
        Close(newChannelWin);
        Open(mainMenu);
    } else {
        return ClientScene::OnAction(source, action);
    }
    return true;
}

void NewGarageScene::GoAnchor(DataNode* action)
{
    if (!windowManager)
        return;
    // The grid of the window named by "anchorNode", else the current one; the cell of "anchor".
    AnchorGrid* grid = nullptr;
    if (const char* name = action->GetString("anchorNode", ""); name[0])
        grid = windowManager->FindAnchorNode(name);
    if (!grid)
        grid = windowManager->GetActiveGrid();
    if (!grid)
        return;
    if (Widget* widget = grid->GetAnchorAt(action->GetInt("anchor.y", 0), action->GetInt("anchor.x", 0), true))
        windowManager->SetActiveAnchor(widget, grid);
}

void NewGarageScene::OpenModalWindow(const char* name)
{
    if (name && std::strcmp(name, "newReplayListWin") == 0)
        FillReplayList();
    if (windowManager)
        windowManager->OpenModalByName(name);
}

void NewGarageScene::OpenModelessWindow(const char* name)
{
    GameSession* session = GetGameSession();
    if (name && std::strcmp(name, "newPartShopWin") == 0 && session && session->GetOwnedCars().empty()) {
        ShowMessageKey("str_need_car", 0);
        Open(mainMenu);
        return;
    }
    if (!windowManager)
        return;
    ClearStageFor(windowManager->FindWindow(name));
    windowManager->OpenWindowByName(name);
}

void NewGarageScene::ClearStageFor(WindowWidget* window)
{
    WindowWidget* const stage[] = {newCarShopWin,       newAgencyShopWin, newPartShopWin,
                                   newGarageWin,        newLicenseWin,    newCommunityWin,
                                   championshipListWin, newChannelListWin};
    const bool onStage = std::find(std::begin(stage), std::end(stage), window) != std::end(stage);
    if (!window || (!onStage && window != newChannelWin))
        return;
    for (WindowWidget* other : stage) {
        if (other != window && IsOpen(other))
            Close(other);
    }
}

void NewGarageScene::GoToScene(const char* name)
{
    if (name && std::strcmp(name, "replay") == 0 && !PlaySelectedReplay())
        return;
    ChangeScene(name);
}

void NewGarageScene::FillReplayList()
{
    replayList->Clear();
    replayPaths.clear();
    GameSession* session = GetGameSession();
    const char* folder = session ? GetGarageModel()->GetReplayFolderName() : nullptr;
    std::error_code error;
    if (folder && folder[0] && std::filesystem::is_directory(folder, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file(error) && entry.path().extension() == ".qvr")
                replayPaths.push_back(entry.path().string());
        }
        std::sort(replayPaths.begin(), replayPaths.end());
    }
    for (const std::string& path : replayPaths) {
        char16_t name[260];
        Utf8ToWide(name, 260, std::filesystem::path(path).filename().string().c_str());
        replayList->AddItem(name);
    }
    if (replayList->GetRowCount() > 0)
        replayList->SelectRow(0);
}

bool NewGarageScene::PlaySelectedReplay()
{
    const int row = replayList ? replayList->GetSelectedIndex() : -1;
    if (row < 0 || row >= static_cast<int>(replayPaths.size())) {
        LogError("First, select a file in list");
        return false;
    }
    if (GameSession* session = GetGameSession())
        session->SetReplayToPlay(replayPaths[static_cast<std::size_t>(row)].c_str());
    return true;
}

void NewGarageScene::AskRepairCar()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    const std::uint32_t damage = session->FindOwnedCarWear(session->GetSelectedCarItemId()) >> 16;
    if (damage == 0) {
        ShowMessageKey("str_car_ok", 0);
        return;
    }
    Price price;
    ComputeRepairCost(static_cast<int>(GetGarageModel()->GetSelectedCarClass()), static_cast<float>(damage), price);
    if (price.money <= session->GetMoney() && price.cash <= session->GetCash())
        OpenConfirmWindow(LookupString("str_repair_car"), "repairCar", "closeModal", &price);
    else
        ShowMessageKey("str_insufficient_funds", 0);
}

void NewGarageScene::CreateQuickRace()
{
    CreatePracticeRoom("quick_race");
}

void NewGarageScene::CreateTimeAttack()
{
    CreatePracticeRoom("time_attack");
}

void NewGarageScene::CreatePracticeRoom(const char* titleKey)
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    session->RebuildCourseCycle(session->GetTeamCount() > 1);
    ChannelSettings settings;
    CopyWide(settings.title, LookupString(titleKey));
    settings.gameMode = GetRoomModel()->GetGameMode();
    settings.teamCount = 0;
    settings.playerLimit = kPracticePlayers;
    settings.roomFlagA = 1;
    settings.roomFlagB = 1;
    settings.roomFlagC = 1;
    settings.privateRoom = 0;
    settings.roomFlagD = 0;
    const int first = session->GetFirstCycleCourse();
    settings.courseId = first >= 0 ? static_cast<std::uint32_t>(first) : 0;
    settings.stage = 0;
    settings.laps = 0;
    settings.gradeMin = 0;
    settings.gradeMax = kPracticeGradeMax;
    settings.wideRange = 1;
    settings.furtherValue1 = static_cast<std::uint32_t>(std::max(0.0f, GetGarageModel()->GetSelectedCarMass()));
    settings.furtherValue2 = static_cast<std::uint32_t>(std::max(0.0f, GetGarageModel()->GetSelectedCarPower()));
    settings.roomValueG = 0;
    settings.roomValueH = 0;
    session->CreateChannel(settings);
    if (!session->IsOffline()) {
        waitTimer = kWaitResponseMs;
        if (SceneManager* manager = GetSceneManager())
            manager->SetIgnoreInput(true);
    }
}

void NewGarageScene::ShowPlayerPopup(DataNode* action, const char* context)
{
    GameSession* session = GetGameSession();
    ListWidget* players = newChannelListWin->GetLobbyPlayerList();
    const char16_t* name = players ? players->GetSelectedCellText(1) : nullptr;
    newPlayerPopup->SetAllItemsEnabled(false);
    newPlayerPopup->SetItemEnabled("playerInfo", true);
    const char16_t* own = session ? session->GetPlayerName() : nullptr;
    if (session && name && !(own && std::u16string_view(own) == name)) {
        newPlayerPopup->SetItemEnabled("whisper", true);
        if (!session->IsFriend(name) && !session->IsMuted(name)) {
            newPlayerPopup->SetItemEnabled("addFriend", true);
            newPlayerPopup->SetItemEnabled("addMute", true);
        }
    }
    popupContext = context ? context : "";
    newPlayerPopup->Popup(action->GetFloat("x", 0.0f), action->GetFloat("y", 0.0f));
}

void NewGarageScene::OnPopupMessage(const char* message)
{
    GameSession* session = GetGameSession();
    const char16_t* name = nullptr;
    if (popupContext == "playersInLobby" || popupContext == "playersInLicense") {
        if (ListWidget* players = newChannelListWin->GetLobbyPlayerList())
            name = players->GetSelectedCellText(1);
    }
    const std::string word = message ? message : "";
    if (word == "playerInfo") {
        if (session && name)
            session->RequestPlayerProfile(name);
    } else if (word == "whisper") {
        StartWhisper(name);
    } else if (word == "addFriend" || word == "addMute") {
        if (session && name)
            session->EditCommunityList(word == "addFriend" ? 0 : 1, 0, name);
    } else if (word == "open" || word == "close") {
        // A seat of -1 is no seat: nothing changes.
    } else if (word == "ban") {
        if (session && name)
            session->BanPlayer(name);
    } else {
        LogError("unknown popup message %s", word.c_str());
    }
}

void NewGarageScene::StartWhisper(const char16_t* name)
{
    if (!name || !chatEditInGarage)
        return;
    char16_t text[kWhisperChars];
    SafeSwprintf(text, kWhisperChars, u"/whisper %s ", name);
    chatEditInGarage->SetText(text);
    chatEditInGarage->SetState(Widget::kStatePushed);
    chatEditInGarage->MoveCaretToEnd();
    if (windowManager)
        windowManager->SetActiveAnchor(chatEditInGarage, nullptr);
}

void NewGarageScene::JoinFollowedRoom()
{
    GameSession* session = GetGameSession();
    auto* follow = newFollowWin;
    // No room's password is longer than the join request carries: say so while the menu, the
    // room and the shops are still open, not after closing them for a join that cannot succeed.
    if (std::u16string_view(follow->GetKeyText()).size() > static_cast<std::size_t>(FollowWindow::kPasswordChars)) {
        ShowMessageKey("err_join_pwd_mismatch", 1);
        return;
    }
    CloseTopModal();
    const ChannelRef* info = follow->GetFollowInfo();
    if (!session || !info || info->present != 1 || info->channel.roomId == GetRoomModel()->GetRoomId())
        return;
    GetRoomModel()->SetGameMode(info->channel.gameMode);
    for (int n = 0; n < kModalsClosedToFollow && windowManager && windowManager->HasModal(); ++n)
        CloseTopModal();
    WindowWidget* const covering[] = {mainMenu,       newChannelWin, newCarShopWin, newAgencyShopWin,
                                      newPartShopWin, newGarageWin,  newLicenseWin};
    for (WindowWidget* window : covering)
        Close(window);
    if (info->channel.gameMode == kGameModeRace)
        session->JoinChannelDirect(info->channel.roomId, follow->GetKeyText(), 2);
    else if (info->channel.gameMode == kGameModeTimeAttack)
        session->JoinChannelDirect(info->channel.roomId, follow->GetKeyText(), 3);
}
