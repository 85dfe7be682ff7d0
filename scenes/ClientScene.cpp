#include "scenes/ClientScene.h"

#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "device/InputSystem.h"
#include "engine/SceneManager.h"
#include "net/GameSession.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

namespace {

ClientQuitHook gQuitHook = nullptr;
LauncherModeQuery gLauncherModeQuery = nullptr;

int ClampMethodFlag()
{
    const char* method = GetOption(kOptionClampMethod);
    return method && method[0] ? method[0] : 'B';
}

void PostQuit(int exitCode)
{
    if (gQuitHook)
        gQuitHook(exitCode);
    else
        LogError("ClientScene: nobody to quit; exitCode=%d", exitCode);
}

}  // namespace

ClientScene::ClientScene() : Scene(ClampMethodFlag())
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
    BecomeListener();
}

bool ClientScene::UpdateInput()
{
    return UpdateMenuInput();
}

void ClientScene::BecomeListener()
{
    if (GameSession* session = GetGameSession())
        session->SetListener(this);
}

bool ClientScene::UpdateMenuInput()
{
    // The controllers' menu navigation moves the toolkit's keyboard anchors and pages its tabbed
    // windows; without anchors there is nothing to move, and nothing is consumed here.
    return true;
}

Widget* ClientScene::GetChatEdit()
{
    return nullptr;
}

bool ClientScene::HandleCancel(int)
{
    // Only an open modal window swallows a command, and the window manager opens none yet.
    return false;
}

void ClientScene::FocusChatEdit(int)
{
    // Sending, focusing and the slash start act on the chat input through the toolkit's edit
    // widget and keyboard anchors, which the window manager does not offer yet.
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
