#pragma once
// The race room ("newChannelWin"): the room's title and course, a card per seat (name, ready,
// owner, open or closed), the owner's start and everybody else's ready, and the way out. It shows
// the session's room model and follows it by itself: whenever the seats, the owner or the
// settings change it refreshes, so the scene that routes the room's events to it only needs to
// call Refresh when it wants it at once.
//
// Children (by id): "chTitleLabel", "courseLabel", "card0".."card7" (labels), "startBtn",
// "readyBtn", "exitBtn". Actions: "startRace" (the owner's InitiateCourseLoading), "toggleReady",
// "exitRoom" (Hide). Hide leaves the room unless a race is loading. When the session's course
// loading begins the window asks for the scene "racing"; offline the room's race is the quick
// race against AI cars (game/QuickRace.h).

#include "ui/WindowWidget.h"

#include <cstdint>
#include <string>

class PreviewWidget;

class NewChannelWindow : public WindowWidget {
public:
    NewChannelWindow() = default;

    void Create(float x0, float y0, float x1, float y1) override;
    void Show() override;
    void Hide() override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Update(std::uint32_t elapsedMs) override;

    // Shows the room as the session holds it now.
    void Refresh();
    // The card texts and the buttons' states as Refresh set them (for tests and tools).
    const std::u16string& GetCardText(int card) const { return cardTexts[card < 0 || card > 7 ? 0 : card]; }
    bool IsCardShown(int card) const;
    bool IsStartEnabled() const;
    bool IsStartShown() const;

    // What the garage scene asks of the race room; the room follows the session by itself.
    void SetPreview(PreviewWidget*) {}
    void ResetPlayedRandomCourse() {}
    void SetRefresh() { shown.clear(); }
    void ShowBestRecords(std::uint32_t, int, const void*) {}
    void OnGameStartFailed(int) {}
    void UpdateItemList() {}
    // The player's car after the car change window closed: the room is told, the cards refreshed.
    void CheckSelectedCar();

private:
    // What the window showed last, to see a change of the model.
    std::string Fingerprint() const;
    void StartRace();

    std::string shown;
    std::u16string cardTexts[8];
    bool raceRequested = false;
};
