#include "screens/NewChannelWindow.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "course/Course.h"
#include "device/Sound.h"
#include "engine/SceneManager.h"
#include "game/QuickRace.h"
#include "net/GameSession.h"
#include "game/CarStats.h"
#include "screens/ChannelPlayerWidget.h"
#include "screens/GarageHost.h"
#include "screens/RoomRules.h"
#include "ui/LabelWidget.h"
#include "ui/SpinWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::u16string Copy(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string Number(long value)
{
    return Utf8ToUtf16(std::to_string(value));
}

WindowManager* Windows()
{
    return GetUiWindowManager();
}

}  // namespace

void NewChannelWindow::Create(float x0, float y0, float x1, float y1)
{
    WindowWidget::Create(x0, y0, x1, y1);
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(this);
}

void NewChannelWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("channelTitleLabel", titleLabel);
    RequireChild("roomRulesLabel", rulesLabel);
    RequireChild("courseNameLabel", courseNameLabel);
    RequireChild("leftCourseSelectBtn", leftCourseButton);
    RequireChild("rightCourseSelectBtn", rightCourseButton);
    RequireChild("currentLapsSpin", lapsSpin);
    RequireChild("currentLapsLabel", lapsLabel);
    RequireChild("chUnlimitedLabel", unlimitedLabel);
    RequireChild("chCarCollisionLabel", collisionLabel);
    RequireChild("itemSlotDesc", itemSlotDesc);
    RequireChild("taNumOfObserverLabel", observerLabel);
    RequireChild("startBtn", startButton);
    RequireChild("changeSlotsBtn", slotsButton);
    RequireChild("newWaitingMatchWin", matchWindow);
    RequireChild("waitingMatchCounterLabel", matchCounterLabel);
    startButton->SetEnabled(false);
    slotsButton->SetVisible(false);
    CreateSeatCards(node);
}

void NewChannelWindow::CreateSeatCards(DataNode* node)
{
    DataNode* data = node ? node->FindChild("channelPlayerData") : nullptr;
    if (!data) {
        LogError("channelPlayerData does not exist.");
        return;
    }
    cardMargin = data->GetFloat("margin", 20.0f);
    cardGap = data->GetFloat("gab", 5.0f);
    DataNode* definition = data->FindChild("channelPlayer");
    if (!definition) {
        LogError("channelPlayer does not exist.");
        return;
    }
    for (int card = 0; card < kCards; ++card) {
        cards[card] = new ChannelPlayerWidget();
        AddChild(cards[card], false);
        cards[card]->Eval(definition);
        cards[card]->SetSeat(card);
        cards[card]->SetVisible(false);
    }
}

void NewChannelWindow::LayOutSeatCards()
{
    const GameSession* session = GetGameSession();
    const int seats = session ? static_cast<int>(session->GetPlayerLimit()) : 0;
    const int rows = seats >= 2 ? std::min(seats, kCards) / 2 : 0;
    int card = 0;
    for (int row = rows - 1; row >= 0; --row) {
        for (int side = 0; side < 2 && card < kCards; ++side, ++card) {
            ChannelPlayerWidget* widget = cards[card];
            if (!widget)
                continue;
            const float w = widget->GetWidth(), h = widget->GetHeight();
            const float x = side == 0 ? GetWidth() - cardMargin - w : cardMargin;
            const float top = GetHeight() - cardMargin - (h + cardGap) * static_cast<float>(row);
            widget->SetPosition(x, top - h);
            widget->SetVisible(true);
            widget->Clear();
        }
    }
    for (; card < kCards; ++card)
        if (cards[card])
            cards[card]->SetVisible(false);
}

void NewChannelWindow::Show()
{
    raceRequested = false;
    matchCountdown = kNoCountdown;
    shownStages = -1;
    dirty = true;
    // The room learns the player's car when the room opens (1066 online).
    GameSession* session = GetGameSession();
    if (session && session->IsInRoom() && !session->IsOffline() && session->GetSelectedCarItemId() != 0)
        session->SelectCar(session->GetSelectedCarItemId(), session->GetSelectedCarFlag());
    if (session && itemSlotDesc)
        itemSlotDesc->SetText(LookupString(session->GetRoomFlagD() ? "str_use_item" : "str_use_item_except_nitro"));
    LayOutSeatCards();
    if (session && collisionLabel)
        collisionLabel->SetText(LookupString(session->GetRoomFlagA() ? "str_exercise_game" : "str_normal_game"));
    Refresh();
    WindowWidget::Show();
}

void NewChannelWindow::Hide()
{
    GameSession* session = GetGameSession();
    // Closing the window leaves the room, but not on the way to the room's race.
    if (session && session->IsInRoom() && !session->IsCourseLoading() && !raceRequested)
        session->LeaveChannel();
    WindowWidget::Hide();
}

std::string NewChannelWindow::Fingerprint() const
{
    const GameSession* session = GetGameSession();
    if (!session)
        return "";
    std::string print = std::to_string(session->GetRoomId()) + "/" + std::to_string(session->GetOwnerSlot()) + "/" +
                        std::to_string(session->GetMySlot()) + "/" + std::to_string(session->GetCourseId()) + "/" +
                        std::to_string(session->GetLapCount()) + "/" + std::to_string(session->GetStage()) + "/" +
                        std::to_string(session->GetPlayerLimit()) + "/" + std::to_string(session->GetSelectedCarId()) +
                        "/" + Utf16ToUtf8(Copy(session->GetRoomTitle()));
    const RoomSlot* slots = session->GetRoomSlots();
    for (int seat = 0; seat < kRoomSlotCount; ++seat)
        print += "|" + std::to_string(slots[seat].state) + ":" + std::to_string(slots[seat].ready) + ":" +
                 std::to_string(slots[seat].carId) + ":" + Utf16ToUtf8(Copy(slots[seat].name));
    return print;
}

bool NewChannelWindow::IsCardShown(int card) const
{
    const ChannelPlayerWidget* widget = GetCard(card);
    return widget && widget->IsVisible();
}

bool NewChannelWindow::IsStartEnabled() const
{
    return startButton && startButton->IsEnabled();
}

bool NewChannelWindow::IsStartShown() const
{
    return startButton && startButton->IsShown();
}

bool NewChannelWindow::CarFitsRoom() const
{
    const GameSession* session = GetGameSession();
    if (!session || session->GetSelectedCarId() == 0)
        return false;
    const RoomModel& room = session->Room();
    if (room.IsWideRange() || room.GetGradeMax() == 0)
        return true;
    const std::uint32_t rating = session->GetSelectedCarRating();
    return rating >= room.GetGradeMin() && rating <= room.GetGradeMax();
}

void NewChannelWindow::SetSlotsButton(bool someClosed)
{
    if (!slotsButton)
        return;
    auto* action = new DataNode("__none__");
    action->AppendChild(new DataNode(someClosed ? "openSlots" : "closeSlots"));
    slotsButton->SetAction(action);
    if (auto* label = dynamic_cast<LabelWidget*>(slotsButton))
        label->SetText(LookupString(someClosed ? "str_open_slots" : "str_close_slots"));
}

void NewChannelWindow::Refresh()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    dirty = false;
    shown = Fingerprint();
    const RoomModel& room = session->Room();
    if (titleLabel)
        titleLabel->SetText(session->GetRoomTitle());
    if (rulesLabel) {
        std::u16string rules = LookupString(session->GetTeamCount() > 1 ? "str_room_team" : "str_room_individual");
        if (room.IsPrivateRoom())
            rules += u"  " + Copy(LookupString("str_channel_locked"));
        if (session->GetRoomFlagD())
            rules += u"  " + Copy(LookupString("str_room_booster"));
        rulesLabel->SetText(rules);
    }
    if (unlimitedLabel)
        unlimitedLabel->SetText(LookupString(room.IsWideRange() ? "str_range_unlimited" : "str_range_normal"));
    const RoomSlot* slots = session->GetRoomSlots();
    const int limit = static_cast<int>(session->GetPlayerLimit());
    RoomStartState state;
    state.offline = session->IsOffline();
    state.gameMode = session->GetGameMode();
    bool someClosed = false;
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        if (seat < limit && slots[seat].state == kSlotClosed)
            someClosed = true;
        if (slots[seat].state != kSlotTaken)
            continue;
        ++state.players;
        if (seat != session->GetOwnerSlot() && !slots[seat].ready)
            state.othersReady = false;
    }
    int watchers = 0;
    for (int seat = kDriverSlotCount; seat < kRoomSlotCount; ++seat)
        watchers += slots[seat].state == kSlotTaken || slots[seat].state == kSlotTakenQuiet;
    if (observerLabel)
        observerLabel->SetText(Number(watchers) + u" " + Copy(LookupString("str_room_watchers")));
    const int seatCount = limit >= 2 ? std::min(limit, kCards) : 0;
    for (int card = 0; card < kCards; ++card) {
        ChannelPlayerWidget* widget = cards[card];
        const RoomSlot& slot = slots[card];
        std::u16string text;
        bool visible = card < seatCount;
        if (visible && slot.state == kSlotTaken) {
            const bool owns = card == session->GetOwnerSlot();
            text = Copy(slot.name);
            if (owns)
                text += u"  " + Copy(LookupString("str_room_owner"));
            else if (slot.ready)
                text += u"  " + Copy(LookupString("str_room_ready"));
            if (widget) {
                widget->SetName(text.c_str());
                widget->SetOwner(owns);
                widget->SetMyCar(slot.ownedCar != 0);
                widget->SetWinRate(static_cast<int>(slot.podiumRate));
                const CarStat* stat = FindCarStat(static_cast<int>(slot.carId));
                widget->classIndex = stat && stat->carClass >= 0 && stat->carClass < ChannelPlayerWidget::kClassCount
                                         ? stat->carClass
                                         : ChannelPlayerWidget::kNoClass;
                widget->lit = owns || slot.ready;
            }
        } else if (visible && slot.state == kSlotOpen) {
            if (widget)
                widget->Clear();
        } else {
            // A closed seat shows no card.
            visible = false;
        }
        cardTexts[card] = visible ? text : u"";
        if (widget)
            widget->SetVisible(visible);
    }
    const bool owner = session->IsRoomOwner();
    const bool race = session->GetGameMode() == kRoomTypeRace;
    if (leftCourseButton)
        leftCourseButton->SetVisible(owner);
    if (rightCourseButton)
        rightCourseButton->SetVisible(owner);
    if (slotsButton) {
        slotsButton->SetVisible(owner && race && !session->IsOffline());
        SetSlotsButton(someClosed);
    }
    if (startButton) {
        const bool myReady = session->GetMySlot() >= 0 && session->GetMySlot() < kRoomSlotCount &&
                             slots[session->GetMySlot()].ready != 0;
        if (owner) {
            startKey = "str_room_start";
            startButton->SetEnabled(CanStartRace(state));
        } else {
            startKey = myReady ? "str_room_notready" : "str_room_ready_btn";
            // Taking the ready state back needs no fitting car.
            startButton->SetEnabled(!session->IsObserver() && (myReady || CarFitsRoom()));
        }
        startButton->SetVisible(true);
        if (auto* label = dynamic_cast<LabelWidget*>(startButton))
            label->SetText(LookupString(startKey));
    }
    RefreshCourse();
}

void NewChannelWindow::RefreshCourse()
{
    const GameSession* session = GetGameSession();
    if (!session)
        return;
    const char* name = IdCatalog::NameOf("course", static_cast<int>(session->GetCourseId()));
    if (courseNameLabel)
        courseNameLabel->SetText(name ? LookupString(name) : u"");
    const Course* course = session->GetCourse();
    const bool jump = course && course->IsJumpMode();
    const bool owner = session->IsRoomOwner();
    if (lapsSpin) {
        const int stages = session->GetStageCount();
        if (stages != shownStages) {
            shownStages = stages;
            lapsSpin->Clear();
            for (int stage = 0; stage < stages; ++stage)
                lapsSpin->AddItem(Number(stage + 1).c_str(), std::to_string(stage).c_str());
        }
        lapsSpin->SelectValue(std::to_string(session->GetStage()).c_str());
        lapsSpin->SetVisible(owner && !jump && stages > 0);
    }
    if (lapsLabel) {
        lapsLabel->SetText(Number(static_cast<long>(session->GetLapCount())) + u" " + Copy(LookupString("str_num_laps")));
        lapsLabel->SetVisible(!jump);
    }
}

void NewChannelWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    GameSession* session = GetGameSession();
    if (!session || !IsShown())
        return;
    if (session->IsCourseLoading() && !raceRequested) {
        // The race begins: the room's players go to the track (unless the scene already asked).
        raceRequested = true;
        SceneManager* manager = GetSceneManager();
        if (manager && manager->GetPendingScene() != "racing")
            manager->ShowScene("racing", false);
        return;
    }
    if (dirty || Fingerprint() != shown)
        Refresh();
    // Waiting for a match: whole seconds left, rounded up, then the wait window goes.
    if (matchCountdown == kCountdownStarts) {
        matchCountdown = kMatchWaitMs;
        elapsedMs = 0;
    }
    if (matchCountdown >= 0) {
        matchCountdown -= static_cast<int>(elapsedMs);
        if (matchCountdown > 0) {
            if (matchCounterLabel)
                matchCounterLabel->SetText(Number((matchCountdown + 999) / 1000));
        } else {
            matchCountdown = kNoCountdown;
            if (WindowManager* windows = Windows())
                windows->CloseTopModal();
            if (GarageHost* host = FindGarageHost())
                host->HideWaitResponse();
        }
    }
}

void NewChannelWindow::Wait()
{
    if (GarageHost* host = FindGarageHost())
        host->ShowWaitResponse(kWaitMs);
}

void NewChannelWindow::SystemLine(const char* key)
{
    if (GameSession* session = GetGameSession())
        session->AddChatMessage(3, GetSystemSenderName(), LookupString(key));
}

bool NewChannelWindow::StartOrReady()
{
    GameSession* session = GetGameSession();
    if (!session || !session->IsInRoom() || session->IsObserver())
        return false;
    const bool owner = session->IsRoomOwner();
    const int my = session->GetMySlot();
    const bool ready = my >= 0 && my < kRoomSlotCount && session->GetRoomSlots()[my].ready != 0;
    if ((owner || !ready) && !CarFitsRoom()) {
        LogInfo("NewChannelWindow: str_must_select_ch_car");
        if (GarageHost* host = FindGarageHost())
            host->ShowMessage(LookupString("str_must_select_ch_car"), 0);
        return false;
    }
    if (owner) {
        if (!IsStartEnabled())
            return false;
        if (const Course* course = session->GetCourse())
            session->SetRoomFlagB(!course->IsJumpMode());
        Sound::PlayOnce("sound.startinroom");
        if (session->IsOffline()) {
            // The offline room races the quick race's AI opponents.
            if (!SetupQuickRace())
                return false;
            raceRequested = true;
            if (SceneManager* manager = GetSceneManager())
                manager->ShowScene("racing", false);
            return true;
        }
        session->InitiateCourseLoading();
    } else {
        Sound::PlayOnce(ready ? "sound.click" : "sound.startinroom");
        session->SendReady(!ready);
    }
    Wait();
    return true;
}

void NewChannelWindow::OnGameStartFailed(int code)
{
    if (GarageHost* host = FindGarageHost())
        host->HideWaitResponse();
    if (code == 1) {
        SystemLine("str_game_not_ready");
    } else if (code == 2) {
        SystemLine("str_game_not_match_team");
    } else if (code == 4) {
        matchCountdown = kCountdownStarts;
        if (WindowManager* windows = Windows())
            windows->OpenModal(matchWindow);
        if (GarageHost* host = FindGarageHost())
            host->ShowWaitResponse(kMatchWaitMs + 1000);
        SystemLine("str_game_waiting_match");
    }
}

bool NewChannelWindow::HandleAction(Widget* source, DataNode* action)
{
    if (!action)
        return WindowWidget::HandleAction(source, action);
    GameSession* session = GetGameSession();
    const char* name = action->Name();
    auto is = [name](const char* word) { return std::strcmp(name, word) == 0; };
    if (is("startRace") || is("toggleReady")) {
        StartOrReady();
    } else if (is("openSlots") || is("closeSlots")) {
        if (session && session->IsRoomOwner()) {
            session->SetFreeSeatsState(is("openSlots") ? 1 : 0);
            // The button offers the other way at once; the next refresh follows the seats.
            SetSlotsButton(is("closeSlots"));
        }
    } else if (is("showPrevCourse") || is("showNextCourse")) {
        if (session && session->IsRoomOwner())
            session->CycleCourse(is("showNextCourse") ? 1 : 2);
    } else if (is("changeNumLaps")) {
        const Course* course = session ? session->GetCourse() : nullptr;
        if (session && session->IsRoomOwner() && !(course && course->IsJumpMode()) && lapsSpin &&
            lapsSpin->GetSelection() >= 0)
            session->SetRaceStage(std::atoi(lapsSpin->GetItemValue(lapsSpin->GetSelection())));
    } else if (is("movePlayer")) {
    } else if (is("popupPlayer")) {
        // A seat of the action's text: anything but a player seat is no seat to ask about.
        const char* text = action->ChildName(0, "");
        char* end = nullptr;
        const long seat = std::strtol(text, &end, 10);
        if (end == text || *end != 0 || seat < 0 || seat >= kCards) {
            LogError("NewChannelWindow: popupPlayer for no player seat; seat=%s", action->ChildName(0, ""));
            return true;
        }
        popupSeat = static_cast<int>(seat);
        return WindowWidget::HandleAction(source, action);
    } else if (is("exitRoom")) {
        // Back to the lobby online; offline to the menu the room was made from.
        const bool offline = session && session->IsOffline();
        if (WindowManager* windows = Windows()) {
            windows->CloseWindow(this);
            if (offline && windows->FindWindow("mainMenu"))
                windows->OpenWindowByName("mainMenu");
            else
                windows->OpenWindowByName("newChannelListWin");
        } else {
            Hide();
        }
    } else {
        return WindowWidget::HandleAction(source, action);
    }
    return true;
}

void NewChannelWindow::CheckSelectedCar()
{
    // The car may have changed while the room was open: the room hears of it (1066 online).
    GameSession* session = GetGameSession();
    if (session && session->IsInRoom() && session->GetSelectedCarItemId() != 0)
        session->SelectCar(session->GetSelectedCarItemId(), session->GetSelectedCarFlag());
    if (!CarFitsRoom()) {
        if (GarageHost* host = FindGarageHost())
            host->ShowMessage(LookupString("str_must_select_ch_car"), 0);
    }
    Refresh();
}
