#include "app/Registry.h"

#include <cstdlib>
#include <string_view>

#include "app/Client.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/RacingCamera.h"
#include "scenes/GameScenes.h"
#include "scenes/debug/DataEditorWindow.h"
#include "scenes/hud/DebugWindow.h"
#include "scenes/hud/HudWindows.h"
#include "scenes/race/RaceWindows.h"
#include "scenes/replay/ReplayWindows.h"
#include "screens/GameWindows.h"
#include "tools/dataeditor/AttributeWindowWidget.h"
#include "tools/dataeditor/CullingTesterWidget.h"
#include "tools/dataeditor/ResourceFileDialog.h"
#include "ui/ClassFactory.h"
#include "ui/GameWidgets.h"

namespace {

struct WindowClassRow {
    const char* name;
    Widget* (*create)();
};

template <class T>
Widget* Make()
{
    return new T();
}

const WindowClassRow kWindowClasses[] = {
    {"attributeWindow", &Make<AttributeWindowWidget>},
    {"resourceDialog", &Make<ResourceFileDialog>},
    {"channelListWidget", &Make<ChannelListWidget>},
    {"communityWindow", &Make<CommunityWindow>},
    {"consumptionItemWindow", &Make<ConsumptionItemWindow>},
    {"cullingTester", &Make<CullingTesterWidget>},
    {"dashboardPreview", &Make<DashboardWidget>},
    {"dataEditorWindow", &Make<DataEditorWindow>},
    {"debugWin", &Make<DebugWindow>},
    {"driverWindow", &Make<DriverWindow>},
    {"followWindow", &Make<FollowWindow>},
    {"makerList", &Make<MakerListWidget>},
    {"miniMap", &Make<MiniMapWidget>},
    {"newCarShopWindow", &Make<NewCarShopWindow>},
    {"newAgencyShopWindow", &Make<NewAgencyShopWindow>},
    {"newPartShopWindow", &Make<NewPartShopWindow>},
    {"agencyListWindow", &Make<AgencyListWindow>},
    {"newChannelWindow", &Make<NewChannelWindow>},
    {"newChannelListWindow", &Make<NewChannelListWindow>},
    {"championshipListWindow", &Make<ChampionshipListWindow>},
    {"championshipListWidget", &Make<ChampionshipListWidget>},
    {"champRaceListWindow", &Make<ChampRaceListWindow>},
    {"championshipListItem", &Make<ChampionshipListItemWidget>},
    {"champRaceListItem", &Make<ChampRaceListItemWidget>},
    {"popupMenuWindow", &Make<PopupMenuWindow>},
    {"preview", &Make<PreviewWidget>},
    {"previewWindow", &Make<PreviewWindow>},
    {"price", &Make<PriceWidget>},
    {"questWindow", &Make<QuestWindow>},
    {"racingCamera", &Make<RacingCamera>},
    {"raceDashboard", &Make<RaceDashboardWidget>},
    {"rankWindow", &Make<RankWindow>},
    {"replayGraph", &Make<ReplayGraph>},
    {"replayOptionWindow", &Make<ReplayOptionWindow>},
    {"resultsWindow", &Make<ResultsWindow>},
    {"rewardWindow", &Make<RewardWindow>},
    {"roomMirrorPreview", &Make<RoomMirrorWidget>},
    {"userProfileWindow", &Make<UserProfileWindow>},
    {"versionWindow", []() -> Widget* { return new VersionWindow(Client::kBuildRevision); }},
    {"guideNoticeWindow", &Make<GuideNoticeWindow>},
    {"newCarListWindow", &Make<NewCarListWindow>},
    {"myCarListWindow", &Make<MyCarListWindow>},
    {"newPartListWindow", &Make<NewPartListWindow>},
    {"newPaintListWindow", &Make<NewPaintListWindow>},
    {"newWheelListWindow", &Make<NewWheelListWindow>},
    {"newDecalListWindow", &Make<NewDecalListWindow>},
    {"newMyPartListWindow", &Make<NewMyPartListWindow>},
    {"newMyPaintListWindow", &Make<NewMyPaintListWindow>},
    {"newGarageWindow", &Make<NewGarageWindow>},
    {"newPartSelectionWindow", &Make<NewPartSelectionWindow>},
    {"newLicenseWindow", &Make<NewLicenseWindow>},
    {"optionWindow", &Make<OptionWindow>},
    {"carInfoWindow", &Make<CarInfoWindow>},
    {"numberDecal", &Make<NumberDecalWidget>},
    {"car", &Make<CarWidget>},
    {"reward", &Make<RewardWidget>},
    {"rewardList", &Make<RewardListWidget>},
    {"carChangeWindow", &Make<CarChangeWindow>},
    {"customMusicWindow", &Make<CustomMusicWindow>},
};

struct SceneRow {
    const char* name;
    Scene* (*create)();
};

template <class T>
Scene* MakeScene()
{
    return new T();
}

const SceneRow kScenes[] = {
    {"debug", &MakeScene<DebugScene>},
    {"newGarage", &MakeScene<NewGarageScene>},
    {"license", &MakeScene<LicenseScene>},
    {"login", &MakeScene<LoginScene>},
    {"logo", &MakeScene<LogoScene>},
    {"racing", &MakeScene<RacingScene>},
    {"replay", &MakeScene<ReplayScene>},
};

}  // namespace

std::vector<std::string> GetGameWindowClassNames()
{
    std::vector<std::string> names;
    for (const WindowClassRow& row : kWindowClasses)
        names.push_back(row.name);
    return names;
}

std::vector<std::string> GetSceneNames()
{
    std::vector<std::string> names;
    for (const SceneRow& row : kScenes)
        names.push_back(row.name);
    return names;
}

void RegisterGameClasses(SceneManager& sceneManager)
{
    if (WidgetFactoryMap* widgets = GetWidgetFactoryMap()) {
        for (const WindowClassRow& row : kWindowClasses)
            ClassFactory::Register(*widgets, row.name, row.create);
    }
    for (const SceneRow& row : kScenes)
        ClassFactory::Register(sceneManager.GetSceneRegistry(), row.name, row.create);
}

bool RegisterWidgetsAndScenes()
{
    SceneManager* sceneManager = GetSceneManager();
    if (!sceneManager) {
        LogError("RegisterWidgetsAndScenes: no scene manager");
        return false;
    }
    RegisterGameClasses(*sceneManager);
    DataNode* root = GetDataRoot();
    DataNode* definitions = root ? root->Find("ui.client") : nullptr;
    if (!definitions)
        LogError("Can't find UI definitions; path=%s", "ui.client");
    sceneManager->BuildIdRegistry(definitions);
    if (!sceneManager->GetById("scene", "logo")) {
        LogError("Can't find the first scene's definition; id=%s file=%s", "logo", "Data/ui.g");
        return false;
    }
    ApplyAutopilotSwitch();
    sceneManager->ShowScene(FirstSceneName(*sceneManager), true);
    return true;
}

void ApplyAutopilotSwitch()
{
    // For the unattended play-through: the computer drives the player's car in races and
    // licence tests, as the AI drives its own. A player never sets it.
    const char* value = std::getenv(kAutopilotVariable);
    const bool on = value && std::string_view(value) == "1";
    RacingScene::SetLocalAutopilot(on);
    LicenseScene::SetAutopilot(on);
    if (on)
        LogInfo("Client: the computer drives the player's car; %s=1", kAutopilotVariable);
    // A race's car may stand first (a peer's test watches it still, then moving), or the
    // player's keys drive it first (a test slides or hits a wall).
    const char* after = std::getenv(kAutopilotAfterVariable);
    std::int32_t afterMs = -1;
    if (after && *after) {
        char* end = nullptr;
        const long ms = std::strtol(after, &end, 10);
        if (end && *end == '\0' && ms >= 0 && ms <= 3600000)
            afterMs = std::int32_t(ms);
        else
            LogWarning("Client: the autopilot's delay is not a number of ms; %s=%s", kAutopilotAfterVariable, after);
    }
    const char* keys = std::getenv(kAutopilotKeysFirstVariable);
    const bool keysFirst = keys && std::string_view(keys) == "1";
    RacingScene::SetLocalAutopilotAfter(afterMs, keysFirst);
    if (afterMs >= 0)
        LogInfo("Client: the computer drives the player's car from %d ms after a race's start; %s=%d keysFirst=%d",
                afterMs, kAutopilotAfterVariable, afterMs, int(keysFirst));
}

const char* FirstSceneName(SceneManager& sceneManager)
{
    // A developer's start: "startScene" "debug" opens the debug scene instead of the logo
    // (every other value keeps the logo, the way a player comes in).
    const char* wanted = GetOption(kOptionStartScene);
    if (wanted && std::string_view(wanted) == "debug") {
        if (sceneManager.GetById("scene", "debug"))
            return "debug";
        LogWarning("Can't find the debug scene's definition; starting with the logo");
    }
    return "logo";
}
