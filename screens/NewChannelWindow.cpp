#include "screens/NewChannelWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "game/QuickRace.h"
#include "net/GameSession.h"
#include "screens/RoomRules.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <cstring>

namespace {

std::u16string Copy(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

void NewChannelWindow::Create(float x0, float y0, float x1, float y1)
{
    WindowWidget::Create(x0, y0, x1, y1);
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(this);
}

void NewChannelWindow::Show()
{
    raceRequested = false;
    // The room learns the player's car when the room opens (1066 online).
    GameSession* session = GetGameSession();
    if (session && session->IsInRoom() && !session->IsOffline() && session->GetSelectedCarItemId() != 0)
        session->SelectCar(session->GetSelectedCarItemId(), session->GetSelectedCarFlag());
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
                        std::to_string(session->GetPlayerLimit()) + "/" + Utf16ToUtf8(Copy(session->GetRoomTitle()));
    const RoomSlot* slots = session->GetRoomSlots();
    for (int seat = 0; seat < kRoomSlotCount; ++seat)
        print += "|" + std::to_string(slots[seat].state) + ":" + std::to_string(slots[seat].ready) + ":" +
                 std::to_string(slots[seat].carId) + ":" + Utf16ToUtf8(Copy(slots[seat].name));
    return print;
}

bool NewChannelWindow::IsCardShown(int card) const
{
    const Widget* label = const_cast<NewChannelWindow*>(this)->FindWidget("card" + std::to_string(card));
    return label && label->IsShown();
}

bool NewChannelWindow::IsStartEnabled() const
{
    const Widget* start = const_cast<NewChannelWindow*>(this)->FindWidget("startBtn");
    return start && start->IsEnabled();
}

bool NewChannelWindow::IsStartShown() const
{
    const Widget* start = const_cast<NewChannelWindow*>(this)->FindWidget("startBtn");
    return start && start->IsShown();
}

void NewChannelWindow::Refresh()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    shown = Fingerprint();
    if (auto* title = dynamic_cast<LabelWidget*>(FindWidget("chTitleLabel")))
        title->SetText(session->GetRoomTitle());
    if (auto* course = dynamic_cast<LabelWidget*>(FindWidget("courseLabel"))) {
        const std::string text = std::to_string(session->GetCourseId());
        std::u16string line = LookupString("str_room_course");
        line += u" " + Utf8ToUtf16(text);
        course->SetText(line.c_str());
    }
    const RoomSlot* slots = session->GetRoomSlots();
    const int limit = static_cast<int>(session->GetPlayerLimit());
    RoomStartState state;
    state.offline = session->IsOffline();
    state.gameMode = session->GetGameMode();
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        if (slots[seat].state != kSlotTaken)
            continue;
        ++state.players;
        if (seat != session->GetOwnerSlot() && !slots[seat].ready)
            state.othersReady = false;
    }
    for (int card = 0; card < kMaxSeatCards; ++card) {
        Widget* widget = FindWidget("card" + std::to_string(card));
        auto* label = dynamic_cast<LabelWidget*>(widget);
        int column = 0, row = 0;
        const bool onCard = SeatCardPlace(limit, card, column, row);
        std::u16string text;
        if (onCard) {
            const RoomSlot& slot = slots[card];
            if (slot.state == kSlotTaken) {
                text = Copy(slot.name);
                if (card == session->GetOwnerSlot())
                    text += std::u16string(u"  ") + LookupString("str_room_owner");
                else if (slot.ready)
                    text += std::u16string(u"  ") + LookupString("str_room_ready");
            } else {
                text = LookupString(slot.state == kSlotOpen ? "str_room_seat_open" : "str_room_seat_closed");
            }
        }
        cardTexts[card] = text;
        if (!widget)
            continue;
        widget->SetVisible(onCard);
        if (label)
            label->SetText(text.c_str());
    }
    const bool owner = session->IsRoomOwner();
    if (Widget* start = FindWidget("startBtn")) {
        start->SetVisible(owner);
        start->SetEnabled(owner && CanStartRace(state));
    }
    if (Widget* ready = FindWidget("readyBtn"))
        ready->SetVisible(!owner);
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
    if (Fingerprint() != shown)
        Refresh();
}

void NewChannelWindow::StartRace()
{
    GameSession* session = GetGameSession();
    if (!session || !session->IsRoomOwner() || !IsStartEnabled())
        return;
    if (session->IsOffline()) {
        // The offline room races the quick race's AI opponents.
        if (!SetupQuickRace())
            return;
        raceRequested = true;
        if (SceneManager* manager = GetSceneManager())
            manager->ShowScene("racing", false);
        return;
    }
    session->InitiateCourseLoading();
}

bool NewChannelWindow::HandleAction(Widget* source, DataNode* action)
{
    if (!action)
        return WindowWidget::HandleAction(source, action);
    GameSession* session = GetGameSession();
    if (std::strcmp(action->Name(), "startRace") == 0) {
        StartRace();
        return true;
    }
    if (std::strcmp(action->Name(), "toggleReady") == 0) {
        if (session && session->IsInRoom() && !session->IsRoomOwner())
            session->SendReady(!session->GetRoomSlots()[session->GetMySlot()].ready);
        return true;
    }
    if (std::strcmp(action->Name(), "exitRoom") == 0) {
        if (WindowManager* windows = GetSceneManager() ? GetSceneManager()->GetWindowManager() : nullptr) {
            windows->CloseWindow(this);
            windows->OpenWindowByName("newChannelListWin");
        } else {
            Hide();
        }
        return true;
    }
    return WindowWidget::HandleAction(source, action);
}

void NewChannelWindow::CheckSelectedCar()
{
    // The car may have changed while the room was open: the room hears of it (1066 online).
    GameSession* session = GetGameSession();
    if (session && session->IsInRoom() && session->GetSelectedCarItemId() != 0)
        session->SelectCar(session->GetSelectedCarItemId(), session->GetSelectedCarFlag());
    Refresh();
}
