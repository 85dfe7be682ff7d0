#pragma once
// The race room ("newChannelWin"): the room's title, its rules (individual or team, locked,
// booster, exercise, grade range), the course with the owner's buttons to change it and the race
// length, a card per player seat, the watchers, one button that starts the race for the owner and
// toggles the ready state for everybody else, the owner's button that opens or closes the free
// seats, and the way out. It draws the session's room model and keeps no copy of it: whenever the
// seats, the owner or the settings change it refreshes (the garage scene also raises the dirty
// flag on the room's events).
//
// Children (by id, each required): "channelTitleLabel", "roomRulesLabel", "courseNameLabel",
// "leftCourseSelectBtn", "rightCourseSelectBtn", "currentLapsSpin", "currentLapsLabel",
// "chUnlimitedLabel", "chCarCollisionLabel", "itemSlotDesc", "taNumOfObserverLabel", "startBtn",
// "changeSlotsBtn", "newWaitingMatchWin", "waitingMatchCounterLabel"; "channelPlayerData" ( margin,
// gab, channelPlayer ) defines the twelve seat cards (ChannelPlayerWidget), laid out when the
// window opens in rows of two from the bottom, card 0 at the lower right.
// Actions: "startRace" (the owner's start, everybody else's ready; "toggleReady" is the same),
// "popupPlayer SEAT X Y" (a seat outside 0..11 is ignored, logged; the menu itself comes later),
// "openSlots", "closeSlots", "showPrevCourse", "showNextCourse", "changeNumLaps", "exitRoom"
// (leaves the room: back to the lobby online, to the main menu offline). Hiding the window leaves
// the room unless the race is loading. Offline the room's race is the quick race against AI cars
// (game/QuickRace.h).

#include "ui/WindowWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ChannelPlayerWidget;
class LabelWidget;
class PopupMenuWindow;
class PreviewWidget;
class SpinWidget;
struct RaceRecord;

class ChannelListWidget;
class NewChannelWindow : public WindowWidget {
public:
    static constexpr int kWaitMs = 5000;
    static constexpr int kMatchWaitMs = 20000;   // the countdown while the server seeks a match
    static constexpr int kNoCountdown = -1;
    static constexpr int kCountdownStarts = -2;
    static constexpr std::uint32_t kPingPeriodMs = 2000;
    static constexpr int kCards = 12;             // one a player seat

    NewChannelWindow();
    ~NewChannelWindow() override;

    void Create(float x0, float y0, float x1, float y1) override;
    void Eval(DataNode* node) override;
    void Show() override;
    void Hide() override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Update(std::uint32_t elapsedMs) override;
    // The window, then the AI opponents' choice once "aiLoading" has been on screen for a frame.
    void DrawContent() override;

    // Shows the room as the session holds it now.
    void Refresh();
    // The card texts (name, then the owner's or the ready mark) and the buttons' states as
    // Refresh set them (for tests and tools).
    const std::u16string& GetCardText(int card) const { return cardTexts[card < 0 || card >= kCards ? 0 : card]; }
    bool IsCardShown(int card) const;
    ChannelPlayerWidget* GetCard(int card) const { return card >= 0 && card < kCards ? cards[card] : nullptr; }
    bool IsStartEnabled() const;
    bool IsStartShown() const;
    // The start button's text key: "str_room_start", "str_room_ready_btn" or "str_room_notready".
    const char* GetStartKey() const { return startKey; }
    int GetMatchCountdown() const { return matchCountdown; }
    // The seat of the card whose menu was asked for last; -1 none.
    int GetPopupSeat() const { return popupSeat; }

    // The owner's start or the ready toggle; false when the car check refused it.
    bool StartOrReady();

    // What the garage scene asks of the race room.
    // The shared 3-D stage: the seated players' cars stand on it while the room is open.
    void SetPreview(PreviewWidget* widget);
    PreviewWidget* GetPreview() const { return preview; }
    PopupMenuWindow* GetPlayerMenu() const { return popupMenu.get(); }
    // Back from a race the owner started on the random course: the room's course is the random
    // course again (the drawn course was for that race only).
    void ResetPlayedRandomCourse();
    void SetRefresh() { dirty = true; }
    // The best records of the room's course with the own car (the answer to "getRecords"):
    // the own best and up to three others, in "chBestRecordsWin".
    void ShowBestRecords(std::uint32_t ownBest, int count, const RaceRecord* records);
    // The server refused or delayed the start: 1 not ready, 2 teams unmatched, 4 waiting for a
    // match (a 20-second countdown that closes itself); others change nothing.
    void OnGameStartFailed(int code);
    // The consumable items the player owns, offered in the two item spins (an online race).
    void UpdateItemList();
    // The item spin n (1 or 2) changed: stored, and the other spin offers every other kind.
    void OnItemSlotChanged(int n);
    // The quick race's driving-aid spins become the configuration and the session's aids.
    void ApplyDrivingAids();
    // An item value ("B36", "G38", "T39"; "N0" none): false (logged once by the caller's key)
    // for anything else.
    static bool ParseItemValue(const char* value, int& partType, int& partId);
    // The player's car after the car change window closed: the room is told, the cards refreshed.
    void CheckSelectedCar();

private:
    // What the window showed last, to see a change of the model.
    std::string Fingerprint() const;
    bool CarFitsRoom() const;
    void RefreshCourse();
    void CreateSeatCards(DataNode* node);
    void LayOutSeatCards();
    void SetSlotsButton(bool someClosed);
    // The stage cars: a seat whose car setup changed gets a new car; the looks follow ready.
    void RefreshStage();
    void ShowPlayerMenu(int seat, float x, float y);
    // Every seat of the starting grid shown again from the room.
    void ShowSeatList();
    void OnPopupMessage(const char* item);
    void FillItemSpin(SpinWidget* spin, int excludedType);
    void FillSettings();
    // The driving-aid spins of the session's race type: the quick race's, the time attack's or
    // the online race's (traction, shift, ABS, steering).
    void ChooseAidSpins();
    // Aids, items, the item shop and the ghost follow the seat: locked while a player is ready.
    void SetSettingsEditable(bool editable);
    void ShowAiLoading();
    void SystemLine(const char* key);
    void Wait();

    // The handlers of the room window's action table (HandleAction); each takes the action.
    bool DoStartOrReady(Widget* source, DataNode* action);
    bool DoOpenOrCloseSlots(Widget* source, DataNode* action);
    bool DoCycleCourse(Widget* source, DataNode* action);
    bool DoChangeNumLaps(Widget* source, DataNode* action);
    bool DoNothing(Widget* source, DataNode* action);
    bool DoHighlightPlayer(Widget* source, DataNode* action);
    bool DoPopupPlayer(Widget* source, DataNode* action);
    bool DoOpenStartGridWin(Widget* source, DataNode* action);
    bool DoSeatMenu(Widget* source, DataNode* action);
    bool DoSeatOpenClose(Widget* source, DataNode* action);
    bool DoPopupMessage(Widget* source, DataNode* action);
    bool DoOpenCourseDescWin(Widget* source, DataNode* action);
    bool DoChangeNumAIs(Widget* source, DataNode* action);
    bool DoChangeAiCarLimit(Widget* source, DataNode* action);
    bool DoChangeDifficulty(Widget* source, DataNode* action);
    bool DoChangeRaceReplay(Widget* source, DataNode* action);
    bool DoGetRecords(Widget* source, DataNode* action);
    bool DoItemSlotChanged(Widget* source, DataNode* action);
    bool DoExitRoom(Widget* source, DataNode* action);

    LabelWidget* titleLabel = nullptr;
    LabelWidget* rulesLabel = nullptr;
    LabelWidget* courseNameLabel = nullptr;
    Widget* leftCourseButton = nullptr;
    Widget* rightCourseButton = nullptr;
    SpinWidget* lapsSpin = nullptr;
    LabelWidget* lapsLabel = nullptr;
    LabelWidget* unlimitedLabel = nullptr;
    LabelWidget* collisionLabel = nullptr;
    LabelWidget* itemSlotDesc = nullptr;
    LabelWidget* observerLabel = nullptr;
    Widget* startButton = nullptr;
    Widget* slotsButton = nullptr;
    WindowWidget* matchWindow = nullptr;
    LabelWidget* matchCounterLabel = nullptr;

    SpinWidget* numAisSpin = nullptr;        // the quick race's settings (optional children)
    SpinWidget* difficultySpin = nullptr;
    SpinWidget* itemSlot1Spin = nullptr;     // the online race's items (optional children)
    SpinWidget* itemSlot2Spin = nullptr;
    SpinWidget* aidSpins[4] = {};            // traction, shift, ABS, steering of the race type
    SpinWidget* quickAidSpins[4] = {};       // in "normalRaceSettingsWin"
    SpinWidget* timeAttackAidSpins[4] = {};  // in "timeAttackRaceSettingsWin"
    SpinWidget* raceAidSpins[4] = {};        // in "itemSettingsWin"
    SpinWidget* aiCarLimitSpin = nullptr;
    Widget* aiLoading = nullptr;
    Widget* buyItemButton = nullptr;
    bool aiLoadingArmed = false;             // "aiLoading" has been drawn once
    WindowWidget* normalSettingsWin = nullptr;
    WindowWidget* itemSettingsWin = nullptr;
    WindowWidget* courseDescWin = nullptr;
    WindowWidget* startGridWin = nullptr;    // the starting grid (optional) and its seat list
    ChannelListWidget* seatList = nullptr;
    WindowWidget* timeAttackSettingsWin = nullptr;
    SpinWidget* ghostSpin = nullptr;
    LabelWidget* numLapInfoLabel = nullptr;
    PreviewWidget* preview = nullptr;        // not owned
    float previewBounds[4] = {};
    std::unique_ptr<PopupMenuWindow> popupMenu;
    std::string stageSetups[kCards];         // the setup each stage car was built from
    std::vector<std::pair<std::u16string, std::string>> itemChoices;   // text, value
    std::string shown;
    ChannelPlayerWidget* cards[kCards] = {};      // owned as children
    float cardMargin = 20.0f;
    float cardGap = 5.0f;
    std::u16string cardTexts[kCards];
    const char* startKey = "str_room_start";
    bool dirty = true;
    bool raceRequested = false;
    // The owner asked the server to start: the server's start notice takes the room to the track
    // (through the garage), never the request itself.
    bool startAsked = false;
    int matchCountdown = kNoCountdown;   // ms left while waiting for a match
    std::uint32_t pingElapsed = kPingPeriodMs;   // ms since the last room ping (the first goes at once)
    int shownStages = -1;                // stages in the laps spin
    int shownCourse = -1;                // the course whose picture is shown
    int popupSeat = -1;
};
