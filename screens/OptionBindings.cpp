// The options window's binding grids: the cells of every action, their texts, the capture of a
// new binding frame by frame, the conflict rule and the removal of a binding.

#include "screens/OptionWindow.h"

#include "core/DataNode.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"
#include "engine/SceneManager.h"
#include "game/BindingCapture.h"
#include "game/DrivingControls.h"
#include "ui/GridWindow.h"
#include "ui/LabelWidget.h"

#include <cstring>
#include <memory>

namespace {

// The position in this table is the grid number CollectBindingCells works with, and kChatGrid (4,
// the last entry) picks the one grid whose rows are looked up as chat actions. A name inserted
// before "newChatOptionWin" moves kChatGrid and the loop bound of 5 with it.
const char* const kGridNames[] = {"newControlOptionWin", "newCameraOptionWin", "newMenuOptionWin",
                                  "newMacroOptionWin", "newChatOptionWin"};
constexpr int kChatGrid = 4;

// Racing actions whose cells show no binding text: the window does not offer them.
bool IsHiddenRacingAction(const char* name)
{
    // Only RefreshCellTexts asks this. ResolveConflicts still walks the hidden actions, so a key
    // bound to one of them can be taken away like any other.
    for (const char* hidden : {"menu", "pause", "thrust", "orbit", "screenShot", "help", "cycleGhostCar"}) {
        if (std::strcmp(name, hidden) == 0)
            return true;
    }
    return false;
}

void SetCellText(Widget* cell, const std::u16string& text)
{
    // The cast gives null for a null cell as well as for a widget that is no label, so callers may
    // pass empty slots of the cell tables.
    if (auto* label = dynamic_cast<LabelWidget*>(cell))
        label->SetText(text);
}

// A string-table text of a formatted key, or the key itself when the table lacks it.
std::u16string DisplayText(const char* format, const char* name)
{
    char key[128];
    // The name takes the place of %s: "control_%s" with "menu" looks up "control_menu".
    SafeSnprintf(key, sizeof(key), format, name);
    if (const char16_t* text = LookupString(key))
        return text;
    return Utf8ToUtf16(key);
}

// StartCapture sets this and EndCapture clears it, so the scene does not act on the key that is
// being bound.
void IgnoreSceneInput(bool ignore)
{
    if (SceneManager* manager = GetSceneManager())
        manager->SetIgnoreInput(ignore);
}

// What the conflict rule compares of a binding node.
struct BindingKeys {
    // The defaults mean "nothing there": Collides matches neither kDeviceKindOther nor an absent
    // axis or key, so a value built from a null node collides with nothing.
    int kind = kDeviceKindOther;
    int axis = kNoAxis;
    bool clipped = false;
    bool negate = false;
    int dec = kNoKey;  // "dec", or "button" when there is no "dec"
    int inc = kNoKey;
};

BindingKeys ReadBindingKeys(const DataNode* node)
{
    BindingKeys keys;
    if (!node)
        return keys;
    keys.kind = DeviceKindFromName(node->Name());
    keys.axis = AxisIndexFromName(node->GetString("axis", ""));
    // "clip" and "negate" are flags by their presence alone; whatever value they carry is not
    // read.
    keys.clipped = node->FindChild("clip") != nullptr;
    keys.negate = node->FindChild("negate") != nullptr;
    keys.dec = KeyIndexFromName(node->GetString("dec", ""));
    // The button shares the slot of "dec" so that Collides can compare a single button with either
    // half of a dec/inc pair in one loop. The fallback is also taken when "dec" is there but its
    // text yields kNoKey.
    if (keys.dec == kNoKey)
        keys.dec = KeyIndexFromName(node->GetString("button", ""));
    keys.inc = KeyIndexFromName(node->GetString("inc", ""));
    return keys;
}

// Decides whether two bindings would answer to the same physical input. The relation is symmetric,
// so it does not matter which of the two is the new one.
bool Collides(const BindingKeys& a, const BindingKeys& b)
{
    if (a.kind != b.kind || a.kind == kDeviceKindOther)
        return false;
    // Two actions may share an axis when each takes its own half: both clipped and exactly one
    // negated. With the same sign, or with either one unclipped, they collide. A shared axis
    // settles the answer, and the keys are then not compared.
    if (a.axis != kNoAxis && a.axis == b.axis)
        return !(a.clipped && b.clipped && a.negate != b.negate);
    // Each key of b is held against both keys of a: a pair with dec 30 and inc 32 collides with a
    // single button 32. Without the kNoKey test, two bindings that lack a key would match on the
    // missing one.
    for (int key : {b.dec, b.inc}) {
        if (key != kNoKey && (key == a.dec || key == a.inc))
            return true;
    }
    return false;
}

}  // namespace

// Turns the row titles of the grids, which are action names, into the cell tables that
// FindBindingCell, RefreshCellTexts, StartCapture and DeleteBinding look through, so it has to run
// before them. An action without a row leaves its slots untouched.
void OptionWindow::CollectBindingCells()
{
    for (int g = 0; g < 5; ++g) {
        GridWindow* grid = nullptr;
        RequireChild(kGridNames[g], grid);
        const std::vector<std::string>& titles = grid->GetTitles();
        for (int row = 0; row < static_cast<int>(titles.size()); ++row) {
            const char* name = titles[row].c_str();
            Widget* cells[kBindingColumns];
            // Binding column c stands in grid column c + 1: the first binding is read from grid
            // column 1, and grid column 0 is passed over.
            for (int c = 0; c < kBindingColumns; ++c)
                cells[c] = grid->GetCell(row, c + 1);
            // Points at a whole row of whichever table the action belongs to, so one loop below
            // can store the cells for all of them. It stays null for a title that names no action
            // of the tables.
            Widget* (*target)[kBindingColumns] = nullptr;
            if (g == kChatGrid) {
                const int chat = ChatActionFromName(name);
                if (chat >= 0)
                    target = &chatCells[chat];
            } else {
                // FindBindingCell sorts a name by the same tests in the same order. Change both
                // together, or a cell would be stored in one table and sought in another. The
                // upper bounds keep an index beyond the table's size from writing past its end.
                const ParsedAction parsed = ParseActionName(name);
                if (parsed.racingAxis >= 0)
                    target = &axisCells[parsed.racingAxis];
                else if (parsed.racingButton >= 0 && parsed.racingButton < kRacingActionCount)
                    target = &racingCells[parsed.racingButton];
                else if (parsed.menuDirection >= 0)
                    target = &menuCells[parsed.menuDirection];
                else if (parsed.uiAction >= 0 && parsed.uiAction < kUiActionTableCount)
                    target = &uiCells[parsed.uiAction];
            }
            for (int c = 0; c < kBindingColumns; ++c) {
                // A row whose title no table takes does not stop the window from loading; its
                // cells are only disabled.
                if (target)
                    (*target)[c] = cells[c];
                else if (cells[c])
                    cells[c]->SetEnabled(false);
            }
        }
    }
    // Steering and the menus cannot be left without a row.
    for (int a = 0; a < 4; ++a) {
        // Only the first binding column is tested, so a null cell in a later column passes.
        if (!axisCells[a][0])
            throw Error("Could not find widget '%s'", RacingAxisName(a));
        if (!menuCells[a][0])
            throw Error("Could not find widget '%s'", MenuDirectionName(a));
    }
}

Widget* OptionWindow::FindBindingCell(const char* action, int column) const
{
    if (!action || column < 0 || column >= kBindingColumns)
        return nullptr;
    // Chat names are tried first here, whatever grid the caller has in mind, so a name known to
    // both sides gives the chat cell. The result may also be null for a known action whose cell
    // was not collected.
    const int chat = ChatActionFromName(action);
    if (chat >= 0)
        return chatCells[chat][column];
    const ParsedAction parsed = ParseActionName(action);
    if (parsed.racingAxis >= 0)
        return axisCells[parsed.racingAxis][column];
    if (parsed.racingButton >= 0 && parsed.racingButton < kRacingActionCount)
        return racingCells[parsed.racingButton][column];
    if (parsed.menuDirection >= 0)
        return menuCells[parsed.menuDirection][column];
    if (parsed.uiAction >= 0 && parsed.uiAction < kUiActionTableCount)
        return uiCells[parsed.uiAction][column];
    return nullptr;
}

// Rewrites the cells from the bindings in force instead of tracking what changed, because one
// capture can alter two of them: the cell that was caught and the one that lost its key. It also
// clears away the "detect_" prompt.
void OptionWindow::RefreshCellTexts()
{
    for (int c = 0; c < kBindingColumns; ++c) {
        for (int a = 0; a < 4; ++a) {
            SetCellText(axisCells[a][c], GetRacingAxisLabel(a, c));
            SetCellText(menuCells[a][c], GetUiAxisLabel(a, c));
        }
        for (int r = 0; r < kRacingActionCount; ++r) {
            if (!IsHiddenRacingAction(RacingButtonName(r)))
                SetCellText(racingCells[r][c], GetRacingButtonLabel(r, c));
        }
        for (int u = 0; u < kUiActionTableCount; ++u)
            SetCellText(uiCells[u][c], GetUiButtonLabel(u, c));
        for (int chat = 0; chat < 3; ++chat)
            SetCellText(chatCells[chat][c], GetChatLabel(chat, c));
    }
    // This replaces whatever the status line said, so a message that should stay has to be set
    // after this method, as ResolveConflicts does.
    ShowDeleteTip();
}

void OptionWindow::SetStatus(const char16_t* text, bool warning)
{
    // The status label is optional; without it the messages are dropped.
    if (!statusLabel)
        return;
    static const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    statusLabel->SetColorRGBA(warning ? kRed : kGreen);
    statusLabel->SetText(text ? text : u"");
}

void OptionWindow::ShowDeleteTip()
{
    char16_t text[1024];
    // The tip names the key that the delete action has in its first column, so it follows when the
    // player rebinds that action.
    const std::u16string key = GetUiButtonLabel(kUiDelete, 0);
    SafeSwprintfPositional(text, 1024, LookupString("str_tip_delete_option"), key.c_str());
    SetStatus(text, false);
}

// Finds the action and column a cell belongs to, notes them for StoreCapture, writes the prompt
// into the cell and hands the input over to the capture. It returns false and changes nothing for
// a null cell, while another capture runs, or for a cell in none of the tables searched; chat
// cells are not among those.
bool OptionWindow::StartCapture(Widget* cell)
{
    if (!cell || detectMode != kDetectIdle)
        return false;
    for (int c = 0; c < kBindingColumns; ++c) {
        for (int a = 0; a < 4; ++a) {
            if (axisCells[a][c] == cell) {
                detectAxis = a;
                // detectColumnA goes with racing axes and buttons, detectColumnB with menu
                // directions and interface actions; StoreCapture reads the one that matches.
                detectColumnA = c;
                // Steering takes two motions, the other axes one. All of them start with the "_1"
                // prompt, but only steering goes on to "_2".
                detectMode = a == kAxisSteer ? kDetectSteerFirst : kDetectAxis;
                SetCellText(cell, DisplayText("detect_%s_1", RacingAxisName(a)));
            } else if (menuCells[a][c] == cell) {
                detectMenu = a;
                detectColumnB = c;
                detectMode = kDetectMenu;
                SetCellText(cell, DisplayText("detect_%s", MenuDirectionName(a)));
            }
        }
        // The detectMode test skips this loop when an axis or menu cell has matched already and
        // ends it at the first match, so a capture has a single target.
        for (int r = 0; r < kRacingActionCount && detectMode == kDetectIdle; ++r) {
            if (racingCells[r][c] == cell) {
                detectRacing = r;
                detectColumnA = c;
                detectMode = kDetectButton;
                SetCellText(cell, DisplayText("detect_%s", RacingButtonName(r)));
            }
        }
        for (int u = 0; u < kUiActionTableCount && detectMode == kDetectIdle; ++u) {
            if (uiCells[u][c] == cell) {
                detectUi = u;
                detectColumnB = c;
                detectMode = kDetectButton;
                SetCellText(cell, DisplayText("detect_%s", UiActionName(u)));
            }
        }
        if (detectMode != kDetectIdle)
            break;
    }
    if (detectMode == kDetectIdle)
        return false;
    ShowDeleteTip();
    // Scene and interface input are both cut off, so the key pressed is bound and not acted on.
    // EndCapture has to undo this call, EnableUiInput and BeginBindingCapture.
    IgnoreSceneInput(true);
    PollInputDevices();
    EnableUiInput(false);
    BeginBindingCapture();
    // A target not in use holds a value just past its range (kRacingActionCount,
    // kUiActionTableCount or 4), so the one that differs is the action being bound.
    const char* action = detectRacing != kRacingActionCount ? RacingButtonName(detectRacing)
                         : detectUi != kUiActionTableCount  ? UiActionName(detectUi)
                         : detectAxis != 4                  ? RacingAxisName(detectAxis)
                                                            : MenuDirectionName(detectMenu);
    LogInfo("OptionWindow: waiting for a key to bind; action=%s", action);
    return true;
}

// Moves the capture on by at most one state per call. A detecting state stays until an input is
// reported; the storing state it leads to does its work on the next call, so a button needs at
// least two calls.
void OptionWindow::StepCapture()
{
    switch (detectMode) {
    case kDetectButton:
        // The input stays on the racing bindings until the capture ends: switching to the
        // interface's flushes the devices, which would drop the very key being waited for.
        if (DetectButtonPress())
            detectMode = kStoreButton;
        break;
    case kDetectAxis:
    case kDetectSteerSecond:
        if (DetectAxisMotion())
            detectMode = kStoreAxis;
        break;
    case kDetectSteerFirst:
        if (DetectAxisMotion()) {
            // The first motion only changes the prompt; storing waits for the second.
            SetCellText(axisCells[detectAxis][detectColumnA], DisplayText("detect_%s_2", RacingAxisName(detectAxis)));
            detectMode = kDetectSteerSecond;
        }
        break;
    case kDetectMenu:
        if (DetectAxisMotion())
            detectMode = kStoreMenu;
        break;
    case kStoreButton:
    case kStoreAxis:
    case kStoreMenu: StoreCapture(); break;
    default: break;
    }
}

void OptionWindow::StoreCapture()
{
    // "none" remains when a button was caught without a racing or interface target, and the
    // conflict search is then skipped.
    const char* name = "none";
    int column = 0;
    if (detectMode == kStoreButton) {
        if (detectRacing != kRacingActionCount) {
            SetRacingButtonBinding(detectRacing, detectColumnA);
            name = RacingButtonName(detectRacing);
            column = detectColumnA;
        }
        if (detectUi != kUiActionTableCount) {
            SetUiButtonBinding(detectUi, detectColumnB);
            name = UiActionName(detectUi);
            column = detectColumnB;
        }
    } else if (detectMode == kStoreAxis) {
        SetRacingAxisBinding(detectAxis, detectColumnA);
        name = RacingAxisName(detectAxis);
        column = detectColumnA;
    } else {
        SetUiAxisBinding(detectMenu, detectColumnB);
        name = MenuDirectionName(detectMenu);
        column = detectColumnB;
    }
    // The refresh comes before the conflict search because it rewrites the status line, where a
    // lost binding is reported.
    RefreshCellTexts();
    if (std::strcmp(name, "none") != 0)
        ResolveConflicts(name, column);
    LogInfo("OptionWindow: binding caught; action=%s column=%d", name, column);
    EndCapture();
}

void OptionWindow::EndCapture()
{
    // Has to be read before detectMode is reset below. The targets are reset even when no capture
    // runs, which makes an extra call harmless.
    const bool capturing = detectMode != kDetectIdle;
    detectAxis = 4;
    detectRacing = kRacingActionCount;
    detectMenu = 4;
    detectUi = kUiActionTableCount;
    detectMode = kDetectIdle;
    if (!capturing)
        return;
    EndBindingCapture();
    IgnoreSceneInput(false);
    EnableUiInput(true);
}

// Keeps the binding just stored and removes the first other one that collides with it. The work is
// done on a clone, which is applied only when something was removed. The search ends there, so one
// capture costs at most one other binding.
void OptionWindow::ResolveConflicts(const char* name, int column)
{
    const DataNode* live = GetInputConfig();
    if (!live)
        return;
    std::unique_ptr<DataNode> copy(live->Clone());
    // This node lies in the clone, so the pointer comparison below can leave the new binding
    // itself out of the search.
    const DataNode* fresh = GetOrCreateChildNode(name, copy.get(), column);
    const BindingKeys mine = ReadBindingKeys(fresh);
    if (mine.kind == kDeviceKindOther)
        return;
    // The actions searched: the racing side for racing and menu bindings, the menus and the
    // interface for interface bindings.
    std::vector<const char*> searched;
    if (ParseActionName(name).uiAction >= 0) {
        for (int m = 0; m < kMenuDirectionCount; ++m)
            searched.push_back(MenuDirectionName(m));
        for (int u = 0; u < kUiActionTableCount; ++u)
            searched.push_back(UiActionName(u));
    } else {
        for (int a = 0; a < kRacingAxisCount; ++a)
            searched.push_back(RacingAxisName(a));
        for (int r = 0; r < kRacingActionCount; ++r)
            searched.push_back(RacingButtonName(r));
    }
    for (const char* other : searched) {
        DataNode* action = copy->FindChild(other);
        int n = 0;
        // n is the binding's position among the action's children and also the column its label is
        // asked for.
        for (DataNode* binding = action ? action->FirstChild() : nullptr; binding; binding = binding->Next(), ++n) {
            if (binding == fresh || !Collides(mine, ReadBindingKeys(binding)))
                continue;
            // The label has to be read before the node is replaced and applied; afterwards it
            // would no longer name the lost key.
            std::u16string former;
            const ParsedAction parsed = ParseActionName(other);
            if (parsed.racingAxis >= 0)
                former = GetRacingAxisLabel(parsed.racingAxis, n);
            else if (parsed.racingButton >= 0)
                former = GetRacingButtonLabel(parsed.racingButton, n);
            else if (parsed.menuDirection >= 0)
                former = GetUiAxisLabel(parsed.menuDirection, n);
            else if (parsed.uiAction >= 0)
                former = GetUiButtonLabel(parsed.uiAction, n);
            // A "none" node keeps the place, so later bindings stay in their columns: taking out
            // binding 0 would move binding 1 into column 0. The old node is deleted here, so the
            // loop must not go on to its Next(), and the method returns below.
            delete binding->ReplaceWith(new DataNode("none"));
            ApplyInputConfig(copy.get());
            RefreshCellTexts();
            // When the same action held the key in another column, that duplicate goes without a
            // message, since the action itself is still bound to it.
            if (std::strcmp(other, name) != 0) {
                char16_t text[1024];
                const std::u16string display = DisplayText("control_%s", other);
                SafeSwprintfPositional(text, 1024, LookupString("no_longer_bound"), display.c_str(), former.c_str());
                SetStatus(text, true);
            }
            return;
        }
    }
}

// True means the cell belongs to an axis, menu, racing or interface action, whether or not it had
// a binding to clear. Chat cells are not searched and give false.
bool OptionWindow::DeleteBinding(Widget* cell)
{
    if (!cell)
        return false;
    for (int c = 0; c < kBindingColumns; ++c) {
        for (int a = 0; a < 4; ++a) {
            if (axisCells[a][c] == cell)
                ClearRacingAxisBinding(a, c);
            else if (menuCells[a][c] == cell)
                ClearUiAxisBinding(a, c);
            else
                continue;
            RefreshCellTexts();
            return true;
        }
        for (int r = 0; r < kRacingActionCount; ++r) {
            if (racingCells[r][c] != cell)
                continue;
            ClearRacingButtonBinding(r, c);
            RefreshCellTexts();
            return true;
        }
        for (int u = 0; u < kUiActionTableCount; ++u) {
            if (uiCells[u][c] != cell)
                continue;
            ClearUiButtonBinding(u, c);
            RefreshCellTexts();
            return true;
        }
    }
    return false;
}
