/*
 * Puts race results on a fixed set of rows and decides when the window is finished. Eval must run
 * first, as it binds the row widgets that SetResult uses without testing them. SetResults and
 * SetReplayResults both feed SetResult, which picks the row by rank. Update passes the accelerator
 * to Step each frame, and done is set there by the timeout or in HandleAction by the continue
 * action. Typing a name stops the timeout, and one name check serves both the save button and
 * GetReplayPath.
 */
#include "scenes/hud/ResultsWindow.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/DrivingControls.h"
#include "game/session/GarageModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionModels.h"
#include "ui/ButtonWidget.h"
#include "ui/EditWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/LabelWidget.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char16_t kReserved[] = u"\"*/:<>?\\|";
const float kResultsWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kDimmed[4] = {0.0f, 0.0f, 0.0f, 0.2f};

// Builds a row widget's name from its pattern and number: "carIcon%d" with 3 binds the child
// "carIcon3" to out.
template <class T>
void RequireResultsWidget(ResultsWindow& window, const char* format, int n, T*& out)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    window.RequireChild(name, out);
}

const char16_t* ResultsText(const char* key)
{
    const char16_t* text = LookupString(key);
    return text ? text : u"";
}

}  // namespace

bool ResultsWindow::IsSaveNameValid(const char16_t* name)
{
    if (!name || !*name)
        return false;
    // "." and ".." name folders, never a replay.
    const std::u16string whole(name);
    if (whole == u"." || whole == u"..")
        return false;
    for (const char16_t* p = name; *p; ++p) {
        // char16_t is unsigned, so the first test covers 0x00 to 0x1F; 0x7F is the control code
        // that ends the ASCII range.
        if (*p < 0x20 || *p == 0x7F)
            return false;
        for (const char16_t* r = kReserved; *r; ++r)
            if (*p == *r)
                return false;
    }
    return true;
}

void ResultsWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    for (int r = 0; r < kRows; ++r) {
        RequireResultsWidget(*this, "player%d", r, rows[r].player);
        RequireResultsWidget(*this, "rank%d", r, rows[r].rank);
        RequireResultsWidget(*this, "carIcon%d", r, rows[r].icon);
        RequireResultsWidget(*this, "name%d", r, rows[r].name);
        RequireResultsWidget(*this, "totalLap%d", r, rows[r].time);
        rows[r].player->SetVisible(true);
    }
    RequireChild("saveFileName", saveFileName);
    RequireChild("saveReplay", saveReplay);
    RequireChild("continueBtn", continueBtn);
    // The edit gets its action here and not from the window's data. After SetChangedAction this
    // method no longer deletes the node; a failed parse leaves it here to be freed.
    auto* changed = new DataNode();
    const char* text = "saveFileNameChanged";
    if (changed->ParseBuffer(text, std::strlen(text)))
        saveFileName->SetChangedAction(changed);
    else
        delete changed;
}

bool ResultsWindow::HandleAction(Widget* source, DataNode* action)
{
    if (!action)
        return false;
    const std::string word = action->NameString();
    if (word == "saveFileNameChanged") {
        OnSaveFileNameChanged();
        return true;
    }
    if (word == "resultsContinue") {
        done = true;
        return true;
    }
    (void)source;
    return false;
}

// The order of the array does not matter, since each entry goes to the row of its rank. Rows whose
// rank does not occur keep what they showed.
void ResultsWindow::SetResults(int count, const RaceResultRow* results, bool jumpMode)
{
    for (int i = 0; i < count && results; ++i)
        SetResult(results[i], jumpMode);
}

void ResultsWindow::SetReplayResults(int count, const RaceResultRow* stored, const int* slots, bool jumpMode)
{
    for (int i = 0; i < count && stored; ++i) {
        // The copy takes the replaced slot, so the caller's stored results stay unchanged.
        RaceResultRow row = stored[i];
        if (slots)
            row.slot = slots[i];
        SetResult(row, jumpMode);
    }
}

void ResultsWindow::SetResult(const RaceResultRow& result, bool jumpMode)
{
    // The rank indexes rows directly, so anything outside 0 to 11 is logged and dropped.
    if (result.rank < 0 || result.rank >= kRows) {
        LogError("ResultsWindow: a result outside the rows is skipped; rank=%d slot=%d", result.rank, result.slot);
        return;
    }
    Row& row = rows[result.rank];
    row.player->SetVisible(true);
    row.rank->SetTextF(u"%d", result.rank + 1);
    const RoomModel* room = GetRoomModel();
    if (Texture* icon = room && result.slot >= 0 ? room->GetSlotCarIcon(result.slot) : nullptr) {
        auto* image = new ImageDrawable();
        image->SetImage(icon, nullptr, 0, 0, 1.0f);
        // A bright icon does not mean that the racer finished: bestLapMs 41000 with totalMs 0
        // gives a bright icon beside the "str_running" text.
        const bool hasResult = jumpMode ? result.jumpDistance != 0.0f : result.bestLapMs > 0;
        image->SetColor(hasResult ? kResultsWhite : kDimmed);
        row.icon->SetBackground(image);
        image->Release();
    }
    row.name->SetText(result.name);
    if (jumpMode) {
        // A collision wins over an expired jump, and either one hides the distance.
        if (result.jumpCollision)
            row.time->SetText(ResultsText("str_jump_collision"));
        else if (result.jumpExpired)
            row.time->SetText(ResultsText("str_jump_expired"));
        else
            row.time->SetTextF(u"%.3f meters", double(result.jumpDistance));
    } else if (result.totalMs > 0) {
        char16_t time[32];
        FormatTimeMs(time, 32, result.totalMs);
        row.time->SetText(time);
    } else {
        row.time->SetText(ResultsText("str_running"));
    }
}

void ResultsWindow::SetSaveFileName(const char16_t* text)
{
    if (saveFileName)
        saveFileName->SetText(text ? text : u"");
}

void ResultsWindow::OnSaveFileNameChanged()
{
    nameTouched = true;
    if (saveReplay && saveFileName)
        saveReplay->SetEnabled(IsSaveNameValid(saveFileName->GetText()));
}

void ResultsWindow::Update(std::uint32_t ms)
{
    WindowWidget::Update(ms);
    // The axes advance before they are read, so Step gets this frame's travel. The factor turns
    // milliseconds into seconds.
    UpdateAxes(float(ms) * 0.001f, 0.0f);
    Step(ms, GetRacingAxisValue(kAxisAccel));
}

void ResultsWindow::Step(std::uint32_t ms, float accel)
{
    if (!nameTouched) {
        elapsed += ms;
        // The test is strict: 10000 ms keeps the window open, 10001 ms finishes it.
        if (elapsed > kCloseAfterMs)
            done = true;
    }
    // While armed is true the accelerator is ignored until it is let go. Travel 1.0 held from the
    // race does nothing, 0.1 clears armed, and a following 0.5 clicks once and sets armed again,
    // so holding it does not click every frame. Exactly 0.2 changes nothing in either state.
    if (armed) {
        if (accel < kContinueThreshold)
            armed = false;
    } else if (accel > kContinueThreshold) {
        if (continueBtn)
            continueBtn->Click();
        armed = true;
    }
}

bool ResultsWindow::GetReplayPath(char* out, std::size_t size) const
{
    if (!out || size == 0)
        return false;
    // Cleared first, so a name refused below leaves an empty string in the caller's buffer.
    out[0] = 0;
    const char16_t* name = saveFileName ? saveFileName->GetText() : nullptr;
    if (!IsSaveNameValid(name))
        return false;
    // Whole characters only: a name that does not fit is refused, never cut inside a character.
    char utf8[kMaxPath];
    if (!WideToUtf8(utf8, sizeof utf8, name))
        return false;
    // The session's own folder and its refusal of names that would leave it (".." and the like).
    const GarageModel* garage = GetGarageModel();
    return garage && garage->MakeNamedReplayPath(out, size, utf8);
}

void ResultsWindow::ShowSaveOutcome(bool saved)
{
    if (auto* title = dynamic_cast<LabelWidget*>(FindWidget("saveFileNameTitle"))) {
        const char16_t* text = LookupString(saved ? "str_results_replay_saved" : "str_results_replay_failed");
        title->SetText(text ? text : u"");
    }
    if (saveReplay)
        saveReplay->SetEnabled(!saved);
}

void ResultsWindow::Rearm()
{
    elapsed = 0;
    done = false;
    armed = true;
}

void ResultsWindow::HideFooter()
{
    if (Widget* footer = FindWidget("raceResultFooter"))
        footer->SetVisible(false);
    StopAnimation();
}
