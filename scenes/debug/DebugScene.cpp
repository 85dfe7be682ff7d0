#include "scenes/debug/DebugScene.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "engine/SceneManager.h"
#include "game/QuickRace.h"
#include "game/session/GameSession.h"
#include "game/session/SessionModels.h"
#include "net/Network.h"
#include "scenes/replay/ReplayScene.h"
#include "render/Camera.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "scenes/ClientScene.h"
#include "ui/ActionTable.h"
#include "ui/CameraViewList.h"
#include "ui/ColorPicker.h"
#include "ui/EnvironmentWidget.h"
#include "ui/GaugeWidgets.h"
#include "ui/ImageTextWidget.h"
#include "ui/KeyMessage.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/PopupMenuWindow.h"
#include "ui/PriceWidget.h"
#include "ui/ProgressWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kVkR = 'R';
constexpr int kVkG = 'G';
constexpr int kVkE = 'E';
constexpr int kVkC = 'C';
constexpr int kVkO = 'O';

}  // namespace

DebugScene::DebugScene()
{
    clearColor = true;
}

DebugScene::~DebugScene()
{
    ForgetCullingTester();
}

bool DebugScene::SetUpCullingTester()
{
    if (cullingWorld)
        return true;
    WindowWidget* window = windowManager ? windowManager->FindWindow("cullingWin") : nullptr;
    auto* tester = window ? dynamic_cast<EnvironmentWidget*>(window->FindWidget("cullingView")) : nullptr;
    auto* views = dynamic_cast<CameraViewList*>(tester);
    if (!views || !gRenderDevice)
        return false;
    cullingWorld = SceneEnv::Create(0.0f);
    if (!cullingWorld)
        return false;
    // Twelve parts on a ring of 20 m round the tested camera.
    const char* parts[] = {"Car/Sample/body.nod", "Car/Sample/tire.nod", "Car/Sample/driver.nod"};
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * 6.2831853f / 12.0f;
        Entity* entity = cullingWorld->CreateEntity(1);
        Node* node = LoadNode(parts[i % 3]);
        if (!node)
            continue;
        entity->SetNode(node);
        node->Release();
        entity->SetPosition(Vector3(20.0f * std::cos(angle), 20.0f * std::sin(angle), 0.0f));
    }
    testedCamera = new Camera(Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, 1),
                              Matrix4::Perspective(45.0f * 3.14159265f / 180.0f, 4.0f / 3.0f, 1.0f, 40.0f));
    viewingCamera = new Camera(Vector3(0, 0, 120), Vector3(0, 0, -1), Vector3(0, 1, 0), Matrix4::Identity());
    tester->SetEnvironment(cullingWorld);
    tester->SetOrthoCamera(viewingCamera, -40.0f, 40.0f, -30.0f, 30.0f, false);
    views->AddView(testedCamera, cullingWorld);
    return true;
}

void DebugScene::ForgetCullingTester()
{
    if (!cullingWorld)
        return;
    // The tester draws what it was given until it is told otherwise.
    WindowWidget* window = windowManager ? windowManager->FindWindow("cullingWin") : nullptr;
    auto* tester = window ? dynamic_cast<EnvironmentWidget*>(window->FindWidget("cullingView")) : nullptr;
    if (auto* views = dynamic_cast<CameraViewList*>(tester)) {
        views->RemoveView(testedCamera, nullptr);
        tester->SetEnvironment(nullptr);
        tester->SetViewCamera(nullptr);
    }
    SceneEnv::Destroy(cullingWorld);
    cullingWorld = nullptr;
    testedCamera->Release();
    testedCamera = nullptr;
    viewingCamera->Release();
    viewingCamera = nullptr;
}

void DebugScene::Update(std::uint32_t now)
{
    Scene::Update(now);
    // The developer's login went through: the player has a name and, with an owned car, a car.
    GameSession* session = GetGameSession();
    if (lobbyLoginAsked && session && GetChannelConnection() && session->GetPlayerName() &&
        session->GetPlayerName()[0] != 0 && windowManager) {
        lobbyLoginAsked = false;
        OpenLobby();
    }
    if (!testedCamera)
        return;
    const std::uint32_t elapsed = lastTurn ? std::min<std::uint32_t>(now - lastTurn, 100) : 0;
    lastTurn = now;
    testedAngle += static_cast<float>(elapsed) * 0.0005f;  // a turn in about 12.5 s
    testedCamera->SetDirection(Vector3(std::cos(testedAngle), std::sin(testedAngle), 0.0f));
}

bool DebugScene::OnAction(Widget* source, DataNode* action)
{
    using Self = DebugScene;
    static const ActionTable<Self> kActions = {
        // "modal" is the garage's word for the same (the shared options window sends it).
        {"openModal", &Self::DoOpenModal},
        {"modal", &Self::DoOpenModal},
        {"lobby", &Self::DoLobby},
        // The lobby's windows open and close by name until the garage leads to them.
        {"openWindow", &Self::DoOpenWindow},
        {"closeWindow", &Self::DoCloseWindow},
        {"closeModal", &Self::DoCloseModal},
        {"quickRace", &Self::DoQuickRace},
        {"playLastReplay", &Self::DoPlayLastReplay},
        {"jumpContest", &Self::DoJumpContest},
        {"timeAttack", &Self::DoTimeAttack},
        {"popupMenu", &Self::DoPopupMenu},
    };
    if (!action || !windowManager)
        return false;
    // A handler that cannot act says so itself; only a word no handler knows is logged here.
    if (const auto handler = kActions.Find(action->Name()))
        return (this->*handler)(source, action);
    LogInfo("DebugScene: action not handled; action=%s", action->Name());
    return false;
}

bool DebugScene::DoOpenModal(Widget*, DataNode* action)
{
    return windowManager->OpenModalByName(action->ChildName(0, "")) != nullptr;
}

bool DebugScene::DoLobby(Widget*, DataNode*)
{
    OpenLobby();
    return true;
}

bool DebugScene::DoOpenWindow(Widget*, DataNode* action)
{
    return windowManager->OpenWindowByName(action->ChildName(0, "")) != nullptr;
}

bool DebugScene::DoCloseWindow(Widget*, DataNode* action)
{
    windowManager->CloseWindowByName(action->ChildName(0, ""));
    return true;
}

bool DebugScene::DoCloseModal(Widget*, DataNode*)
{
    windowManager->CloseTopModal();
    return true;
}

bool DebugScene::DoQuickRace(Widget*, DataNode*)
{
    if (SetupQuickRace())
        ChangeScene("racing");
    return true;
}

bool DebugScene::DoPlayLastReplay(Widget*, DataNode*)
{
    PlayLastReplay();
    return true;
}

bool DebugScene::DoJumpContest(Widget*, DataNode*)
{
    if (SetupJumpContest())
        ChangeScene("racing");
    return true;
}

bool DebugScene::DoTimeAttack(Widget*, DataNode*)
{
    if (SetupTimeAttack())
        ChangeScene("racing");
    return true;
}

bool DebugScene::DoPopupMenu(Widget*, DataNode* action)
{
    // A list's right click: the named menu opens with its top-left corner at the pointer.
    const char* name = action->ChildName(0, "");
    auto* menu = dynamic_cast<PopupMenuWindow*>(windowManager->FindWindow(name));
    if (!menu) {
        LogError("DebugScene: no popup menu of that name; name=%s", name);
        return false;
    }
    // The list writes where it was clicked into the action; the pointer serves otherwise.
    const InputEvent& mouse = windowManager->GetLastMouse();
    menu->Popup(action->GetFloat("x", mouse.x), action->GetFloat("y", mouse.y));
    return true;
}

void DebugScene::OnLoad(DataNode* definition)
{
    Scene::OnLoad(definition);
    WindowWidget* window = windowManager ? windowManager->FindWindow("navWin") : nullptr;
    auto* list = window ? dynamic_cast<ListWidget*>(window->FindWidget("navList")) : nullptr;
    if (!list)
        return;
    std::u16string closed;
    ExpandStringVariables(&closed, "${str_nav_row_off}");
    const int row = list->FindRow(closed.c_str(), 0);
    if (row >= 0)
        list->SetRowEnabled(row, false);
}

bool DebugScene::OnKey(const KeyMessage& message)
{
    if (message.message != kWmKeyDown)
        return false;
    if (message.wParam == static_cast<std::uintptr_t>(kVkG) && windowManager) {
        WindowWidget* gallery = windowManager->FindWindow("galleryWin");
        if (!gallery) {
            LogError("DebugScene: no gallery window; name=galleryWin");
            return false;
        }
        if (windowManager->IsWindowOpen(gallery) || windowManager->IsPending(gallery)) {
            windowManager->CloseWindow(gallery);
        } else {
            FillGallery(*gallery);
            windowManager->OpenWindow(gallery);
        }
        return true;
    }
    // E: the data editor; C: the culling tester.
    if (message.wParam == static_cast<std::uintptr_t>(kVkE))
        return ToggleWindow("dataEditorWin");
    if (message.wParam == static_cast<std::uintptr_t>(kVkC)) {
        SetUpCullingTester();
        return ToggleWindow("cullingWin");
    }
    // O: the options, as the garage opens them (a modal window).
    if (message.wParam == static_cast<std::uintptr_t>(kVkO) && windowManager) {
        WindowWidget* options = windowManager->FindWindow("newOptionWin");
        if (!options) {
            LogError("DebugScene: no window of that name; name=newOptionWin");
            return false;
        }
        if (!windowManager->IsModalOpen(options))
            windowManager->OpenModal(options);
        return true;
    }
    if (message.wParam != static_cast<std::uintptr_t>(kVkR))
        return false;
    if (SceneManager* manager = GetSceneManager())
        manager->ShowScene("debug", false);
    return true;
}

void DebugScene::OpenLobby()
{
    GameSession* session = GetGameSession();
    if (!session || !windowManager)
        return;
    // A developer's way into the online lobby before the garage leads there: the account named
    // by TARVENNE_DEBUG_USER and TARVENNE_DEBUG_PASSWORD logs in at the first server of the list,
    // and the lobby opens once the channel server has the player.
    const char* user = std::getenv("TARVENNE_DEBUG_USER");
    const char* password = std::getenv("TARVENNE_DEBUG_PASSWORD");
    if (!GetChannelConnection() && !session->IsOffline() && user && password && !lobbyLoginAsked) {
        const DataNode* servers = GetDataRoot() ? GetDataRoot()->FindPath("server.servers") : nullptr;
        NetAddress address;
        if (servers && servers->FirstChild() && address.Parse(servers->FirstChild()->GetString("address", "")) &&
            session->Login(address, user, password)) {
            lobbyLoginAsked = true;
            return;
        }
        LogError("DebugScene: cannot log in for the lobby; user=%s", user);
    }
    // Without a channel server the lobby is the offline one, with a car to sit in.
    if (!session->IsOffline() && !GetChannelConnection())
        session->StartOfflineRace();
    if (session->GetSelectedCarId() == 0) {
        std::vector<int> cars;
        IdCatalog::GetIds("car", cars);
        if (!cars.empty())
            session->SelectBasicCar(static_cast<std::uint32_t>(*std::min_element(cars.begin(), cars.end())));
    }
    windowManager->OpenWindowByName(GetRoomModel()->IsInRoom() ? "newChannelWin" : "newChannelListWin");
}

bool DebugScene::ToggleWindow(const char* name)
{
    WindowWidget* window = windowManager ? windowManager->FindWindow(name) : nullptr;
    if (!window) {
        LogError("DebugScene: no window of that name; name=%s", name);
        return false;
    }
    if (windowManager->IsWindowOpen(window) || windowManager->IsPending(window))
        windowManager->CloseWindow(window);
    else
        windowManager->OpenWindow(window);
    return true;
}

void DebugScene::FillGallery(WindowWidget& gallery)
{
    if (auto* time = dynamic_cast<ImageTimeWidget*>(gallery.FindWidget("galleryTime")))
        time->SetTime(83456);
    if (auto* price = dynamic_cast<PriceWidget*>(gallery.FindWidget("galleryPrice"))) {
        price->SetMoney(1234567);
        price->SetCash(5000);
    }
    if (auto* gauge = dynamic_cast<GaugeWidget*>(gallery.FindWidget("galleryGauge")))
        gauge->SetValue(70.0f);
    if (auto* over = dynamic_cast<Gauge2Widget*>(gallery.FindWidget("galleryGaugeOver")))
        over->SetValues(40.0f, 60.0f, false);
    if (auto* under = dynamic_cast<Gauge2Widget*>(gallery.FindWidget("galleryGaugeUnder")))
        under->SetValues(60.0f, 40.0f, false);
    if (auto* slider = dynamic_cast<NumberSlider*>(gallery.FindWidget("gallerySlider"))) {
        slider->SetRange(0.0f, 255.0f);
        slider->value = 160.0f;
    }
    if (auto* scrub = dynamic_cast<ScrubWidget*>(gallery.FindWidget("galleryScrub")))
        scrub->SetValue(0.3f);
    if (auto* progress = dynamic_cast<ProgressWidget*>(gallery.FindWidget("galleryProgress"))) {
        progress->SetTotal(3);
        progress->SetCurrent(1);
    }
    if (auto* swatch = dynamic_cast<ColorSwatch*>(gallery.FindWidget("gallerySwatch")))
        swatch->SetColor(Vector4(0.9f, 0.3f, 0.1f, 0.5f));  // half see-through: its triangle shows
}

void DebugScene::PlayLastReplay()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    char path[kMaxPath];
    session->MakeLastReplayPath(path, sizeof path);
    // Without a last replay the replay scene opens the list.
    session->SetReplayToPlay(FileExists(path) ? path : nullptr);
    ReplayScene::SetReturnScene("debug");
    ChangeScene("replay");
}
