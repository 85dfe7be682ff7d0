#pragma once
// ResultsWindow ("resultsWindow"): a race's final standings, one row per racer with rank, car
// icon, name and total time (or jump distance on a jump course), and under them a footer in which
// the player may type a name and keep the race's replay, and continue. The race scene fills it from
// its racers when the race ends; the replay scene from the results a replay stores, with the
// footer hidden. The window finishes itself after 10 s unless the player starts typing a name;
// pressing the accelerator (after letting it go) also continues.
//
//     results->SetResults(count, rows, jumpMode);
//     ... each frame: results->Update(frameMs);  if (results->IsDone()) ...
//
// Rows are "player%d", "rank%d", "carIcon%d", "name%d", "totalLap%d" with 0..11; the footer is
// "saveFileName" (an edit), "saveReplay" and "continueBtn" (buttons), all required (Eval throws
// "Could not find widget '%s'"). Main thread only.

#include "ui/WindowWidget.h"

#include <cstdint>
#include <string>

class ButtonWidget;
class EditWidget;
class LabelWidget;

// One racer's result as the window shows it.
struct RaceResultRow {
    int rank = 0;                  // 0-based, picks the row
    int slot = -1;                 // room slot, for the car icon
    std::u16string name;
    std::int32_t totalMs = 0;      // 0 while still racing
    std::int32_t bestLapMs = 0;    // 0 before the first lap
    float jumpDistance = 0.0f;     // metres
    bool jumpCollision = false;
    bool jumpExpired = false;
};

class ResultsWindow : public WindowWidget {
public:
    static constexpr int kRows = 12;
    static constexpr std::uint32_t kCloseAfterMs = 10000;
    static constexpr float kContinueThreshold = 0.2f;   // accelerator travel
    static constexpr std::size_t kMaxPath = 260;

    ResultsWindow() = default;

    void Eval(DataNode* node) override;
    // "saveFileNameChanged" and "resultsContinue"; anything else goes on up.
    bool HandleAction(Widget* source, DataNode* action) override;

    void SetResults(int count, const RaceResultRow* rows, bool jumpMode);
    // A replay's stored results, each shown with the room slot its user raced in (slots[i] for
    // stored[i]; the row's own slot without slots).
    void SetReplayResults(int count, const RaceResultRow* stored, const int* slots, bool jumpMode);
    void SetResult(const RaceResultRow& row, bool jumpMode);
    void SetSaveFileName(const char16_t* text);
    // Once a frame: the input axes, then Step with the accelerator's travel.
    void Update(std::uint32_t ms) override;
    // The 10 s close and the accelerator's continue (it must be let go below 0.2 first).
    void Step(std::uint32_t ms, float accelerator);
    bool IsDone() const { return done; }
    // "save/<player folder>/<name>.qvr" for the typed name (GameSession::MakeNamedReplayPath);
    // false (empty) when the name may not be a file name: empty, a reserved or control
    // character, a name that leaves the folder, or not fitting the path.
    bool GetReplayPath(char* out, std::size_t size) const;
    // The footer tells the player whether the replay was saved; a failed save may be tried again.
    void ShowSaveOutcome(bool saved);
    // The replay scene's form: no footer, no animation.
    void HideFooter();
    // For its next showing: the 10 s start again and the accelerator must be let go again.
    void Rearm();
    bool IsNameTouched() const { return nameTouched; }

    // The name is usable as a file name: not empty, not "." or "..", none of  " * / : < > ? \ |  nor a
    // control character.
    static bool IsSaveNameValid(const char16_t* name);

    LabelWidget* GetTimeLabel(int row) const { return row >= 0 && row < kRows ? rows[row].time : nullptr; }
    LabelWidget* GetNameLabel(int row) const { return row >= 0 && row < kRows ? rows[row].name : nullptr; }
    LabelWidget* GetRankLabel(int row) const { return row >= 0 && row < kRows ? rows[row].rank : nullptr; }
    Widget* GetIcon(int row) const { return row >= 0 && row < kRows ? rows[row].icon : nullptr; }
    ButtonWidget* GetSaveButton() const { return saveReplay; }
    ButtonWidget* GetContinueButton() const { return continueBtn; }
    EditWidget* GetNameEdit() const { return saveFileName; }

private:
    void OnSaveFileNameChanged();

    struct Row {
        Widget* player = nullptr;
        LabelWidget* rank = nullptr;
        Widget* icon = nullptr;
        LabelWidget* name = nullptr;
        LabelWidget* time = nullptr;
    };
    Row rows[kRows];
    ButtonWidget* saveReplay = nullptr;
    ButtonWidget* continueBtn = nullptr;
    EditWidget* saveFileName = nullptr;
    bool armed = true;          // the accelerator must be let go before it continues
    bool nameTouched = false;
    std::uint32_t elapsed = 0;  // ms while the name is untouched
    bool done = false;
};
