/*
 * Runs the window of a race room, online or offline: it shows the seats, cars, course and rules
 * that the session holds and turns the player's clicks into session requests. Eval comes first,
 * since the other methods work on the widget pointers it stores; Show then prepares the room's
 * view. Update polls the session by comparing a fingerprint of its state with the one last drawn,
 * and calls Refresh when they differ or the dirty flag is set. Clicks enter through HandleAction,
 * which picks a Do method by the action's name. Hide leaves the room unless a race is being
 * started.
 */
#include "screens/NewChannelWindow.h"

#include "car/PartCounts.h"
#include "car/PartTypes.h"
#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "course/Course.h"
#include "device/Sound.h"
#include "engine/SceneManager.h"
#include "game/OfflineSession.h"
#include "game/QuickRace.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "net/Network.h"
#include "game/CarStats.h"
#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "screens/ChannelListWidget.h"
#include "screens/ChannelPlayerWidget.h"
#include "screens/ListItemWidget.h"
#include "screens/PlayerMenu.h"
#include "screens/GarageHost.h"
#include "screens/PreviewWidget.h"
#include "screens/RoomRules.h"
#include "screens/RoomStage.h"
#include "ui/ActionTable.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/PopupMenuWindow.h"
#include "ui/SpinWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Null becomes an empty string, because building a u16string from a null pointer is undefined.
// Callers can therefore join looked-up texts and seat names with + without checking each one.
std::u16string Copy(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// std::to_string makes narrow digits, so the number goes through the UTF-8 conversion to become a
// label text.
std::u16string ChannelNumber(long value)
{
    return Utf8ToUtf16(std::to_string(value));
}

WindowManager* ChannelWindowManager()
{
    return GetUiWindowManager();
}

// The consumable item kinds by their letters: booster, and the two others.
struct ItemKind {
    // The first character of an item value: "G12" is part 12 of the kind with the letter G.
    // UpdateItemList writes these values and ParseItemValue reads them back.
    char letter;
    int partType;
};
// StartOrReady keeps its chosen ids in a three-entry array indexed in this table's order. A
// further kind needs that array and its loops to grow too.
constexpr ItemKind kItemKinds[] = {{'B', kPartRocket}, {'G', kPartEcu}, {'T', kPartTireCompound}};

// Gives null both for a missing widget and for one of another type, so a layout may leave the
// widget out. Every user of such a pointer has to check it.
template <class T>
T* Optional(Widget* window, const char* name)
{
    return dynamic_cast<T*>(window->FindWidget(name));
}

std::string SetupKey(const RoomSlot& slot)
{
    std::string key = std::to_string(slot.carId);
    for (std::uint32_t part : slot.parts)
        key += "," + std::to_string(part);
    // Unused decal slots are skipped, so a location left behind in one does not count as a changed
    // setup.
    for (const SeatDecal& decal : slot.decals)
        if (decal.decalId != 0)
            key += ";" + std::to_string(decal.decalId) + "@" + std::to_string(decal.location);
    return key;
}

}  // namespace

NewChannelWindow::NewChannelWindow() = default;

NewChannelWindow::~NewChannelWindow()
{
    // A menu still open belongs to the window manager's popup slot until it goes.
    WindowManager* windows = ChannelWindowManager();
    // The popup slot is shared by all windows, so it is emptied only when this window's own menu
    // is in it.
    if (windows && popupMenu && windows->GetPopup() == popupMenu.get())
        windows->ClosePopup();
    if (preview)
        DetachWidget(preview);
}

void NewChannelWindow::Create(float x0, float y0, float x1, float y1)
{
    WindowWidget::Create(x0, y0, x1, y1);
    // Update does the polling, the match countdown and the move to the race, so the window
    // registers for it here.
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(this);
}

// Widgets fetched with RequireChild are the ones the layout is expected to have; those fetched
// with Optional may be missing. The order matters: windows are found before the widgets looked up
// inside them, and the aid spins before ChooseAidSpins copies their pointers.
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
    // Nothing may be started before Refresh has looked at the seats, so the button begins
    // disabled.
    startButton->SetEnabled(false);
    slotsButton->SetVisible(false);
    numAisSpin = Optional<SpinWidget>(this, "numAIsSpin");
    difficultySpin = Optional<SpinWidget>(this, "difficultySpin");
    itemSlot1Spin = Optional<SpinWidget>(this, "itemSlot1Spin");
    itemSlot2Spin = Optional<SpinWidget>(this, "itemSlot2Spin");
    normalSettingsWin = Optional<WindowWidget>(this, "normalRaceSettingsWin");
    itemSettingsWin = Optional<WindowWidget>(this, "itemSettingsWin");
    courseDescWin = Optional<WindowWidget>(this, "courseDescWin");
    startGridWin = Optional<WindowWidget>(this, "startGridWin");
    // Searched inside the grid window, so without that window there is no list either.
    seatList = startGridWin ? Optional<ChannelListWidget>(startGridWin, "seatList") : nullptr;
    timeAttackSettingsWin = Optional<WindowWidget>(this, "timeAttackRaceSettingsWin");
    // Each race type's settings window holds its own four aid spins: the quick race's by their
    // plain names, the time attack's and the online race's by the "ta" names.
    static const char* const kQuickAids[4] = {"tractionControlSpin", "autoShiftSpin", "absSpin", "steerAidSpin"};
    static const char* const kOtherAids[4] = {"taTractionControlSpin", "taAutoShiftSpin", "taAbsSpin", "taSteerAidSpin"};
    // The index means the same aid in all three sets: 0 traction control, 1 auto shift, 2 ABS, 3
    // steering aid. Show and ApplyDrivingAids rely on this order.
    for (int n = 0; n < 4; ++n) {
        // Each set is looked up inside its own settings window, because the time attack's and the
        // online race's spins share their names and a search of the whole window could not tell
        // them apart. Only the quick race's set falls back to the whole window.
        quickAidSpins[n] = Optional<SpinWidget>(normalSettingsWin ? static_cast<Widget*>(normalSettingsWin) : this, kQuickAids[n]);
        timeAttackAidSpins[n] = timeAttackSettingsWin ? Optional<SpinWidget>(timeAttackSettingsWin, kOtherAids[n]) : nullptr;
        raceAidSpins[n] = itemSettingsWin ? Optional<SpinWidget>(itemSettingsWin, kOtherAids[n]) : nullptr;
    }
    // Has to follow the loop, since it copies the pointers just found. Show calls it again, when
    // the room's game mode may be another one.
    ChooseAidSpins();
    aiCarLimitSpin = Optional<SpinWidget>(this, "aiCarLimitSpin");
    aiLoading = FindWidget("aiLoading");
    if (aiLoading)
        aiLoading->SetVisible(false);
    buyItemButton = FindWidget("buyItemBtn");
    ghostSpin = Optional<SpinWidget>(this, "raceReplayNameSpin");
    // The time attack races against the car's best by default.
    if (ghostSpin && ghostSpin->FindItemByValue("carBest") >= 0) {
        // The session is told as well, so that it agrees with the spin: 2 is the mode
        // DoChangeRaceReplay uses for "carBest".
        ghostSpin->SelectValue("carBest");
        if (GameSession* session = GetGameSession())
            session->SetTestDriveStatus(2);
    }
    numLapInfoLabel = Optional<LabelWidget>(this, "numLapInfoLabel");
    CreateSeatCards(node);
    // The stage's place in the window; without one the whole window.
    ReadPreviewBounds(node, *this, previewBounds);
    // The player menu of a seat card; without its definition the menu stays empty.
    if (DataNode* menu = FindDefinitionById("popupMenuWindow", "channelPopup")) {
        // The menu's clicks come back to this window as its action target; OnPopupMessage then
        // handles the chosen word for the seat in popupSeat.
        popupMenu = std::make_unique<PopupMenuWindow>();
        popupMenu->Eval(menu);
        popupMenu->SetActionTarget(this);
    }
    FillSettings();
}

// Brings the opponent spins in line with the offline model. It runs from Eval and again from each
// Show, so choices kept in the model reappear when the room is opened anew.
void NewChannelWindow::FillSettings()
{
    GameSession* session = GetGameSession();
    if (numAisSpin) {
        numAisSpin->Clear();
        // Text and value are the same number, 1 to 11; DoChangeNumAIs reads the value back with
        // atoi.
        for (int n = 1; n <= 11; ++n)
            numAisSpin->AddItem(ChannelNumber(n).c_str(), std::to_string(n).c_str());
        // A stored count below 1 has no item in the list, so nothing is selected for it.
        if (session && GetOfflineModel()->GetAiCount() >= 1)
            numAisSpin->SelectValue(std::to_string(GetOfflineModel()->GetAiCount()).c_str());
    }
    // The items of this spin and of the car limit's are not added here; a spin without items has
    // nothing to select.
    if (difficultySpin && session && difficultySpin->GetItemCount() > 0)
        difficultySpin->SelectValue(std::to_string(GetOfflineModel()->GetAiDifficulty()).c_str());
    if (aiCarLimitSpin && session && aiCarLimitSpin->GetItemCount() > 0)
        aiCarLimitSpin->SelectValue(std::to_string(GetOfflineModel()->GetAiCarLimit()).c_str());
}

// Points aidSpins at the set that belongs to the room's race type. The quick race is tested first,
// so an offline session uses its set whatever the game mode says, and so does a window without a
// session. What is neither quick race nor time attack gets the online race's set.
void NewChannelWindow::ChooseAidSpins()
{
    const GameSession* session = GetGameSession();
    const bool quick = !session || session->IsOffline() || GetRoomModel()->GetGameMode() == kGameModeQuickRace;
    const bool timeAttack = session && GetRoomModel()->GetGameMode() == kGameModeTimeAttack;
    SpinWidget* const* chosen = quick ? quickAidSpins : timeAttack ? timeAttackAidSpins : raceAidSpins;
    // Only pointers are copied, and a set can hold nulls, so users of aidSpins check each entry.
    std::copy(chosen, chosen + 4, aidSpins);
}

// Switches all three aid sets and not just the chosen one, so a set hidden now is not left in the
// wrong state when the race type changes. Refresh locks the settings while a player who is not the
// owner is ready.
void NewChannelWindow::SetSettingsEditable(bool editable)
{
    for (SpinWidget* const* set : {quickAidSpins, timeAttackAidSpins, raceAidSpins})
        for (int n = 0; n < 4; ++n)
            if (set[n])
                set[n]->SetEnabled(editable);
    for (Widget* widget : {static_cast<Widget*>(itemSlot1Spin), static_cast<Widget*>(itemSlot2Spin), buyItemButton,
                           static_cast<Widget*>(ghostSpin)})
        if (widget)
            widget->SetEnabled(editable);
}

// Only starts the indicator; the opponents are chosen later, by DrawContent. Clearing the flag
// makes a request that comes during an earlier one wait for a full frame again.
void NewChannelWindow::ShowAiLoading()
{
    if (!aiLoading)
        return;
    aiLoading->SetVisible(true);
    aiLoadingArmed = false;
}

// Does the slow seating of the opponents in two drawings. The first one after ShowAiLoading draws
// the indicator, sets aiLoadingArmed and returns; the second seats the opponents and hides the
// indicator. Working in the first would block before the player had seen anything.
void NewChannelWindow::DrawContent()
{
    WindowWidget::DrawContent();
    if (!aiLoading || !aiLoading->IsVisible())
        return;
    // The indicator stays a whole frame on screen before the slow choice of the opponents' cars.
    if (!aiLoadingArmed) {
        aiLoadingArmed = true;
        return;
    }
    const GameSession* session = GetGameSession();
    // The choice is made for offline rooms only; in an online one the indicator just goes away
    // again.
    if (session && session->IsOffline())
        SeatAiOpponents();
    aiLoading->SetVisible(false);
    aiLoadingArmed = false;
    // Seats have changed outside Refresh, so the next Update is made to redraw them.
    dirty = true;
}

// The counterpart of DrawRandomCourse in StartOrReady: after the race the room shows the random
// course again instead of the real one drawn for it.
void NewChannelWindow::ResetPlayedRandomCourse()
{
    if (GameSession* session = GetGameSession())
        session->TakeBackRandomCourse();
    dirty = true;
}

void NewChannelWindow::SetPreview(PreviewWidget* widget)
{
    AdoptSharedPreview(*this, preview, widget);
}

// Builds one card per seat, card n standing for seat n throughout this window. When the data is
// missing the error is logged and no cards are made, which is why the layout and refresh code
// checks each card for null.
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
        // Cards stay hidden until LayOutSeatCards has given them a place.
        cards[card]->SetVisible(false);
    }
}

// Places the cards in two columns, one at each side of the window, for as many seats as the room
// has. Refresh later decides which of the placed cards stay visible.
void NewChannelWindow::LayOutSeatCards()
{
    const GameSession* session = GetGameSession();
    // The limit is capped at kCards, the size of the card array. Without a session there are no
    // seats and every card gets hidden.
    const int seats = session ? std::min(static_cast<int>(session->GetPlayerLimit()), kCards) : 0;
    // An odd room's last card stands alone in the top row: every shown card has its place.
    const int rows = (seats + 1) / 2;
    for (int card = 0; card < kCards; ++card) {
        ChannelPlayerWidget* widget = cards[card];
        if (!widget)
            continue;
        int side = 0, row = 0;
        if (!SeatCardPlace(seats, card, side, row)) {
            widget->SetVisible(false);
            continue;
        }
        const float w = widget->GetWidth(), h = widget->GetHeight();
        const float x = side == 1 ? GetWidth() - cardMargin - w : cardMargin;
        // Row 0 of the place is the lowest; the screen's rows count down from the top.
        const float top = GetHeight() - cardMargin - (h + cardGap) * static_cast<float>(rows - 1 - row);
        // Positions are lower edges with y growing upwards, hence top minus height. Example:
        // window height 600, margin 20, card height 100, gap 5 and five seats, so three rows. Row
        // 2 has its top at 580 and goes to y 480; row 0 has its top at 580 - 2 * 105 = 370 and
        // goes to y 270.
        widget->SetPosition(x, top - h);
        widget->SetVisible(true);
        // Leaves an empty card; Show calls Refresh afterwards to fill in the players.
        widget->Clear();
    }
}

// Resets what the last room left behind, lays out the cards, loads the settings, takes over the
// shared stage and draws everything once before the base class shows the window. Which settings
// windows are visible is decided at the end, from the game mode.
void NewChannelWindow::Show()
{
    // Both flags must be down for a new room: raceRequested would keep Hide from leaving it, and
    // either one would keep Update from moving to the race.
    raceRequested = false;
    startAsked = false;
    matchCountdown = kNoCountdown;
    // Starts at the full period, so the first Update in the room with any time elapsed reports the
    // latency at once.
    pingElapsed = kPingPeriodMs;
    // No real count or course id is -1, so RefreshCourse rebuilds the race length list and the
    // course picture.
    shownStages = -1;
    shownCourse = -1;
    dirty = true;
    // The room learns the player's car when the room opens (1066 online).
    GameSession* session = GetGameSession();
    if (session && GetRoomModel()->IsInRoom() && !session->IsOffline() && session->GetSelectedCarItemId() != 0)
        session->SelectCar(session->GetSelectedCarItemId(), GetGarageModel()->GetSelectedCarFlag());
    if (session && itemSlotDesc)
        itemSlotDesc->SetText(LookupString(session->GetRoomFlagD() ? "str_use_item" : "str_use_item_except_nitro"));
    // Must come before Refresh, because it clears the cards that Refresh fills.
    LayOutSeatCards();
    if (session && collisionLabel)
        collisionLabel->SetText(LookupString(session->GetRoomFlagA() ? "str_exercise_game" : "str_normal_game"));
    // The settings of the room's race type: the quick race's race length, opponents and aids;
    // an online race's items.
    FillSettings();
    ChooseAidSpins();
    if (aiLoading)
        aiLoading->SetVisible(false);
    aiLoadingArmed = false;
    if (session) {
        const DrivingAids& aids = session->GetDrivingAids();
        // In the order of the aid spins, and written like their item values: numbers for traction
        // control and steering aid, "on" or "off" for the other two.
        const std::string values[4] = {std::to_string(aids.tractionControl), aids.autoshift ? "on" : "off",
                                       aids.abs ? "on" : "off", std::to_string(aids.steerAid)};
        for (int n = 0; n < 4; ++n)
            if (aidSpins[n] && aidSpins[n]->GetItemCount() > 0)
                aidSpins[n]->SelectValue(values[n].c_str());
    }
    UpdateItemList();
    // Without a remembered setup RefreshStage loads every seat's car afresh, which is needed since
    // the stage is emptied below.
    for (std::string& setup : stageSetups)
        setup.clear();
    if (preview) {
        // The shared stage stands in this window's place while the room is open.
        if (GarageHost* host = FindGarageHost())
            host->UnloadGarageCar();
        // The stage has to be set up before Refresh: RefreshStage does nothing while the preview
        // shows a stage of another kind.
        preview->MoveInto(this, previewBounds);
        preview->SetChannelStage("garage.Channel");
        preview->ClearStage(16);
    }
    // Called before the base class shows the window, so the first frame already has the room's
    // contents.
    Refresh();
    WindowWidget::Show();
    // A room needs a car of its grade range: without one the car change comes up at once.
    if (session && GetRoomModel()->IsInRoom() && !session->IsObserver() && !CarFitsRoom()) {
        if (GarageHost* host = FindGarageHost())
            host->OpenCarChangeWindow(0);
    }
    // An offline session counts as a quick race whatever its game mode, the same rule as in
    // ChooseAidSpins.
    const bool quick = session && (session->IsOffline() || GetRoomModel()->GetGameMode() == kGameModeQuickRace);
    if (normalSettingsWin)
        normalSettingsWin->SetVisible(quick);
    if (itemSettingsWin)
        itemSettingsWin->SetVisible(session && !quick && GetRoomModel()->GetGameMode() == kGameModeRace);
    if (timeAttackSettingsWin)
        timeAttackSettingsWin->SetVisible(session && GetRoomModel()->GetGameMode() == kGameModeTimeAttack);
    // An online room's rules and watchers say nothing about a race against the computer.
    for (Widget* label : {static_cast<Widget*>(unlimitedLabel), static_cast<Widget*>(collisionLabel),
                          static_cast<Widget*>(itemSlotDesc), static_cast<Widget*>(observerLabel)})
        if (label)
            label->SetVisible(!quick);
    // The description and the start grid open as modal windows on request, so neither is showing
    // when a room opens.
    if (courseDescWin)
        courseDescWin->SetVisible(false);
    if (startGridWin)
        startGridWin->SetVisible(false);
}

// Undoes what Show set up: it closes this window's menu, empties the shared stage for whoever uses
// it next, and leaves the room.
void NewChannelWindow::Hide()
{
    // A seat's menu goes with the room: a kicked player's would stay over the lobby.
    if (WindowManager* windows = ChannelWindowManager(); windows && popupMenu && windows->GetPopup() == popupMenu.get())
        windows->ClosePopup();
    if (preview) {
        preview->RemoveSlotCars();
        preview->StopUpdating();
    }
    // The remembered setups describe cars that have just been removed, so they go with them.
    for (std::string& setup : stageSetups)
        setup.clear();
    GameSession* session = GetGameSession();
    // Closing the window leaves the room, but not on the way to the room's race.
    if (session && GetRoomModel()->IsInRoom() && !GetCommunityModel()->IsCourseLoading() && !raceRequested)
        session->LeaveChannel();
    // The base class hides last, after the room and stage have been dealt with.
    WindowWidget::Hide();
}

// Joins the values that the window draws into one text, which is compared and never parsed; the
// separators keep 1 and 12 from looking like 11 and 2. Anything not in it, such as a seat's parts
// or decals, is not noticed by Update: a change there needs dirty to be set or Refresh to be
// called.
std::string NewChannelWindow::Fingerprint() const
{
    const GameSession* session = GetGameSession();
    if (!session)
        return "";
    std::string print = std::to_string(GetRoomModel()->GetRoomId()) + "/" + std::to_string(session->GetOwnerSlot()) + "/" +
                        std::to_string(session->GetMySlot()) + "/" + std::to_string(session->GetCourseId()) + "/" +
                        std::to_string(session->GetLapCount()) + "/" + std::to_string(GetRoomModel()->GetStage()) + "/" +
                        std::to_string(session->GetPlayerLimit()) + "/" + std::to_string(session->GetSelectedCarId()) +
                        "/" + Utf16ToUtf8(Copy(session->GetRoomTitle())) + "/" + std::to_string(session->GetRoomFlagD());
    const RoomSlot* slots = session->GetRoomSlots();
    // Covers the observers' seats as well as the drivers', because Refresh counts the watchers
    // from them.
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

// Says whether the selected car may race in this room; without a session or a car the answer is
// no. Starting and getting ready depend on it, taking the ready state back does not.
bool NewChannelWindow::CarFitsRoom() const
{
    const GameSession* session = GetGameSession();
    if (!session || session->GetSelectedCarId() == 0)
        return false;
    const RoomModel& room = session->Room();
    // A wide-range room takes any car, and a maximum grade of 0 counts as no range at all.
    if (room.IsWideRange() || room.GetGradeMax() == 0)
        return true;
    const std::uint32_t rating = GetGarageModel()->GetSelectedCarRating();
    // Both ends belong to the range: in a room from 200 to 400, ratings 200 and 400 fit and 401
    // does not.
    return rating >= room.GetGradeMin() && rating <= room.GetGradeMax();
}

// Gives the button the action it will send at its next click and the matching text. One closed
// seat is enough to offer opening; with none closed it offers closing.
void NewChannelWindow::SetSlotsButton(bool someClosed)
{
    if (!slotsButton)
        return;
    // The action proper is the child of a wrapper node; its name is the one DoOpenOrCloseSlots
    // tests.
    auto* action = new DataNode("__none__");
    action->AppendChild(new DataNode(someClosed ? "openSlots" : "closeSlots"));
    slotsButton->SetAction(action);
    if (auto* label = dynamic_cast<LabelWidget*>(slotsButton))
        label->SetText(LookupString(someClosed ? "str_open_slots" : "str_close_slots"));
}

// Redraws the whole window from the session: title and rules, seats, stage, buttons, settings and
// course. It reads the session's state and changes only widgets and this window's own record of
// what was drawn.
void NewChannelWindow::Refresh()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    // The fingerprint is taken together with clearing the flag, so Update sees no difference until
    // something changes again. Without a session the flag stays set and the redraw is still due.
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
    // The booster rule is the server's word once the room is listed: shown as both games race.
    if (itemSlotDesc)
        itemSlotDesc->SetText(LookupString(session->GetRoomFlagD() ? "str_use_item" : "str_use_item_except_nitro"));
    if (unlimitedLabel)
        unlimitedLabel->SetText(LookupString(room.IsWideRange() ? "str_range_unlimited" : "str_range_normal"));
    const RoomSlot* slots = session->GetRoomSlots();
    const int limit = static_cast<int>(session->GetPlayerLimit());
    // Collects what CanStartRace needs: how many driver seats are taken, and whether every taken
    // seat other than the owner's is ready.
    RoomStartState state;
    state.offline = session->IsOffline();
    state.gameMode = GetRoomModel()->GetGameMode();
    bool someClosed = false;
    for (int seat = 0; seat < kDriverSlotCount; ++seat) {
        // Seats beyond the room's limit do not count: in a room for six, a closed seat 7 must not
        // make the button offer to open seats.
        if (seat < limit && slots[seat].state == kSlotClosed)
            someClosed = true;
        if (slots[seat].state != kSlotTaken)
            continue;
        ++state.players;
        // The owner starts the race instead of getting ready, so the owner's own seat is not asked
        // for it.
        if (seat != session->GetOwnerSlot() && !slots[seat].ready)
            state.othersReady = false;
    }
    int watchers = 0;
    // Each comparison adds 0 or 1. The seats from kDriverSlotCount on are the watchers', and both
    // kinds of taken seat count.
    for (int seat = kDriverSlotCount; seat < kRoomSlotCount; ++seat)
        watchers += slots[seat].state == kSlotTaken || slots[seat].state == kSlotTakenQuiet;
    if (observerLabel)
        observerLabel->SetText(ChannelNumber(watchers) + u" " + Copy(LookupString("str_room_watchers")));
    // A limit below 2 shows no cards at all.
    const int seatCount = limit >= 2 ? std::min(limit, kCards) : 0;
    // Three cases a card: a taken seat shows its player, an open one an empty card, and a closed
    // one or one beyond the limit nothing. The text is also kept in cardTexts, even for a seat
    // without a card widget.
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
                // A car without stats or with a class outside the known ones gets kNoClass, so
                // classIndex is either a valid class or that marker.
                const CarStat* stat = FindCarStat(static_cast<int>(slot.carId));
                widget->classIndex = stat && stat->carClass >= 0 && stat->carClass < ChannelPlayerWidget::kClassCount
                                         ? stat->carClass
                                         : ChannelPlayerWidget::kNoClass;
                // The owner's card is lit without a ready state, as on the stage, where the
                // owner's car is shown normally too.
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
    RefreshStage();
    const bool owner = session->IsRoomOwner();
    const bool race = GetRoomModel()->GetGameMode() == kGameModeRace;
    if (leftCourseButton)
        leftCourseButton->SetVisible(owner);
    if (rightCourseButton)
        rightCourseButton->SetVisible(owner);
    if (slotsButton) {
        // Closing seats is for the owner of an online race room; the label and action are set even
        // while the button is hidden.
        slotsButton->SetVisible(owner && race && !session->IsOffline());
        SetSlotsButton(someClosed);
    }
    if (startButton) {
        // The own slot can lie outside the seat array, so it is checked before it is used as an
        // index; outside counts as not ready.
        const bool myReady = session->GetMySlot() >= 0 && session->GetMySlot() < kRoomSlotCount &&
                             slots[session->GetMySlot()].ready != 0;
        // One button serves two purposes. For the owner it starts the race and is enabled by the
        // state of all the seats; for the others it toggles their ready state.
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
    {
        // A ready player's items and aids have already been handed to the session, so the settings
        // are locked until the ready state is taken back. The owner can change them up to the
        // start.
        const int my = session->GetMySlot();
        const bool myReady = my >= 0 && my < kRoomSlotCount && slots[my].ready != 0;
        SetSettingsEditable(owner || !myReady);
    }
    RefreshCourse();
}

// Brings the cars on the stage in line with the seats, with stageSetups holding the setup last
// loaded for each. It leaves the preview alone while that shows another kind of stage.
void NewChannelWindow::RefreshStage()
{
    GameSession* session = GetGameSession();
    if (!session || !preview || preview->GetStageKind() != PreviewWidget::kChannelStage)
        return;
    const RoomSlot* slots = session->GetRoomSlots();
    const int limit = std::min(static_cast<int>(session->GetPlayerLimit()), kCards);
    for (int seat = 0; seat < kCards; ++seat) {
        const RoomSlot& slot = slots[seat];
        // The key is cleared with the car, so a player who takes the seat later gets a fresh load
        // even with the same setup.
        if (seat >= limit || slot.state != kSlotTaken || slot.carId == 0) {
            preview->RemoveSlotCar(seat);
            stageSetups[seat].clear();
            continue;
        }
        // Only a seat whose car setup changed gets a new car; a ready toggle loads nothing.
        const std::string key = SetupKey(slot);
        // The second test covers a car that is gone from the stage although the setup is
        // unchanged.
        if (key != stageSetups[seat] || !preview->GetSlotCar(seat)) {
            // The decals are flattened into pairs of id and location: decal 7 at location 2
            // becomes 7, 2. Empty slots are kept, so the list always has kDecalSlotCount pairs,
            // and it is the number of pairs that is passed on.
            std::vector<std::uint32_t> decals;
            decals.reserve(2 * kDecalSlotCount);
            for (const SeatDecal& decal : slot.decals) {
                decals.push_back(decal.decalId);
                decals.push_back(decal.location);
            }
            ShowSeatCar(*preview, seat, static_cast<int>(slot.carId), slot.parts, kPartTypeCount, decals.data(),
                        kDecalSlotCount);
            stageSetups[seat] = key;
        }
        // Runs on every refresh, not just after a load, because a ready toggle changes only how
        // the car is shown.
        if (seat == session->GetOwnerSlot() || slot.ready)
            preview->ShowSlotCarNormal(seat);
        else
            preview->ShowSlotCarSilhouette(seat);
    }
}

// Draws all that depends on the course: its name, race length, pictures and description. Refresh
// calls it, and so does DoOpenCourseDescWin before the description opens.
void NewChannelWindow::RefreshCourse()
{
    const GameSession* session = GetGameSession();
    if (!session)
        return;
    // An id missing from the catalog gives no name; the name labels and the description then stay
    // empty.
    const char* name = IdCatalog::NameOf("course", static_cast<int>(session->GetCourseId()));
    if (courseNameLabel)
        courseNameLabel->SetText(name ? LookupString(name) : u"");
    const Course* course = session->GetCourse();
    // A jump course has no laps to choose or show, so the race length widgets are hidden for it.
    const bool jump = course && course->IsJumpMode();
    const bool owner = session->IsRoomOwner();
    if (lapsSpin) {
        // One item a race stage, shown from 1.
        const int stages = session->GetStageCount();
        // The list is rebuilt only when the number of stages changes. For 3 stages the texts are
        // 1, 2, 3 and the values 0, 1, 2; DoChangeNumLaps sends the value.
        if (stages != shownStages) {
            shownStages = stages;
            lapsSpin->Clear();
            for (int stage = 0; stage < stages; ++stage)
                lapsSpin->AddItem(ChannelNumber(stage + 1).c_str(), std::to_string(stage).c_str());
        }
        // The room's stage is forced into the list: with 3 stages, 5 selects 2 and -1 selects 0.
        // The check for stages above 0 is needed, as clamp requires its lower bound not to exceed
        // the upper.
        if (stages > 0)
            lapsSpin->SelectValue(std::to_string(std::clamp(GetRoomModel()->GetStage(), 0, stages - 1)).c_str());
        lapsSpin->SetVisible(owner && !jump && stages > 0);
    }
    if (lapsLabel) {
        // The owner reads the race length from the spin, everybody else from the label.
        lapsLabel->SetText(ChannelNumber(static_cast<long>(session->GetLapCount())) + u" " + Copy(LookupString("str_num_laps")));
        lapsLabel->SetVisible(!jump && !(owner && lapsSpin && lapsSpin->IsVisible()));
    }
    if (numLapInfoLabel) {
        // Shows two lap counts for the selected car's class, the one at the room's stage and the
        // one at the last stage, joined by a slash. Negative stage numbers are raised to 0 before
        // they are used.
        const int carClass = static_cast<int>(GetGarageModel()->GetSelectedCarClass());
        const std::u16string text = Copy(LookupString("str_num_laps")) + u" " +
                                    ChannelNumber(session->ComputeLapCount(static_cast<int>(session->GetCourseId()), carClass,
                                                                    std::max(0, GetRoomModel()->GetStage()))) +
                                    u" / " +
                                    ChannelNumber(session->ComputeLapCount(static_cast<int>(session->GetCourseId()), carClass,
                                                                    std::max(0, session->GetStageCount() - 1)));
        numLapInfoLabel->SetText(text);
        numLapInfoLabel->SetVisible(!jump && !(course && course->IsRandom()));
    }
    // The course's picture in the room and in its description, set again when the course changed.
    if (static_cast<int>(session->GetCourseId()) != shownCourse) {
        shownCourse = static_cast<int>(session->GetCourseId());
        for (const char* id : {"courseImage", "courseImage2"}) {
            Widget* image = FindWidget(id);
            if (!image)
                continue;
            if (course && course->GetIcon()[0]) {
                auto* icon = new ImageDrawable(course->GetIcon(), nullptr, 0, 1.0f);
                image->SetBackground(icon);
                // Gives up the reference that came with new, now that the drawable has been handed
                // to the widget.
                icon->Release();
            } else {
                image->ClearBackground();
            }
        }
    }
    // The course's description window.
    const DataNode* root = GetDataRoot();
    const DataNode* data = name && root ? root->Find(name) : nullptr;
    if (auto* label = Optional<LabelWidget>(this, "courseName2Label"))
        label->SetText(name ? LookupString(name) : u"");
    if (auto* list = Optional<ListWidget>(this, "courseDescList")) {
        list->Clear();
        // The description's text key is the course name with ".desc" behind it.
        if (name)
            list->AddItem(LookupString((std::string(name) + ".desc").c_str()));
    }
    auto* difficulty = Optional<LabelWidget>(this, "courseDifficultyLabel");
    auto* length = Optional<LabelWidget>(this, "courseLengthLabel");
    // Which course a random one becomes is not known yet, so it shows neither difficulty nor
    // length.
    if (course && course->IsRandom()) {
        if (difficulty)
            difficulty->SetText(u"");
        if (length)
            length->SetText(u"");
    } else if (data) {
        if (difficulty) {
            char key[32];
            // The number becomes part of the text key: difficulty 4 looks up "str_difficulty4".
            // Data without one counts as 3.
            std::snprintf(key, sizeof key, "str_difficulty%d", data->GetInt("difficulty", 3));
            difficulty->SetText(LookupString(key));
        }
        if (length) {
            char text[64];
            // One decimal, rounded: a length of 5.26 shows as "5.3 km".
            std::snprintf(text, sizeof text, "%.1f km", static_cast<double>(data->GetFloat("length", 0.0f)));
            length->SetText(Utf8ToUtf16(text));
        }
    }
}

// Checks first whether the race begins, since after that nothing in the room needs drawing. Then
// it redraws if needed, reports the latency and runs the match countdown. Nothing but the base
// class's part happens while the window is not shown.
void NewChannelWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    GameSession* session = GetGameSession();
    if (!session || !IsShown())
        return;
    // An owner who asked for the start here has startAsked set and is not sent to the track by
    // this branch; the other players are. raceRequested makes it happen once and also tells Hide
    // to keep the room.
    if (GetCommunityModel()->IsCourseLoading() && !raceRequested && !startAsked) {
        // The race begins: the room's players go to the track (unless the scene already asked).
        raceRequested = true;
        SceneManager* manager = GetSceneManager();
        if (manager && manager->GetPendingScene() != "racing")
            manager->ShowScene("racing", false);
        return;
    }
    if (dirty || Fingerprint() != shown)
        Refresh();
    // The grid follows the seats while it is open: who sits where, their cars and lines.
    if (startGridWin && startGridWin->IsVisible())
        ShowSeatList();
    // The own seat's latency goes to the room every two seconds; the cards show everyone's.
    pingElapsed += elapsedMs;
    // The time also runs while there is no room, so the first report comes at once when one is
    // there.
    if (pingElapsed > kPingPeriodMs && GetRoomModel()->IsInRoom()) {
        session->ReportLatency();
        pingElapsed = 0;
    }
    // Waiting for a match: whole seconds left, rounded up, then the wait window goes.
    if (matchCountdown == kCountdownStarts) {
        // The countdown begins with this frame. Its elapsed time passed before the match window
        // opened, so it is not taken off the wait.
        matchCountdown = kMatchWaitMs;
        elapsedMs = 0;
    }
    // kNoCountdown has to be negative to keep this branch idle; kCountdownStarts has been replaced
    // just above.
    if (matchCountdown >= 0) {
        matchCountdown -= static_cast<int>(elapsedMs);
        if (matchCountdown > 0) {
            // Adding 999 rounds up: 2500 ms shows 3, 2000 shows 2 and the last millisecond still
            // shows 1, so 0 is not displayed.
            if (matchCounterLabel)
                matchCounterLabel->SetText(ChannelNumber((matchCountdown + 999) / 1000));
        } else {
            // OnGameStartFailed opened the match window and the wait response together, so both
            // are closed together.
            matchCountdown = kNoCountdown;
            if (WindowManager* windows = ChannelWindowManager())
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

// The start button's work: the owner starts the race, everybody else toggles the ready state. Car
// check, items and aids come first, because the session must have them before the race or the
// ready state is announced. True means that the start or the toggle went through.
bool NewChannelWindow::StartOrReady()
{
    GameSession* session = GetGameSession();
    if (!session || !GetRoomModel()->IsInRoom() || session->IsObserver())
        return false;
    const bool owner = session->IsRoomOwner();
    const int my = session->GetMySlot();
    const bool ready = my >= 0 && my < kRoomSlotCount && session->GetRoomSlots()[my].ready != 0;
    // Taking the ready state back is the one case that passes without a fitting car; otherwise a
    // player whose car no longer fits could not get out of it.
    if ((owner || !ready) && !CarFitsRoom()) {
        LogInfo("NewChannelWindow: str_must_select_ch_car");
        if (GarageHost* host = FindGarageHost())
            host->ShowMessage(LookupString("str_must_select_ch_car"), 0);
        return false;
    }
    // The two item choices go into the own seat: one part id a kind, 0 none.
    if (itemSettingsWin && itemSettingsWin->IsVisible() && (itemSlot1Spin || itemSlot2Spin)) {
        // One id for each entry of kItemKinds, 0 until a slot names one. With "G12" in the first
        // slot and "N0" in the second the result is 0, 12, 0.
        int ids[3] = {};
        for (SpinWidget* spin : {itemSlot1Spin, itemSlot2Spin}) {
            int type = 0, id = 0;
            if (spin && spin->GetSelection() >= 0 && ParseItemValue(spin->GetItemValue(spin->GetSelection()), type, id))
                for (int k = 0; k < 3; ++k)
                    if (kItemKinds[k].partType == type)
                        ids[k] = id;
        }
        // All three kinds are written, the zeros too, so an item taken out of both slots does not
        // stay in the seat.
        for (int k = 0; k < 3; ++k)
            session->SetSeatPart(static_cast<std::uint32_t>(kItemKinds[k].partType), static_cast<std::uint32_t>(ids[k]));
    }
    // The aids can be changed until the player commits, so this is where they are stored. Someone
    // taking the ready state back changes nothing about them.
    if (owner || !ready)
        ApplyDrivingAids();
    if (owner) {
        // The button's state is the last result of CanStartRace, so a start that reaches this
        // method in another way is held to the same rule.
        if (!IsStartEnabled())
            return false;
        // The random course is raced as a real course drawn now; the room goes back to it later.
        session->DrawRandomCourse();
        // Must follow the draw: the flag depends on whether the course actually raced is a jump
        // course.
        if (const Course* course = session->GetCourse())
            session->SetRoomFlagB(!course->IsJumpMode());
        Sound::PlayOnce("sound.startinroom");
        if (session->IsOffline()) {
            // The offline room races the quick race's AI opponents on the room's course.
            if (!SetupQuickRace(session->GetCourseId() > 0 ? int(session->GetCourseId()) : kQuickRaceCourse))
                return false;
            // Set before the scene changes, so that Hide keeps the room and Update does not ask
            // for the race scene again.
            raceRequested = true;
            if (SceneManager* manager = GetSceneManager())
                manager->ShowScene("racing", false);
            return true;
        }
        // Set before the loading is initiated, so Update already finds it when the loading state
        // appears. OnGameStartFailed takes it back.
        startAsked = true;
        session->InitiateCourseLoading();
    } else {
        Sound::PlayOnce(ready ? "sound.click" : "sound.startinroom");
        // Sends the opposite of the seat's present state; the button changes when the seat does,
        // through the fingerprint.
        session->SendReady(!ready);
    }
    Wait();
    return true;
}

// Takes back a start that was refused. Codes 1 and 2 only put a line in the chat, 4 opens the wait
// for a match, and any other code just clears the start and its wait message.
void NewChannelWindow::OnGameStartFailed(int code)
{
    // From here on a course loading that begins takes this player to the track through Update
    // again.
    startAsked = false;
    if (GarageHost* host = FindGarageHost())
        host->HideWaitResponse();
    if (code == 1) {
        SystemLine("str_game_not_ready");
    } else if (code == 2) {
        SystemLine("str_game_not_match_team");
    } else if (code == 4) {
        // Only a marker; Update puts in the real time on its next call.
        matchCountdown = kCountdownStarts;
        if (WindowManager* windows = ChannelWindowManager())
            windows->OpenModal(matchWindow);
        // Lasts a second longer than the countdown, so that the countdown in Update ends the wait
        // and not the response's own time limit.
        if (GarageHost* host = FindGarageHost())
            host->ShowWaitResponse(kMatchWaitMs + 1000);
        SystemLine("str_game_waiting_match");
    }
}

bool NewChannelWindow::HandleAction(Widget* source, DataNode* action)
{
    using Self = NewChannelWindow;
    // Maps action names to methods. Pairs such as openSlots and closeSlots share a method, which
    // tells them apart by the action's name, so a name changed here must be changed there too. The
    // table is static and built once, at the first call.
    static const ActionTable<Self> kActions = {
        {"startRace", &Self::DoStartOrReady},
        {"toggleReady", &Self::DoStartOrReady},
        {"openSlots", &Self::DoOpenOrCloseSlots},
        {"closeSlots", &Self::DoOpenOrCloseSlots},
        {"showPrevCourse", &Self::DoCycleCourse},
        {"showNextCourse", &Self::DoCycleCourse},
        {"changeNumLaps", &Self::DoChangeNumLaps},
        {"movePlayer", &Self::DoNothing},
        {"highlightPlayer", &Self::DoHighlightPlayer},
        {"unHighlightPlayer", &Self::DoHighlightPlayer},
        {"popupPlayer", &Self::DoPopupPlayer},
        {"openStartGridWin", &Self::DoOpenStartGridWin},
        {"selectSeat", &Self::DoNothing},
        {"seatMenu", &Self::DoSeatMenu},
        {"seatOpenClose", &Self::DoSeatOpenClose},
        {"popupMessage", &Self::DoPopupMessage},
        {"openCourseDescWin", &Self::DoOpenCourseDescWin},
        {"changeNumAIs", &Self::DoChangeNumAIs},
        {"changeAiCarLimit", &Self::DoChangeAiCarLimit},
        {"changeDifficulty", &Self::DoChangeDifficulty},
        {"changeRaceReplay", &Self::DoChangeRaceReplay},
        {"getRecords", &Self::DoGetRecords},
        {"itemSlotChanged", &Self::DoItemSlotChanged},
        {"exitRoom", &Self::DoExitRoom},
    };
    if (kActions.Run(*this, source, action))
        return true;
    // Names not handled by the table go on to the base class.
    return WindowWidget::HandleAction(source, action);
}

bool NewChannelWindow::DoStartOrReady(Widget*, DataNode*)
{
    StartOrReady();
    return true;
}

bool NewChannelWindow::DoOpenOrCloseSlots(Widget*, DataNode* action)
{
    GameSession* session = GetGameSession();
    if (session && session->IsRoomOwner()) {
        // One request covers all free seats: 1 opens them and 0 closes them.
        const bool open = std::strcmp(action->Name(), "openSlots") == 0;
        session->SetFreeSeatsState(open ? 1 : 0);
        // The button offers the other way at once; the next refresh follows the seats.
        SetSlotsButton(!open);
    }
    return true;
}

bool NewChannelWindow::DoCycleCourse(Widget*, DataNode* action)
{
    GameSession* session = GetGameSession();
    // 1 steps to the next course and 2 to the previous one.
    if (session && session->IsRoomOwner())
        session->CycleCourse(std::strcmp(action->Name(), "showNextCourse") == 0 ? 1 : 2);
    return true;
}

bool NewChannelWindow::DoChangeNumLaps(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    const Course* course = session ? session->GetCourse() : nullptr;
    // The spin's value is the zero-based race stage and not a number of laps; the session works
    // out the laps from it.
    if (session && session->IsRoomOwner() && !(course && course->IsJumpMode()) && lapsSpin &&
        lapsSpin->GetSelection() >= 0)
        session->SetRaceStage(std::atoi(lapsSpin->GetItemValue(lapsSpin->GetSelection())));
    return true;
}

bool NewChannelWindow::DoNothing(Widget*, DataNode*)
{
    // "movePlayer": seats are not moved from here. "selectSeat": choosing a driver on the grid
    // only marks him; the menu comes with the right button.
    return true;
}

bool NewChannelWindow::DoHighlightPlayer(Widget*, DataNode* action)
{
    // An action without a seat gives -1, which the range check below turns away.
    const int seat = std::atoi(action->ChildName(0, "-1"));
    GameSession* session = GetGameSession();
    const RoomSlot* slots = session ? session->GetRoomSlots() : nullptr;
    if (preview && slots && seat >= 0 && seat < kCards && slots[seat].state == kSlotTaken) {
        // The car of a player who is not ready stays a silhouette even under the pointer. Leaving
        // a card puts the car back to what RefreshStage would show.
        const bool lit = seat == session->GetOwnerSlot() || slots[seat].ready;
        if (std::strcmp(action->Name(), "highlightPlayer") == 0 && lit)
            preview->HighlightSlotCar(seat);
        else if (lit)
            preview->ShowSlotCarNormal(seat);
        else
            preview->ShowSlotCarSilhouette(seat);
    }
    return true;
}

bool NewChannelWindow::DoPopupPlayer(Widget*, DataNode* action)
{
    // A seat of the action's text: anything but a player seat is no seat to ask about.
    const char* text = action->ChildName(0, "");
    char* end = nullptr;
    // The whole text must be a number: "3" passes, while "", "3x" and "-1" do not. atoi would turn
    // the first two into seats 0 and 3.
    const long seat = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || seat < 0 || seat >= kCards) {
        LogError("NewChannelWindow: popupPlayer for no player seat; seat=%s", action->ChildName(0, ""));
        return true;
    }
    // Remembered for OnPopupMessage, since the menu's answer brings only the chosen word and not
    // the seat.
    popupSeat = static_cast<int>(seat);
    // The pointer's position follows the seat, each word under the one before.
    std::string word, seatText, x, y;
    SplitActionArgs(action, word, seatText, x, y);
    // A position missing from the action is an empty text, which atof reads as 0.
    ShowPlayerMenu(popupSeat, static_cast<float>(std::atof(x.c_str())), static_cast<float>(std::atof(y.c_str())));
    return true;
}

bool NewChannelWindow::DoOpenStartGridWin(Widget*, DataNode*)
{
    if (startGridWin && seatList) {
        // The list begins anew each time the grid opens; Update then fills it from the seats for
        // as long as the grid is visible.
        seatList->Reset();
        if (WindowManager* windows = ChannelWindowManager())
            windows->OpenModal(startGridWin);
    }
    return true;
}

bool NewChannelWindow::DoSeatMenu(Widget*, DataNode* action)
{
    // The grid's seat was chosen by the same click, just before its menu.
    const int seat = seatList ? seatList->GetSelectedIndex() : -1;
    // A selection of -1, or a row that is no player seat, opens no menu.
    if (seat >= 0 && seat < kCards) {
        popupSeat = seat;
        ShowPlayerMenu(seat, action->GetFloat("x", 0.0f), action->GetFloat("y", 0.0f));
    }
    return true;
}

bool NewChannelWindow::DoSeatOpenClose(Widget*, DataNode*)
{
    // The owner's right click on a free seat closes it, on a closed one opens it.
    GameSession* session = GetGameSession();
    const int seat = seatList ? seatList->GetSelectedIndex() : -1;
    if (session && session->IsRoomOwner() && seat >= 0 && seat < kCards) {
        const std::uint32_t state = session->GetRoomSlots()[seat].state;
        // Only free and closed seats change; a taken one is left alone, whoever clicks on it.
        if (state == kSlotOpen || state == kSlotClosed)
            session->SetSeatState(seat, state == kSlotOpen ? kSlotClosed : kSlotOpen);
    }
    return true;
}

bool NewChannelWindow::DoPopupMessage(Widget*, DataNode* action)
{
    OnPopupMessage(action->ChildName(0, ""));
    return true;
}

bool NewChannelWindow::DoOpenCourseDescWin(Widget*, DataNode*)
{
    if (courseDescWin) {
        // Brings the description up to date before it opens.
        RefreshCourse();
        if (WindowManager* windows = ChannelWindowManager())
            windows->OpenModal(courseDescWin);
    }
    return true;
}

bool NewChannelWindow::DoChangeNumAIs(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    if (session && numAisSpin && numAisSpin->GetSelection() >= 0) {
        // The count is stored now, and the opponents are picked later by DrawContent, once the
        // loading indicator has been on screen.
        session->SetAiCount(std::atoi(numAisSpin->GetItemValue(numAisSpin->GetSelection())));
        ShowAiLoading();
    }
    return true;
}

bool NewChannelWindow::DoChangeAiCarLimit(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    if (session && aiCarLimitSpin && aiCarLimitSpin->GetSelection() >= 0) {
        // The limit affects which cars the opponents get, so they are chosen again as after a
        // change of their number.
        session->SetAiCarLimit(std::atoi(aiCarLimitSpin->GetItemValue(aiCarLimitSpin->GetSelection())));
        ShowAiLoading();
    }
    return true;
}

bool NewChannelWindow::DoChangeDifficulty(Widget*, DataNode*)
{
    GameSession* session = GetGameSession();
    // Unlike the number and the car limit, the difficulty does not have the opponents chosen
    // again.
    if (session && difficultySpin && difficultySpin->GetSelection() >= 0)
        session->SetAiDifficulty(std::atoi(difficultySpin->GetItemValue(difficultySpin->GetSelection())));
    return true;
}

bool NewChannelWindow::DoChangeRaceReplay(Widget*, DataNode*)
{
    // The ghost to race against: none, the own best, the car's best.
    const std::string value = ghostSpin && ghostSpin->GetSelection() >= 0 ? ghostSpin->GetItemValue(ghostSpin->GetSelection()) : "";
    // A value outside these three gives -1, and the session keeps the mode it has.
    const int mode = value == "none" ? 0 : value == "myBest" ? 1 : value == "carBest" ? 2 : -1;
    GameSession* session = GetGameSession();
    if (session && mode >= 0)
        session->SetTestDriveStatus(static_cast<std::uint32_t>(mode));
    return true;
}

bool NewChannelWindow::DoGetRecords(Widget*, DataNode*)
{
    // Online the server answers; offline the local best laps answer at once (closing the wait).
    GameSession* session = GetGameSession();
    const Course* course = session ? session->GetCourse() : nullptr;
    if (course && !course->IsRandom()) {
        // The wait must be shown before the request. Offline the answer comes during the request
        // and closes the wait; in the other order the message would appear after its answer and
        // stay until its time ran out.
        Wait();
        session->RequestBestRecords();
    }
    return true;
}

bool NewChannelWindow::DoItemSlotChanged(Widget*, DataNode* action)
{
    OnItemSlotChanged(std::atoi(action->ChildName(0, "0")));
    return true;
}

bool NewChannelWindow::DoExitRoom(Widget*, DataNode*)
{
    // Back to the lobby online; offline to the menu the room was made from.
    GameSession* session = GetGameSession();
    // Read before the window closes, because closing it leaves the room.
    const bool offline = session && session->IsOffline();
    if (WindowManager* windows = ChannelWindowManager()) {
        windows->CloseWindow(this);
        // Offline the main menu is used only if such a window exists; otherwise the channel list
        // opens as it does online.
        if (offline && windows->FindWindow("mainMenu"))
            windows->OpenWindowByName("mainMenu");
        else
            windows->OpenWindowByName("newChannelListWin");
    } else {
        // With no window manager there is nothing to open next, but the room is still left through
        // Hide.
        Hide();
    }
    return true;
}

void NewChannelWindow::ShowSeatList()
{
    if (!seatList)
        return;
    // Row n of the grid stands for seat n, which is why the list's selected index can be used as a
    // seat.
    for (int n = 0; n < seatList->GetItemCount(); ++n)
        if (ListItemWidget* item = seatList->GetItem(n))
            item->ShowEntry(n);
}

void NewChannelWindow::CheckSelectedCar()
{
    // The car may have changed while the room was open: the room hears of it (1066 online).
    GameSession* session = GetGameSession();
    if (session && GetRoomModel()->IsInRoom() && session->GetSelectedCarItemId() != 0)
        session->SelectCar(session->GetSelectedCarItemId(), GetGarageModel()->GetSelectedCarFlag());
    if (!CarFitsRoom()) {
        if (GarageHost* host = FindGarageHost())
            host->ShowMessage(LookupString("str_must_select_ch_car"), 0);
    }
    // Called directly and not left to Update: new parts on the same car do not change the
    // fingerprint.
    Refresh();
}

// --- The player menu ---------------------------------------------------------------------------

void NewChannelWindow::ShowPlayerMenu(int seat, float x, float y)
{
    GameSession* session = GetGameSession();
    // The menu concerns a player, so a free or closed seat gets none.
    if (!session || !popupMenu || seat < 0 || seat >= kCards || session->GetRoomSlots()[seat].state != kSlotTaken)
        return;
    // Nobody whispers to, befriends, mutes or rules over their own seat.
    const bool self = seat == session->GetMySlot();
    const bool owner = session->IsRoomOwner();
    popupMenu->SetItemEnabled("whisper", !self);
    popupMenu->SetItemEnabled("addFriend", !self);
    popupMenu->SetItemEnabled("addMute", !self);
    // Passing the room on has no request: the item stays disabled.
    popupMenu->SetItemEnabled("changeChOwner", false);
    // Removing a player is for the owner; OnPopupMessage checks this once more.
    popupMenu->SetItemEnabled("kick", !self && owner);
    popupMenu->SetItemEnabled("ban", !self && owner);
    popupMenu->Popup(x, y);
}

// Carries out the chosen menu word on the player in popupSeat, the seat for which the menu was
// last opened. The words shared with other player menus are tried first, then the ones that belong
// to a room.
void NewChannelWindow::OnPopupMessage(const char* item)
{
    GameSession* session = GetGameSession();
    const std::string word = item ? item : "";
    if (!session || popupSeat < 0 || popupSeat >= kCards)
        return;
    const char16_t* name = session->GetRoomSlots()[popupSeat].name;
    if (HandlePlayerMenuWord(word, name, &session->Community(), FindGarageHost())) {
        // The words every player menu shares.
    } else if (word == "kick") {
        // Ownership is checked again, because it can change while the menu is open.
        if (session->IsRoomOwner())
            session->KickPlayer(name);
    } else if (word == "ban") {
        if (session->IsRoomOwner())
            session->BanPlayer(name);
    } else if (word == "changeChOwner") {
        // No request passes the room on.
    } else {
        LogError("unknown popup message %s", word.c_str());
    }
}

// --- Items and driving aids --------------------------------------------------------------------

bool NewChannelWindow::ParseItemValue(const char* value, int& partType, int& partId)
{
    // Set before any test, so a caller that gets false still finds no item in the results. "G12"
    // gives kPartEcu and 12; null and "N0" are a valid choice of nothing; "G", "G1x" and "N5" are
    // refused.
    partType = kNoPartType;
    partId = 0;
    if (!value || std::strcmp(value, "N0") == 0)
        return true;
    const char* digits = value + 1;
    // The first test guards the second: for an empty text, digits already points past the
    // terminator and must not be read.
    if (!value[0] || !*digits)
        return false;
    for (const char* c = digits; *c; ++c)
        if (*c < '0' || *c > '9' || c - digits > 8)
            return false;
    for (const ItemKind& kind : kItemKinds) {
        if (kind.letter == value[0]) {
            partType = kind.partType;
            partId = std::atoi(digits);
            return true;
        }
    }
    return false;
}

// Fills a slot's spin with the offered items, leaving out the kind used in the other slot, so both
// slots cannot hold the same kind. kNoPartType leaves nothing out. The old choice is kept if it is
// still offered; otherwise the spin falls back to "N0".
void NewChannelWindow::FillItemSpin(SpinWidget* spin, int excludedType)
{
    if (!spin)
        return;
    // Read before Clear, which removes the items along with the choice.
    const std::string remembered = spin->GetSelection() >= 0 ? spin->GetItemValue(spin->GetSelection()) : "N0";
    spin->Clear();
    spin->AddItem(LookupString("str_not_use_item"), "N0");
    spin->SelectValue("N0");
    for (const auto& choice : itemChoices) {
        int type = 0, id = 0;
        ParseItemValue(choice.second.c_str(), type, id);
        if (type == excludedType)
            continue;
        spin->AddItem(choice.first.c_str(), choice.second.c_str());
        if (choice.second == remembered)
            spin->SelectValue(remembered.c_str());
    }
}

// Builds the list of items the player owns and may use in this room, then puts the stored choices
// into both slots. The list must be complete first, because a stored choice counts only if it is
// in it.
void NewChannelWindow::UpdateItemList()
{
    itemChoices.clear();
    GameSession* session = GetGameSession();
    if (!session)
        return;
    for (const ItemKind& kind : kItemKinds) {
        // The booster only where the room allows it.
        if (kind.partType == kPartRocket && !session->GetRoomFlagD())
            continue;
        std::vector<OwnedPart> owned;
        session->ListOwnedItems(static_cast<std::uint32_t>(kind.partType), owned);
        std::vector<std::uint32_t> seen;
        for (const OwnedPart& part : owned) {
            // A part listed several times becomes one entry with its total behind it: three of
            // part 12 show as a single line ending in "x3".
            if (std::find(seen.begin(), seen.end(), part.partId) != seen.end())
                continue;
            seen.push_back(part.partId);
            const std::uint32_t count = session->CountOwnedParts(part.partType, part.partId);
            if (count == 0)
                continue;
            const char* typeName = IdCatalog::NameOf("partType", kind.partType);
            const char* partName = typeName ? IdCatalog::NameOf(typeName, static_cast<int>(part.partId)) : nullptr;
            std::u16string text = Copy(LookupString((std::string(partName ? partName : "") + "_desc_short").c_str())) +
                                  u" x" + ChannelNumber(count);
            if (text.size() > 255)
                text.resize(255);
            // The value is the kind's letter and the part id, as in "T7", the form that
            // ParseItemValue reads.
            itemChoices.emplace_back(text, std::string(1, kind.letter) + std::to_string(part.partId));
        }
    }
    // The stored choices: unknown, no longer owned or used up is no item; one kind in both
    // slots keeps the first.
    std::string stored[2];
    int types[2] = {kNoPartType, kNoPartType};
    const char* keys[2] = {"itemSlot1", "itemSlot2"};
    for (int n = 0; n < 2; ++n) {
        // A slot with nothing stored reads as "N0". A choice refused below is not written back, so
        // the stored value stays until the player picks another.
        ConfigValue* config = GetConfigValue(keys[n]);
        const std::string value = config->IsAssigned() ? config->GetString() : "N0";
        int type = 0, id = 0;
        if (!ParseItemValue(value.c_str(), type, id)) {
            LogError("NewChannelWindow: an item choice that is no item; %s=%s", keys[n], value.c_str());
            type = kNoPartType;
        }
        bool offered = false;
        for (const auto& choice : itemChoices)
            offered = offered || choice.second == value;
        if (type != kNoPartType && offered) {
            stored[n] = value;
            types[n] = type;
        }
    }
    // With "G12" and "G15" stored, the second slot becomes empty. The first then offers every
    // kind, and the second every kind but G.
    if (types[0] != kNoPartType && types[0] == types[1]) {
        stored[1].clear();
        types[1] = kNoPartType;
    }
    if (itemSlot1Spin) {
        // Cleared first, so FillItemSpin finds no earlier choice to keep and the stored one
        // decides.
        itemSlot1Spin->Clear();
        FillItemSpin(itemSlot1Spin, types[1]);
        itemSlot1Spin->SelectValue(stored[0].empty() ? "N0" : stored[0].c_str());
    }
    if (itemSlot2Spin) {
        itemSlot2Spin->Clear();
        FillItemSpin(itemSlot2Spin, types[0]);
        itemSlot2Spin->SelectValue(stored[1].empty() ? "N0" : stored[1].c_str());
    }
}

// Stores the new choice and refills the other slot without its kind. If the first slot goes from a
// G item to a T item, the second offers G again and no longer T. Slots are numbered from 1, and
// other numbers are ignored.
void NewChannelWindow::OnItemSlotChanged(int n)
{
    if (n != 1 && n != 2)
        return;
    SpinWidget* changed = n == 1 ? itemSlot1Spin : itemSlot2Spin;
    SpinWidget* other = n == 1 ? itemSlot2Spin : itemSlot1Spin;
    if (!changed || changed->GetSelection() < 0)
        return;
    const std::string value = changed->GetItemValue(changed->GetSelection());
    GetConfigValue(n == 1 ? "itemSlot1" : "itemSlot2")->SetString(value.c_str());
    int type = 0, id = 0;
    ParseItemValue(value.c_str(), type, id);
    FillItemSpin(other, type);
}

// Copies the chosen aid spins into the config and the session. StartOrReady calls it before the
// race or the ready state, so a changed spin takes effect at that moment and not before.
void NewChannelWindow::ApplyDrivingAids()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    auto value = [this](int n) -> std::string {
        return aidSpins[n] && aidSpins[n]->GetSelection() >= 0 ? aidSpins[n]->GetItemValue(aidSpins[n]->GetSelection())
                                                              : "";
    };
    // Starts from the session's present aids, so an aid without a spin in this layout keeps its
    // value.
    DrivingAids aids = session->GetDrivingAids();
    // A spin with nothing selected gives an empty text, which counts as 0 here and as off for the
    // two switches.
    if (aidSpins[0])
        aids.tractionControl = std::atoi(value(0).c_str());
    if (aidSpins[1])
        aids.autoshift = value(1) == "on";
    if (aidSpins[2])
        aids.abs = value(2) == "on";
    if (aidSpins[3])
        aids.steerAid = std::atoi(value(3).c_str());
    // There is no spin for stability control here, and it is always turned off.
    aids.stabilityControl = 0;
    GetConfigValue("tractionControl")->SetInt(aids.tractionControl);
    GetConfigValue("autoshift")->SetBool(aids.autoshift != 0);
    GetConfigValue("abs")->SetBool(aids.abs != 0);
    GetConfigValue("steerAid")->SetInt(aids.steerAid);
    session->SetDrivingAids(aids);
}

// --- Best records --------------------------------------------------------------------------------

void NewChannelWindow::ShowBestRecords(std::uint32_t ownBest, int count, const RaceRecord* records)
{
    // The wait from DoGetRecords ends first, before the checks that can return, so it does not
    // stay up when the records cannot be shown.
    if (GarageHost* host = FindGarageHost())
        host->HideWaitResponse();
    GameSession* session = GetGameSession();
    auto* window = Optional<WindowWidget>(this, "chBestRecordsWin");
    if (!session || !window)
        return;
    auto time = [](std::uint32_t ms) {
        char16_t text[32] = {};
        FormatTimeMs(text, 32, static_cast<std::int32_t>(ms));
        return std::u16string(text);
    };
    const char* car = IdCatalog::NameOf("car", static_cast<int>(session->GetSelectedCarId()));
    if (auto* label = Optional<LabelWidget>(this, "bestCarName"))
        label->SetText(car ? LookupString(car) : u"");
    if (Widget* image = FindWidget("bestCarImage")) {
        // The car's own picture from its data: folder and icon.
        const DataNode* root = GetDataRoot();
        const DataNode* data = car && root ? root->Find(car) : nullptr;
        const char* file = data ? data->GetString("icon", "") : "";
        // The picture is loaded from the folder and the icon name joined by a slash; without an
        // icon name the earlier picture is removed.
        if (data && *file) {
            const std::string path = std::string(data->GetString("folder", "")) + "/" + file;
            auto* icon = new ImageDrawable(path.c_str(), nullptr, 0, 1.0f);
            image->SetBackground(icon);
            icon->Release();
        } else {
            image->ClearBackground();
        }
    }
    // A time of 0 means that there is no own record, and the label stays empty.
    if (auto* label = Optional<LabelWidget>(this, "bmyrecord"))
        label->SetText(ownBest > 0 ? time(ownBest) : u"");
    for (int n = 0; n < 3; ++n) {
        // One buffer serves all three widget names of a row; the longest, "bestDriver2", takes 12
        // of its 16 characters with the terminator.
        char id[16];
        std::snprintf(id, sizeof id, "bestDriver%d", n);
        Widget* row = FindWidget(id);
        // There are three rows whatever the count. A row past the end of the records, or one whose
        // time is 0, is hidden and its labels are left untouched.
        const bool shown = records && n < count && records[n].first != 0;
        if (row)
            row->SetVisible(shown);
        if (!shown)
            continue;
        std::snprintf(id, sizeof id, "bname%d", n);
        if (auto* label = Optional<LabelWidget>(this, id))
            label->SetText(records[n].name);
        std::snprintf(id, sizeof id, "brecord%d", n);
        if (auto* label = Optional<LabelWidget>(this, id))
            label->SetText(time(records[n].first));
    }
    if (WindowManager* windows = ChannelWindowManager())
        windows->OpenModal(window);
}
