/*
 * Runs the login screen: it fills the window with a car and the list of servers, turns the
 * player's actions into session calls, and turns the session's events into status texts and modal
 * windows. OnLoad comes first, since it finds the widgets and fills the server list that the rest
 * works on. StartLogin passes the chosen server and the typed account to the session and opens the
 * waiting window. Later events either change that window's text or close it and open an error or
 * the new player's name window. OnLoginComplete then picks the next scene.
 */
#include "scenes/login/LoginScene.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "core/TextUtf.h"
#include "device/Audio.h"
#include "game/CarStatCache.h"
#include "game/GameDataHelpers.h"
#include "game/LicenseRewards.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/ProtocolFields.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "scenes/login/LoginCar.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters of a server's name in the list.
constexpr std::size_t kServerNameChars = 100;
constexpr const char* kNewbieWindow = "newbieWin";

LoginScene::Clock gLoginClock = nullptr;

// Seconds from the clock given to SetClock, or the system time when none is set; a fixed clock
// makes the choice of car repeatable.
std::int64_t LoginNow()
{
    return gLoginClock ? gLoginClock() : static_cast<std::int64_t>(std::time(nullptr));
}

// Wipes a buffer that held a secret; the compiler may not drop the stores.
void Wipe(char* buffer, std::size_t size)
{
    volatile char* p = buffer;
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

}  // namespace

LoginScene::LoginScene() : ClientScene(kPhysics) {}

LoginScene::~LoginScene()
{
    // The car stands on an entity of env's world, so it is taken down here, before the base class
    // is destroyed. With no car built the call does nothing.
    DestroyLoginCar(env, car);
}

// LoadCar reads the clock once, during OnLoad, so a clock set later does not change the car shown.
// Null brings back the system time.
void LoginScene::SetClock(Clock clock)
{
    gLoginClock = clock;
}

// Picks a car by the seconds modulo the number of cars: with 3 cars, second 10 gives index 1 and
// second 11 gives index 2. Returns -1 when the catalogue has no cars.
int LoginScene::ChooseCar(std::int64_t seconds)
{
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    if (ids.empty())
        return -1;
    // In the order of their names, so the choice does not hang on the ids' numbering.
    std::sort(ids.begin(), ids.end(), [](int a, int b) {
        // strcmp must not be given null, so an id without a name counts as an empty one and sorts
        // first.
        const char* na = IdCatalog::NameOf("car", a);
        const char* nb = IdCatalog::NameOf("car", b);
        return std::strcmp(na ? na : "", nb ? nb : "") < 0;
    });
    const std::int64_t count = static_cast<std::int64_t>(ids.size());
    // In C++ the remainder of a negative number is negative or zero; adding count brings it back
    // into range. With 3 cars, -1 gives -1, then 2, a valid index.
    const std::int64_t index = ((seconds % count) + count) % count;
    return ids[static_cast<std::size_t>(index)];
}

void LoginScene::OnLoad(DataNode* definition)
{
    ClientScene::OnLoad(definition);
    clearColor = true;
    if (gRenderDevice && gRenderDevice->GetWindow() && gl.ClearColor)
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    auto require = [this](const char* id) {
        Widget* widget = windowManager ? windowManager->FindWidget(id) : nullptr;
        if (!widget)
            throw Error("Could not find widget '%s'", id);
        return widget;
    };
    // A lambda's template argument is awkward to name in a call, so the unused pointer parameter
    // is there only to let T be deduced from its type. A widget of the wrong type throws the same
    // error as a missing one.
    auto requireAs = [&require]<typename T>(const char* id, T*) {
        auto* widget = dynamic_cast<T*>(require(id));
        if (!widget)
            throw Error("Could not find widget '%s'", id);
        return widget;
    };
    LoadCar();
    accEdit = requireAs("accEdit", static_cast<EditWidget*>(nullptr));
    pwdEdit = requireAs("pwdEdit", static_cast<EditWidget*>(nullptr));
    serverList = requireAs("serverList", static_cast<ListWidget*>(nullptr));
    loginErrorWin2 = requireAs("loginErrorWin2", static_cast<WindowWidget*>(nullptr));
    // Unlike requireAs, a widget of another type is accepted here and leaves the pointer null;
    // ShowError and ShowStatus test for that.
    errorStatic2 = dynamic_cast<LabelWidget*>(require("errorStatic2"));
    loginWaitingWin = requireAs("loginWaitingWin", static_cast<WindowWidget*>(nullptr));
    waitingStatic = dynamic_cast<LabelWidget*>(require("waitingStatic"));
    waitingCancelBtn = require("waitingCancelBtn");
    nameEdit = requireAs("nameEdit", static_cast<EditWidget*>(nullptr));
    LoadServerList();
    PlayMusic(kMusic, true);
}

// The label is checked before the car is built, so a missing one throws with no car made. An empty
// catalogue is only logged: the label is blanked and the scene goes on without a car.
void LoginScene::LoadCar()
{
    carId = ChooseCar(LoginNow());
    auto* label = windowManager ? dynamic_cast<LabelWidget*>(windowManager->FindWidget("loginCarNameLabel")) : nullptr;
    if (!label)
        throw Error("Could not find widget '%s'", "loginCarNameLabel");
    if (carId < 0) {
        LogError("LoginScene: no car to show; the catalogue has no \"car\" ids");
        label->SetText(u"");
        return;
    }
    label->SetText(LookupString(IdCatalog::NameOf("car", carId)));
    car = CreateLoginCar(env, carId);
}

// Rows of the list and entries of servers must stay in the same order, because StartLogin uses the
// selected row as an index into servers. A rejected entry is therefore left out of both.
void LoginScene::LoadServerList()
{
    servers.clear();
    if (serverList)
        serverList->Clear();
    const DataNode* list = GetDataRoot() ? GetDataRoot()->FindPath("server.servers") : nullptr;
    if (!list) {
        LogError("LoginScene: no server list; path=server.servers");
        return;
    }
    for (const DataNode* node = list->FirstChild(); node; node = node->Next()) {
        ServerEntry entry;
        entry.name = node->GetString("name", "");
        const char* address = node->GetString("address", "");
        if (!entry.address.Parse(address) || entry.address.port == 0) {
            LogError("LoginScene: bad server address; name=%s address=%s", entry.name.c_str(), address);
            continue;
        }
        servers.push_back(std::move(entry));
    }
    if (servers.empty())
        LogError("LoginScene: no usable server in server.servers");
    if (!serverList)
        return;
    const char* wanted = GetOption(kOptionDefaultServer);
    const std::string defaultServer = wanted ? wanted : "";
    for (const ServerEntry& server : servers) {
        char16_t name[kServerNameChars + 1] = {};
        Utf8ToWide(name, kServerNameChars + 1, server.name.c_str());
        const int row = serverList->AddItem(name);
        // Matched on the full stored name, not on the converted row text. If two servers share the
        // name, the later row is selected last.
        if (server.name == defaultServer)
            serverList->SelectRow(row);
    }
}

// Without a valid selection nothing happens. Otherwise the account and then the password must be
// non-empty before the session is asked.
void LoginScene::StartLogin()
{
    const int selected = serverList ? serverList->GetSelectedIndex() : -1;
    if (selected < 0 || selected >= static_cast<int>(servers.size()))
        return;
    const ServerEntry& server = servers[static_cast<std::size_t>(selected)];
    // Stored before the fields are checked, so the choice is remembered even if this attempt goes
    // no further; LoadServerList looks the name up again.
    SetOption(kOptionDefaultServer, server.name.c_str());
    const char16_t* account = accEdit ? accEdit->GetText() : u"";
    const char16_t* password = pwdEdit ? pwdEdit->GetText() : u"";
    if (!account[0]) {
        ShowErrorKey("missing_username");
        return;
    }
    if (!password[0]) {
        ShowErrorKey("missing_password");
        return;
    }
    char accountUtf8[kAccountBytes] = {};
    WideToUtf8(accountUtf8, sizeof accountUtf8, account);
    // The quiet converter: a password that does not fit is cut, never written into the log.
    char passwordUtf8[kPasswordBytes] = {};
    std::size_t length = 0;
    ConvertUtf16ToUtf8(passwordUtf8, sizeof passwordUtf8, password, kUntilNul, &length);
    GameSession* session = GetGameSession();
    const bool asked = session && session->Login(server.address, accountUtf8, passwordUtf8);
    // Done before the result is tested, so a refused attempt clears this copy too. The edit is
    // emptied as well, so each further attempt needs the password typed again.
    Wipe(passwordUtf8, sizeof passwordUtf8);
    if (pwdEdit)
        pwdEdit->SetText(u"");
    if (!asked) {
        FocusPassword();
        ShowErrorKey("connect_failed");
        return;
    }
    // The text is set before the window opens, so it does not show the status of an earlier
    // attempt.
    ShowStatus("connecting");
    if (windowManager && loginWaitingWin)
        windowManager->OpenModal(loginWaitingWin);
}

// The name is validated locally first, and a bad one is reported without being sent. The server's
// verdict arrives later in OnCreatePlayerResult.
void LoginScene::SubmitPlayerName()
{
    const char16_t* name = nameEdit ? nameEdit->GetText() : u"";
    const int code = ValidatePlayerName(name);
    if (code != kNameOk) {
        ShowMessage(UserNameErrorText(code), 0);
        return;
    }
    if (!SendPlayerName(name)) {
        LogError("LoginScene: the name cannot be sent; no channel connection");
        ShowErrorKey("disconnected");
        return;
    }
    // Reached only once the name has been sent; OnSlot106 is called when the answer comes, whether
    // accepted or not.
    OnSlot105();
}

bool LoginScene::OnAction(Widget* source, DataNode* action)
{
    // A null action gets an empty name, which matches no branch and so goes to the base class.
    const char* name = action ? action->Name() : "";
    GameSession* session = GetGameSession();
    if (std::strcmp(name, "loginComplete") == 0) {
        OnLoginComplete();
    } else if (std::strcmp(name, "offline") == 0) {
        if (session)
            session->StartOfflineRace();
    } else if (std::strcmp(name, "login") == 0) {
        StartLogin();
    } else if (std::strcmp(name, "update_user_name") == 0) {
        SubmitPlayerName();
    } else {
        return ClientScene::OnAction(source, action);
    }
    return true;
}

void LoginScene::ShowStatus(const char* key)
{
    if (LabelWidget* label = waitingStatic)
        label->SetText(LookupString(key));
}

void LoginScene::ShowError(const char16_t* text)
{
    if (LabelWidget* label = errorStatic2)
        label->SetText(text ? text : u"");
    if (windowManager && loginErrorWin2)
        windowManager->OpenModal(loginErrorWin2);
}

void LoginScene::ShowErrorKey(const char* key)
{
    ShowError(LookupString(key));
}

void LoginScene::OnCloseModalAction()
{
    // StartLogin empties the password field, so after an error is dismissed that is where the
    // player types next.
    FocusPassword();
}

void LoginScene::FocusPassword()
{
    if (pwdEdit)
        pwdEdit->SetState(Widget::kStatePushed);
}

// The session's events -----------------------------------------------------------------------------

void LoginScene::OnConnected()
{
    ShowStatus("connected");
}

void LoginScene::OnConnectFailed()
{
    // The waiting window must go before the error opens; closing the top modal afterwards would
    // close the error instead.
    CloseTopModal();
    FocusPassword();
    GameSession* session = GetGameSession();
    // When an exit has been requested, a failed connection is not reported as an error.
    if (!session || !session->IsExitRequested())
        ShowErrorKey("connect_failed");
}

void LoginScene::ShowMessage(const char16_t* text, int)
{
    ShowError(text);
}

void LoginScene::OnServerLost()
{
    // OnLoginChallengeResult has already shown the protocol error; going on would close that
    // window and report the same loss a second time.
    if (protocolError)
        return;
    CloseTopModal();
    FocusPassword();
    ClientScene::OnServerLost();
}

void LoginScene::OnDisconnected()
{
    ShowErrorKey("disconnected");
}

void LoginScene::Quit()
{
    CloseTopModal();
    FocusPassword();
    ClientScene::Quit();
}

// Status 1 keeps the waiting window open with a new text, 2 ends the attempt, and other values
// change nothing.
void LoginScene::OnLoginChallengeResult(std::uint8_t status)
{
    if (status == 1) {
        ShowStatus("authenticating");
    } else if (status == 2) {
        CloseTopModal();
        ShowErrorKey("protocol_invalid");
        protocolError = true;
    }
}

// Result 1 lets the login go on; 2 and 3 replace the waiting window with their own error. Other
// values are ignored.
void LoginScene::OnPasswordResult(std::uint8_t result)
{
    if (result == 1) {
        ShowStatus("handshaking");
    } else if (result == 2) {
        CloseTopModal();
        ShowErrorKey("auth_invalid");
    } else if (result == 3) {
        CloseTopModal();
        ShowErrorKey("duplicate_login");
    }
}

void LoginScene::OnLoginComplete()
{
    GameSession* session = GetGameSession();
    // Only a player at licence level 0 goes to the licence tests, and only while the centre is
    // open; everyone else, or a missing session, goes to the garage.
    ChangeScene(session && session->GetLicenseLevel() == 0 && IsLicenseCentreOpen() ? "license" : "newGarage");
    LoadCarStatCache();
}

void LoginScene::OnNewPlayer()
{
    CloseTopModal();
    if (windowManager && !windowManager->OpenModalByName(kNewbieWindow))
        LogError("LoginScene: no new-player window; window=%s", kNewbieWindow);
}

void LoginScene::OnCreatePlayerResult(const char16_t*, bool accepted)
{
    OnSlot106();
    if (!accepted)
        ShowErrorKey("name_conflict");
}
