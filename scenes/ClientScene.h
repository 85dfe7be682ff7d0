#pragma once
// ClientScene: the base of every scene that lives beside the game session (logo, login, garage,
// licence tests, race, replay). It is a Scene and a listener of the session
// (game/session/SessionListeners.h): it hears the connection events itself, and a scene adds the
// domain listeners it cares about (GarageListener, RoomListener, RaceListener,
// CommunityListener, ProgressListener), overriding only the events it wants.
//
// A scene listens from its loading (OnLoad makes it the session's listener) until it is
// destroyed (the destructor hands the role back, and the application's NullScene listens again).
// A lost server connection ends in OnServerLost: back to the scene "login", or, when the player
// asked to leave or in launcher mode, the quit message or OnDisconnected:
//
//     class GarageScene : public ClientScene, public GarageListener {
//         void OnRecv1062(std::uint8_t result, ...) override { ... }
//     };
//
// The application tells the scenes how to quit and whether a launcher started the game
// (SetClientQuitHook, SetLauncherModeQuery). Main thread only.

#include "engine/Scene.h"
#include "game/session/SessionListeners.h"
#include "ui/Widget.h"

class Widget;

class ClientScene : public Scene, public SessionListener, public ConnectionListener {
public:
    // The scene's clamp method is the first letter of the setting "clampMethod" ('B' when
    // unset); flags asks for a world (Scene::kPhysics) or none.
    explicit ClientScene(int flags = kNoWorld);
    ~ClientScene() override;

    // Loading makes the scene the session's listener and turns the controls to the menus.
    void OnLoad(DataNode* definition) override;
    // Each frame after Update: polls the driving controls, then the menu navigation by keys and
    // game controllers (UpdateMenuInput).
    bool UpdateInput() override;

    // The end of a wait for a server answer (the garage's); nothing by default.
    virtual void HideWaitResponse() {}
    // The scene's chat input; none by default.
    virtual Widget* GetChatEdit();
    // A menu command (5 cancel) while a modal window is open: cancel closes the topmost one, and
    // an open modal window swallows every command. With none open, cancel presses the close
    // button of the front window that has one (WindowManager::PressCloseButton); false when
    // nothing took the command.
    virtual bool HandleCancel(int command);
    // Cancel on a screen with no keyboard grid to walk: by default the close button of the front
    // modeless window; a scene that takes Escape only through here lets it close modal windows.
    virtual bool CancelWithoutGrid();
    // Mode 0 sends the chat input's text when it has the focus (its action), giving the keyboard
    // anchor back, or focuses it; mode 1 on an unfocused input starts a slash command ("/").
    virtual void FocusChatEdit(int mode);

    // Outside launcher mode back to "login"; the quit message when the player asked to leave;
    // else OnDisconnected.
    void OnServerLost() override;
    // Posts the quit message (exit code 0).
    void Quit() override;

    // The actions every scene answers alike; a scene's own OnAction ends here with what it did
    // not take: "closeModal" (the topmost modal window closes, then OnCloseModalAction), "exit"
    // (the session's exit request, then the quit message, whatever the scene's Quit does), "logout" (the session's logout) and
    // "disconnect" (every connection dropped). False for any other action.
    bool OnAction(Widget* source, DataNode* action) override;

    void BecomeListener();
    // The menu input of one frame, while the controls are on the menus and no text field has the
    // focus: a usable keyboard grid is restored ("failed to validate anchor!" when a menu key finds
    // none, once until one is usable again), then the four menu directions move the anchor (from
    // 0.2 of their axis; a held direction repeats at a full axis), the first two commands page
    // the tabs, and the others press, delete or query the anchor (AnchorCommand) or, when it
    // does not take them, go to HandleCancel. A pad's first command opens the chat input, and
    // while the chat input holds the text, cancel and the first three commands act on it. False
    // when the grid had nothing to do this frame.
    bool UpdateMenuInput();
    // The widget of that id among the window manager's windows; null, logged, for a null id
    // ("No widget Id for <owner>.") or an id that names nothing ("<owner> with wrong widget
    // Id(<id>)").
    Widget* FindWidgetById(const char* id, const char* owner) const;
    // The widget of that name among the scene's windows, stored in out; a missing one, or one of
    // another kind, throws Error "Could not find widget '%s'" with the name.
    template <class T>
    void RequireWidget(const char* name, T*& out) const
    {
        out = dynamic_cast<T*>(RequireWidget(name));
        if (!out)
            ThrowMissingWidget(name);
    }
    Widget* RequireWidget(const char* name) const;
    // How far the race view reaches: 400 + 600 x "racingViewRange" metres.
    static float GetFarClipDistance();

protected:
    // Closes the topmost modal window; nothing without a window manager.
    virtual void CloseTopModal();
    // After "closeModal" closed the topmost modal window: where the scene's input goes next.
    virtual void OnCloseModalAction() {}

    // The front modal window's own meaning of a menu command (OnMenuCommand); false without a
    // modal window or when it has none.
    bool OfferToModal(int command);

private:
    [[noreturn]] static void ThrowMissingWidget(const char* name);
    bool menuAxisHeld[4] = {};   // each menu direction was beyond its threshold last frame
    bool anchorLost = false;     // a menu key found no usable keyboard grid, and that was logged
    bool anchorSeen = false;     // a menu key walked a keyboard grid since the scene loaded
};

// The scene that listens while no other does; the application makes it and hands it to the
// session.
class NullScene final : public ClientScene {
public:
    NullScene() = default;
};

// Asks the scene manager for the named scene, behind the loading screen.
void ChangeScene(const char* name);
// Focus moves by mouse and keyboard again, not by the game controllers.
void ResetControllerNavigation();

// How the application quits: posts its quit message with the exit code.
using ClientQuitHook = void (*)(int exitCode);
void SetClientQuitHook(ClientQuitHook hook);
// Whether a launcher started the game.
using LauncherModeQuery = bool (*)();
void SetLauncherModeQuery(LauncherModeQuery query);
