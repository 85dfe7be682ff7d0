#pragma once
// LoginScene: the online way into the game ("login"). The player picks a server of the data's
// "server.servers", types an account name and a password and logs in; the login's progress shows
// in "loginWaitingWin" ("connecting", "connected", "authenticating", "handshaking") and every
// failure in "loginErrorWin2". A new account names its driver in "newbieWin". A completed login
// goes to "newGarage", or to "license" while the player has no licence. Behind the windows
// stands a car of the catalogue, chosen by the clock's seconds (two starts in one second show
// the same car), and "Sound/menu01.ogg" loops.
//
//     scene
//         id login
//         window ( id loginWin, ... list ( id serverList ... ), edit ( id accEdit ... ),
//                  edit ( id pwdEdit, password "*" ... ), button ( action ( login ) ) ... )
//         window ( id loginErrorWin2 ... )  window ( id loginWaitingWin ... )
//         window ( id newbieWin ... edit ( id nameEdit ... ) ... )
//
// The row named like the setting "defaultServer" is selected at start; every "login" with a
// server selected stores that server's name into it, also when the entries are then refused.
// The password entry is emptied as soon as the login is asked for, and focused again after every
// failure; the password's copy is wiped once the session has it, and no log line holds it.
// Entries of "server.servers" whose address does not parse (or has port 0) are logged and left
// out; without servers or cars the scene still loads (logged) and "login" does nothing.
// Main thread only.

#include "game/session/GarageListener.h"
#include "platform/NetSocket.h"
#include "scenes/ClientScene.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

class Car;
class EditWidget;
class LabelWidget;
class ListWidget;
class Widget;
class WindowWidget;

class LoginScene : public ClientScene, public GarageListener {
public:
    // One entry of the server list.
    struct ServerEntry {
        std::string name;      // UTF-8, from the data
        NetAddress address;
    };
    // Bytes the account name and the password take, terminator included.
    static constexpr int kAccountBytes = 34;
    static constexpr int kPasswordBytes = 17;
    static constexpr const char* kMusic = "Sound/menu01.ogg";

    LoginScene();
    ~LoginScene() override;

    // Listener, black clear colour, the car, the widgets (Error "Could not find widget '%s'" for
    // a missing one), the server list, the music.
    void OnLoad(DataNode* definition) override;
    // "loginComplete", "offline", "login", "logout", "exit", "closeModal", "disconnect",
    // "update_user_name"; anything else is not handled.
    bool OnAction(Widget* source, DataNode* action) override;

    // The servers of "server.servers", in order, into "serverList"; the "defaultServer" row selected.
    void LoadServerList();
    // "login": the selected server, the entries checked, the session's login, the waiting window.
    void StartLogin();
    // "update_user_name": the name of "nameEdit" checked and sent to the channel server.
    void SubmitPlayerName();

    const std::vector<ServerEntry>& GetServers() const { return servers; }
    // The car shown, or -1 when there is none.
    int GetCarId() const { return carId; }
    bool HasProtocolError() const { return protocolError; }

    // The car of the catalogue's car ids (sorted by name) for a calendar time in seconds; -1
    // without cars.
    static int ChooseCar(std::int64_t seconds);
    // The clock the car is chosen by (tests replace it); null: the calendar time.
    using Clock = std::int64_t (*)();
    static void SetClock(Clock clock);

    // The session's events.
    void OnConnected() override;
    void OnConnectFailed() override;
    void ShowMessage(const char16_t* text, int flag) override;
    void OnServerLost() override;
    void OnDisconnected() override;
    void Quit() override;
    void OnLoginChallengeResult(std::uint8_t status) override;
    void OnPasswordResult(std::uint8_t result) override;
    void OnLoginComplete() override;
    void OnNewPlayer() override;
    void OnCreatePlayerResult(const char16_t* name, bool accepted) override;

private:
    void LoadCar();
    void ShowStatus(const char* key);
    void ShowError(const char16_t* text);
    void ShowErrorKey(const char* key);
    // A modal window closed by "closeModal" gives the keyboard back to the password.
    void OnCloseModalAction() override;
    void FocusPassword();

    // The window manager's widgets.
    EditWidget* accEdit = nullptr;
    EditWidget* pwdEdit = nullptr;
    ListWidget* serverList = nullptr;
    WindowWidget* loginErrorWin2 = nullptr;
    LabelWidget* errorStatic2 = nullptr;    // required; null when it is no label
    WindowWidget* loginWaitingWin = nullptr;
    LabelWidget* waitingStatic = nullptr;   // required; null when it is no label
    Widget* waitingCancelBtn = nullptr;
    EditWidget* nameEdit = nullptr;

    std::vector<ServerEntry> servers;
    Car* car = nullptr;            // the car behind the windows; owned (LoginCar.h)
    int carId = -1;
    bool protocolError = false;    // the login server reported a protocol mismatch
};
