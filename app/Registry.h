#pragma once
// The registry of the game's window classes and scenes: the one place where the names the UI
// data and the scene switches use are bound to classes.
//
// Start-up calls RegisterWidgetsAndScenes once, after engine start-up made the widget factory
// map (with the toolkit's own classes) and the scene manager: it adds the 53 game window classes
// and the 7 scenes, indexes the UI definitions of "ui.client" (the key client of
// Resource/Data/ui.g) by id and asks for the first scene, "logo", at once.

#include "ui/LabelWidget.h"
#include "ui/WindowWidget.h"

#include <string>
#include <vector>

class SceneManager;

// The program's version in the version window's label "version": "Ver. 1.0.005" for build
// 10005. A definition without the label is refused (Widget::RequireChild).
class VersionWindow : public WindowWidget {
public:
    explicit VersionWindow(int build) : build(build) {}
    void Eval(DataNode* node) override
    {
        WindowWidget::Eval(node);
        LabelWidget* version = nullptr;
        RequireChild("version", version);
        version->SetTextF(u"Ver. %d.%d.%003d", build / 10000, build / 1000 % 10, build % 1000);
    }

private:
    int build;
};

// The names the game's window classes and scenes are registered under, in registration order.
std::vector<std::string> GetGameWindowClassNames();
std::vector<std::string> GetSceneNames();

// Adds the window classes to the widget factory map and the scenes to sceneManager's registry.
void RegisterGameClasses(SceneManager& sceneManager);
// RegisterGameClasses, the id registry from "ui.client", and the request for "logo". False,
// after a log line, when there is no scene manager or no definition of "logo": nothing would
// ever be drawn, and start-up must end.
bool RegisterWidgetsAndScenes();
// The scene start-up shows first: "debug" when the setting "startScene" says so and the UI
// definitions have it, else "logo".
const char* FirstSceneName(SceneManager& sceneManager);
// The environment variable that, set to "1", hands the player's car in races and licence tests
// to the computer's driver (the unattended play-through's switch; a player never sets it).
inline constexpr char kAutopilotVariable[] = "TARVENNE_AUTOPILOT";
// The same from a number of ms after a race's start signal on (the car stands until then).
inline constexpr char kAutopilotAfterVariable[] = "TARVENNE_AUTOPILOT_AFTER";
// Set to "1" beside the delay: until then the player's keys drive the car (a test slides or hits
// a wall first), and the autopilot takes over from them.
inline constexpr char kAutopilotKeysFirstVariable[] = "TARVENNE_AUTOPILOT_KEYS_FIRST";
// Reads that variable and sets the race's and the licence test's autopilot from it.
void ApplyAutopilotSwitch();
// The environment variable that caps the frames a second without vertical sync (10 to 1000) in
// place of the game's own cap: the unattended tests' setting, so that a game waiting in a menu
// leaves the machine's cores to the others; a player never sets it.
inline constexpr char kFrameLimitVariable[] = "TARVENNE_FRAME_LIMIT";
