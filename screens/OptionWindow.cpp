/*
 * Runs the settings window from opening to closing and handles its chat macros, leaving the
 * option, binding and replay work to helpers it calls. Eval must come first, because Show, Update
 * and the handlers use the widget pointers it fills in. Show loads the widgets, HandleAction sends
 * clicks either to a capture or to a handler by action word, and Update drives the running capture
 * and the display countdown. Two pieces of shared state decide what closing undoes: inputBackup
 * for unapplied bindings and confirmCountdown for an unconfirmed display mode. Macros travel from
 * the edits through sentMacros to the session model, at once when offline, otherwise after the
 * server accepts them.
 */
#include "screens/OptionWindow.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/DrivingControls.h"
#include "game/session/CommunityModel.h"
#include "game/session/OfflineModel.h"
#include "game/session/SessionModels.h"
#include "game/session/ConnectionListener.h"
#include "ui/ActionTable.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/SpinWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <cstdio>
#include <cstring>

namespace {

// The key name three first children down an action node of the live bindings
// ("chat1 keyboard button f1" gives "f1"); "N/A" when a level is missing.
std::u16string MacroKeyName(int number)
{
    char name[16];
    std::snprintf(name, sizeof(name), "chat%d", number);
    const DataNode* node = GetInputConfig();
    node = node ? node->FindChild(name) : nullptr;
    // For "chat1 keyboard button f1" the three steps land on "keyboard", "button" and "f1". The
    // null test in the loop condition stops the walk at the first missing level.
    for (int level = 0; level < 3 && node; ++level)
        node = node->FirstChild();
    return node ? Utf8ToUtf16(node->Name()) : std::u16string(u"N/A");
}

}  // namespace

OptionWindow::OptionWindow() = default;

OptionWindow::~OptionWindow()
{
    // A capture left running would keep the scene manager deaf for the rest of the run, and
    // bindings never applied would be saved at the end of it.
    EndCapture();
    // A backup still held here means the live bindings were never applied. Unlike Hide, no cell
    // texts are refreshed, since the widgets are going away too.
    if (inputBackup) {
        ApplyInputConfig(inputBackup.get());
        inputBackup.reset();
    }
    // The update list holds a plain pointer to this window, which would dangle after destruction.
    if (registered) {
        if (SceneManager* manager = GetSceneManager())
            manager->RemoveUpdatedWidget(this);
        else if (UiContext* context = GetUiContext())
            context->RemoveUpdatedWidget(this);
    }
}

void OptionWindow::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    RequireChild("newConfirmResizeWin", confirmResizeWin);
    RequireChild("confirmResizeCounterLabel", confirmResizeCounterLabel);
    RequireChild("newNeedRestartWin", needRestartWin);
    // The two dialogs are laid out in screen coordinates; they are drawn as modal windows, so
    // they are placed back against the window's own origin.
    const float x = GetBounds().min.x;
    const float y = GetBounds().min.y;
    confirmResizeWin->Move(-x, -y);
    needRestartWin->Move(-x, -y);
    RequireOptionWidgets();
    CollectBindingCells();
    RequireChild("statusLabel", statusLabel);
    RequireChild("optReplayList", replayList);
    RequireChild("optReplayStatusLabel", replayStatusLabel);
    for (int i = 0; i < kMacroCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "macroOptLabel%d", i + 1);
        RequireChild(name, macroLabels[i]);
        std::snprintf(name, sizeof(name), "macroOptEdit%d", i + 1);
        RequireChild(name, macroEdits[i]);
        // 41, the same size as the buffer SendMacros copies each edit into.
        macroEdits[i]->SetMaxLength(kMacroLength + 1);
    }
}

void OptionWindow::Show()
{
    WindowWidget::Show();
    needRestart = false;
    LoadOptionWidgets();
    LoadControls();
    LoadMacros();
    FillReplayList();
}

void OptionWindow::Hide()
{
    WindowWidget::Hide();
    EndCapture();
    // Anything but -1 is a display change not yet confirmed, including -2, where the countdown has
    // not begun. Closing the window counts as refusing it.
    if (confirmCountdown != -1)
        RevertResize();
    // DoApplyOptions drops the backup, so after an apply this is skipped and the new bindings
    // stay.
    if (inputBackup) {
        ApplyInputConfig(inputBackup.get());
        inputBackup.reset();
        RefreshCellTexts();
    }
    if (registered) {
        if (SceneManager* manager = GetSceneManager())
            manager->RemoveUpdatedWidget(this);
        else if (UiContext* context = GetUiContext())
            context->RemoveUpdatedWidget(this);
        // Keeps the destructor, or a second Hide, from removing the window again.
        registered = false;
    }
}

void OptionWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    StepCapture();
    // The first update after a mode change only arms the countdown and ignores its own elapsed
    // time, so a slow switch does not eat into the 15000 ms.
    if (confirmCountdown == -2) {
        confirmCountdown = kConfirmResizeMs;
        UpdateConfirmCounter();
        return;
    }
    if (confirmCountdown < 0)
        return;
    // A 16 ms frame takes 15000 to 14984. Reaching exactly 0 already reverts, and a long frame may
    // overshoot below it with the same result.
    confirmCountdown -= static_cast<int>(elapsedMs);
    if (confirmCountdown > 0)
        UpdateConfirmCounter();
    else
        RevertResize();
}

bool OptionWindow::HandleAction(Widget* source, DataNode* action)
{
    // Widgets without an action word end up here and are told apart by pointer: binding cells
    // first, then the force feedback spins and the mouse steering box, whose changes take effect
    // without an apply.
    if (!action || action->Name()[0] == '\0') {
        if (StartCapture(source))
            return true;
        for (SpinWidget* spin : feedbackSpins) {
            if (spin && source == spin) {
                ApplyControlOptions();
                return true;
            }
        }
        if (source && source == useMouseChk) {
            ApplyControlOptions();
            return true;
        }
        return false;
    }
    // Built once and shared by all instances; it holds only member pointers, and Run receives the
    // window to call them on.
    static const ActionTable<OptionWindow> kActions = {
        {"applyOptions", &OptionWindow::DoApplyOptions},
        {"resetOptions", &OptionWindow::DoResetOptions},
        {"commitResize", &OptionWindow::DoCommitResize},
        {"cancelResize", &OptionWindow::DoCancelResize},
        {"nextEdit", &OptionWindow::DoNextEdit},
        {"delete", &OptionWindow::DoDeleteBinding},
        {"watchOptReplay", &OptionWindow::DoWatchReplay},
    };
    return kActions.Run(*this, source, action);
}

bool OptionWindow::DoApplyOptions(Widget*, DataNode*)
{
    ApplyOptions();
    // From here on Hide and the destructor have nothing to put back, so the captured bindings
    // become permanent for this run even if saving them fails below.
    inputBackup.reset();
    // A blank macro makes this return early, but it does not stop the two files from being saved.
    SendMacros();
    int error = 0;
    if (!SaveConfigFile(kConfigFileName, &error))
        LogError("OptionWindow: settings not saved; file=%s error=%d", kConfigFileName, error);
    if (!SaveInputConfig(&error))
        LogError("OptionWindow: bindings not saved; file=%s error=%d", kInputBindingsFile, error);
    return true;
}

bool OptionWindow::DoResetOptions(Widget*, DataNode*)
{
    ResetOptions();
    return true;
}

bool OptionWindow::DoCommitResize(Widget*, DataNode*)
{
    CommitResize();
    return true;
}

bool OptionWindow::DoCancelResize(Widget*, DataNode*)
{
    RevertResize();
    return true;
}

// Enter in a macro edit moves on to the next one, round to the first.
bool OptionWindow::DoNextEdit(Widget* source, DataNode*)
{
    for (int i = 0; i < kMacroCount; ++i) {
        if (source != macroEdits[i])
            continue;
        // The modulo wraps the last edit to the first: index 7 gives (7 + 1) % 8 = 0.
        EditWidget* next = macroEdits[(i + 1) % kMacroCount];
        next->SetState(kStatePushed);
        if (WindowManager* manager = GetUiWindowManager())
            manager->SetActiveAnchor(next, nullptr);
        return true;
    }
    return false;
}

bool OptionWindow::DoDeleteBinding(Widget* source, DataNode*)
{
    return DeleteBinding(source);
}

bool OptionWindow::DoWatchReplay(Widget*, DataNode*)
{
    WatchSelectedReplay();
    return true;
}

// ---- Chat macros ----

void OptionWindow::LoadMacros()
{
    CommunityModel* community = GetCommunityModel();
    // Before the first login nothing has filled them: the defaults, not eight empty edits that
    // applying would refuse.
    bool empty = true;
    // One non-blank macro is enough to keep the stored set; defaults are loaded only when all
    // eight are null or blank. Without a community model the loop does not run and the edits are
    // left empty.
    for (int i = 0; i < kMacroCount && community; ++i) {
        const char16_t* macro = community->GetChatMacro(i);
        empty = empty && (!macro || macro[0] == u'\0');
    }
    if (community && empty)
        community->LoadChatMacros();
    for (int i = 0; i < kMacroCount; ++i) {
        char16_t text[256];
        const std::u16string key = MacroKeyName(i + 1);
        SafeSwprintfPositional(text, 256, LookupString("str_chat_macro"), key.c_str());
        macroLabels[i]->SetText(text);
        const char16_t* macro = community ? community->GetChatMacro(i) : nullptr;
        macroEdits[i]->SetText(macro ? macro : u"");
    }
}

void OptionWindow::ShowSceneMessage(const char16_t* text)
{
    SceneManager* manager = GetSceneManager();
    // The cast gives null when the current scene is not a ConnectionListener, and the text then
    // goes to the window's own status label as a warning.
    auto* listener = manager ? dynamic_cast<ConnectionListener*>(manager->GetCurrentScene()) : nullptr;
    if (listener)
        listener->ShowMessage(text, 1);
    else
        SetStatus(text, true);
}

void OptionWindow::SendMacros()
{
    // All eight must pass before any is sent. If the third is blank, the first two are already
    // trimmed and copied to sentMacros, but nothing reaches the model.
    for (int i = 0; i < kMacroCount; ++i) {
        char16_t text[kMacroLength + 1];
        SafeWcscpy(text, kMacroLength + 1, macroEdits[i]->GetText());
        WcsTrim(text);
        macroEdits[i]->SetText(text);
        if (text[0] == u'\0') {
            ShowSceneMessage(LookupString("error_empty_macro"));
            return;
        }
        sentMacros[i] = text;
    }
    const OfflineModel* offline = GetOfflineModel();
    CommunityModel* community = GetCommunityModel();
    if (!offline || !community)
        return;
    // These pointers borrow the text of sentMacros, so they hold only while those strings are
    // unchanged.
    const char16_t* texts[kMacroCount];
    for (int i = 0; i < kMacroCount; ++i)
        texts[i] = sentMacros[i].c_str();
    if (offline->IsOffline()) {
        // No server keeps them: they are the player's at once.
        community->StoreChatMacros(texts);
        return;
    }
    // Online, the model is not updated yet: OnSetChatMacrosOk stores the texts once the server
    // agrees. Either answer sends "continue" to match this "wait".
    community->SetChatMacros(texts);
    SendAction("wait");
}

void OptionWindow::OnSetChatMacrosOk()
{
    // Sent before the model is checked, so the wait ends even when there is nothing to store into.
    SendAction("continue");
    CommunityModel* community = GetCommunityModel();
    if (!community)
        return;
    const char16_t* texts[kMacroCount];
    // Taken from sentMacros rather than the edits, whose text may have changed since the send.
    for (int i = 0; i < kMacroCount; ++i)
        texts[i] = sentMacros[i].c_str();
    community->StoreChatMacros(texts);
}

void OptionWindow::OnSetChatMacrosFailed(std::uint8_t number)
{
    SendAction("continue");
    // The number counts from 1, so 3 means macroEdits[2]. The test keeps 0 or 9 from indexing
    // outside the array.
    if (number < 1 || number > kMacroCount) {
        LogError("OptionWindow: refused chat macro out of range; number=%d", number);
        return;
    }
    char16_t text[256];
    SafeSwprintfPositional(text, 256, LookupString("error_unusabe_macro_string"), macroEdits[number - 1]->GetText());
    ShowSceneMessage(text);
}
