#include "scenes/ClientScene.h"

#include "game/DrivingControls.h"
#include "core/Error.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "device/InputSystem.h"
#include "engine/SceneManager.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "ui/AnchorGrid.h"
#include "ui/EditWidget.h"
#include "ui/TextFocus.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstring>

namespace {

// A menu direction counts from this value of its axis; held from the frame before it repeats
// only once the axis is full again (after each move the axis starts from 0).
constexpr float kMenuAxisThreshold = 0.2f;
constexpr float kMenuAxisRepeat = 1.0f;
// The menu commands: the twelve UI actions of the driving controls.
constexpr int kMenuNextTab = kUiNextTab;
constexpr int kMenuPreviousTab = kUiPrevTab;
constexpr int kMenuCancel = kUiMainMenu;
constexpr int kMenuConfirm = kUiSelConfirm;
constexpr int kMenuCommandCount = kUiActionCount;

ClientQuitHook gQuitHook = nullptr;
LauncherModeQuery gLauncherModeQuery = nullptr;

int ClampMethodFlag()
{
    const char* method = GetOption(kOptionClampMethod);
    return method && method[0] ? static_cast<unsigned char>(method[0]) : 'B';
}

void PostQuit(int exitCode)
{
    if (gQuitHook)
        gQuitHook(exitCode);
    else
        LogError("ClientScene: nobody to quit; exitCode=%d", exitCode);
}

}  // namespace

ClientScene::ClientScene(int flags) : Scene((flags & ~kClampMethodMask) | ClampMethodFlag())
{
}

ClientScene::~ClientScene()
{
    if (GameSession* session = GetGameSession())
        session->RemoveListener(this);
}

void ClientScene::OnLoad(DataNode* definition)
{
    Scene::OnLoad(definition);
    anchorSeen = false;
    anchorLost = false;
    BecomeListener();
    PollInput();
    EnableUiInput(true);
}

bool ClientScene::UpdateInput()
{
    PollInput();
    if (IsUiInputEnabled())
        UpdateAxes(static_cast<float>(lastElapsedMs) * 0.001f, 0.0f);
    return UpdateMenuInput();
}

void ClientScene::BecomeListener()
{
    if (GameSession* session = GetGameSession())
        session->SetListener(this);
}

bool ClientScene::UpdateMenuInput()
{
    Widget* chat = GetChatEdit();
    Widget* textHolder = GetTextFocus();

    // 1. A pad's first command opens the chat input while nothing takes text.
    if (!textHolder && chat) {
        const bool open = IsControllerNavigation() && ConsumeUiActionPress(kMenuNextTab);
        ResetControllerNavigation();
        if (open) {
            FocusChatEdit(0);
            return true;
        }
    }

    // 2. The menu directions and commands move and press the keyboard anchors. While a text field
    // has the focus the keyboard is the field's: Return, Delete and the arrows edit its text.
    if (IsUiInputEnabled() && windowManager && !textHolder) {
        if (!windowManager->RestoreAnchor()) {
            // Said when a menu key or direction finds the grid it was walking gone, once until a
            // usable grid comes back. Keys on a screen whose grids the keys never walked (the
            // garage's windows; the dealer's maker list used with the mouse, under a modal window
            // that Escape closed) are taken silently: no keyboard navigation was lost there.
            bool tried = false;
            bool cancelled = false;
            bool confirmed = false;
            for (int direction = 0; direction < kMenuDirectionCount; ++direction)
                tried = GetUiAxisValue(direction) > kMenuAxisThreshold || tried;
            for (int command = 0; command < kMenuCommandCount; ++command) {
                const bool pressed = ConsumeUiActionPress(command);
                tried = pressed || tried;
                cancelled = cancelled || (pressed && command == kMenuCancel);
                confirmed = confirmed || (pressed && command == kMenuConfirm);
            }
            if (tried && anchorSeen && !anchorLost) {
                LogError("failed to validate anchor!");
                anchorLost = true;
            }
            // Backing out needs no grid; a modal window's own keys need none either.
            if (cancelled && !OfferToModal(kMenuCancel))
                CancelWithoutGrid();
            if (confirmed)
                OfferToModal(kMenuConfirm);
        } else if (AnchorGrid* grid = windowManager->GetActiveGrid(); !grid || !grid->HasEntries()) {
            // A grid with nothing in it (an empty list's) walks nowhere and has nothing to press:
            // cancel and confirm are the modal window's own keys there, else cancel still backs out.
            if (ConsumeUiActionPress(kMenuCancel) && !OfferToModal(kMenuCancel))
                CancelWithoutGrid();
            if (ConsumeUiActionPress(kMenuConfirm))
                OfferToModal(kMenuConfirm);
        } else {
            anchorLost = false;
            // The widgets treat what follows as keyboard navigation, not as the pointer's.
            SetControllerNavigation(true);
            bool acted = false;
            bool walked = false;   // the grid itself moved or pressed its anchor
            float values[kMenuDirectionCount];
            bool wasHeld[kMenuDirectionCount];
            for (int direction = 0; direction < kMenuDirectionCount; ++direction) {
                values[direction] = GetUiAxisValue(direction);
                wasHeld[direction] = menuAxisHeld[direction];
                menuAxisHeld[direction] = values[direction] > kMenuAxisThreshold;
            }
            for (int direction = 0; direction < kMenuDirectionCount && !acted; ++direction) {
                if (values[direction] <= kMenuAxisThreshold)
                    continue;
                acted = true;
                if (wasHeld[direction] && values[direction] < kMenuAxisRepeat)
                    break;
                grid->Navigate(direction);
                ResetUiAxis(direction);
                walked = true;
            }
            if (!acted && ConsumeUiActionPress(kMenuNextTab)) {
                grid->Navigate(AnchorGrid::kNextTab);
                acted = walked = true;
            }
            if (!acted && ConsumeUiActionPress(kMenuPreviousTab)) {
                grid->Navigate(AnchorGrid::kPreviousTab);
                acted = walked = true;
            }
            for (int command = kMenuPreviousTab + 1; command < kMenuCommandCount && !acted; ++command) {
                if (!ConsumeUiActionPress(command))
                    continue;
                acted = true;
                if (AnchorCommand(command - 2))
                    walked = true;
                else
                    HandleCancel(command);
            }
            ResetControllerNavigation();
            anchorSeen = anchorSeen || walked;
            if (!acted)
                return false;
        }
    }

    // 3. While the chat input holds the text, cancel leaves it and the first commands send it.
    if (chat && IsTextFocus(chat)) {
        if (ConsumeUiActionPress(kMenuCancel))
            HandleCancel(kMenuCancel);
        else if (ConsumeUiActionPress(kMenuNextTab) || ConsumeUiActionPress(kMenuPreviousTab) ||
                 ConsumeUiActionPress(kUiCheckPopup))
            FocusChatEdit(0);
    }
    return true;
}

Widget* ClientScene::GetChatEdit()
{
    return nullptr;
}

bool ClientScene::HandleCancel(int command)
{
    if (!windowManager)
        return false;
    // With no modal window, cancel first closes the top window that has a close button; only
    // when there is none does it go on to the scene's own meaning.
    if (!windowManager->HasModal())
        return command == kMenuCancel && windowManager->PressCloseButton();
    // An open modal window swallows every command: it takes those it has keys for itself, and
    // cancel otherwise closes it.
    if (OfferToModal(command))
        return true;
    if (command == kMenuCancel)
        windowManager->CloseTopModal();
    return true;
}

bool ClientScene::OfferToModal(int command)
{
    if (!windowManager || !windowManager->HasModal())
        return false;
    WindowWidget* front = windowManager->GetModalWindows().front();
    return front && front->OnMenuCommand(command);
}

bool ClientScene::CancelWithoutGrid()
{
    // A modal window is left to the scene: several take Escape for their own menus.
    return windowManager && !windowManager->HasModal() && windowManager->PressCloseButton();
}

void ClientScene::FocusChatEdit(int mode)
{
    auto* edit = dynamic_cast<EditWidget*>(GetChatEdit());
    if (!edit || !windowManager)
        return;
    const bool focused = edit->GetState() == Widget::kStatePushed;
    if (mode == 0 && focused) {
        // Sending: the edit's own action sends the text; the keyboard anchor goes back where it was.
        edit->FireAction();
        windowManager->SetActiveAnchor(nullptr, nullptr);
        if (windowManager->RestoreAnchor()) {
            Widget* anchor = windowManager->GetActiveAnchor();
            if (anchor && anchor->GetAction())
                anchor->FireAction();
        }
    } else if (mode == 0) {
        edit->SetState(Widget::kStatePushed);
        windowManager->SetActiveAnchor(edit, nullptr);
    } else if (mode == 1 && !focused) {
        edit->SetText(u"/");
        edit->SetState(Widget::kStatePushed);
        edit->MoveCaretToEnd();
        windowManager->SetActiveAnchor(edit, nullptr);
    }
}

void ClientScene::OnServerLost()
{
    GameSession* session = GetGameSession();
    // An asked-for exit quits whether or not a launcher waits; otherwise a game without one goes
    // back to the login.
    if (session && session->IsExitRequested())
        PostQuit(0);
    else if (!gLauncherModeQuery || !gLauncherModeQuery())
        ChangeScene("login");
    else
        OnDisconnected();
}

void ClientScene::Quit()
{
    PostQuit(0);
}

bool ClientScene::OnAction(Widget*, DataNode* action)
{
    static const struct {
        const char* name;
        void (*run)(ClientScene& scene);
    } kCommonActions[] = {
        {"closeModal",
         [](ClientScene& scene) {
             scene.CloseTopModal();
             scene.OnCloseModalAction();
         }},
        {"exit",
         [](ClientScene& scene) {
             // The session hears it first: the room is left and the connections close, and
             // their ends, read as the asked-for exit, quit rather than go back to the login.
             if (GameSession* session = GetGameSession())
                 session->RequestExit();
             scene.ClientScene::Quit();
         }},
        {"logout",
         [](ClientScene&) {
             if (GameSession* session = GetGameSession())
                 session->Logout();
         }},
        {"disconnect", [](ClientScene&) { DisconnectAll(); }},
    };
    if (!action)
        return false;
    for (const auto& entry : kCommonActions) {
        if (std::strcmp(action->Name(), entry.name) == 0) {
            entry.run(*this);
            return true;
        }
    }
    return false;
}

void ClientScene::CloseTopModal()
{
    if (windowManager)
        windowManager->CloseTopModal();
}

Widget* ClientScene::FindWidgetById(const char* id, const char* owner) const
{
    if (!id) {
        LogError("No widget Id for %s.", owner ? owner : "");
        return nullptr;
    }
    Widget* widget = windowManager ? windowManager->FindWidget(id) : nullptr;
    if (!widget)
        LogError("%s with wrong widget Id(%s)", owner ? owner : "", id);
    return widget;
}

float ClientScene::GetFarClipDistance()
{
    return 400.0f + 600.0f * GetOption(kOptionRacingViewRange);
}

void ChangeScene(const char* name)
{
    if (SceneManager* manager = GetSceneManager())
        manager->ShowScene(name ? name : "", false);
    else
        LogError("ChangeScene: no scene manager; scene=%s", name ? name : "");
}

void ResetControllerNavigation()
{
    SetControllerNavigation(false);
}

void SetClientQuitHook(ClientQuitHook hook)
{
    gQuitHook = hook;
}

void SetLauncherModeQuery(LauncherModeQuery query)
{
    gLauncherModeQuery = query;
}

Widget* ClientScene::RequireWidget(const char* name) const
{
    Widget* widget = windowManager && name ? windowManager->FindWidget(name) : nullptr;
    if (!widget)
        ThrowMissingWidget(name ? name : "");
    return widget;
}

void ClientScene::ThrowMissingWidget(const char* name)
{
    throw Error("Could not find widget '%s'", name);
}
