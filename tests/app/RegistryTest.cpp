/*
 * These tests check how the game's window classes and scenes are registered, first by name alone
 * and then by building, drawing and deleting them. Each test gets its own SceneManager, published
 * through SetSceneManager, and the registration calls fill its scene registry and the widget
 * factory map. A scene asked for is only pending until Render makes it current, so the tests call
 * Render before they look at the current scene or its windows. A captured log serves as a second
 * result, since refused definitions and failed look-ups show up there as lines.
 */
#include "app/Registry.h"
#include "tests/support/TestPaths.h"

#include "core/OptionCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "render/AnimationRegistry.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "world/SceneEnv.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BgLoadingScreen.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace scene_test;

namespace {

// The state here is mostly global (the physics SDK, the current scene manager, the data root), so
// whatever the constructor or a test body sets up is undone in the destructor. googletest builds a
// new fixture object for each test, so no manager is carried from one test to the next.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest()
    {
        CreatePhysicsSdk();
        // The toolkit's classes, as engine start-up registers them.
        RegisterWidgetClasses(factories.map);
        SetSceneManager(manager.get());
    }
    ~RegistryTest() override
    {
        // The global pointer is cleared first, so that it never points at a manager that is being
        // destroyed.
        SetSceneManager(nullptr);
        // Reset by hand because members are destroyed only after the destructor's body: left to
        // itself, the manager would go after the data root and the physics SDK had been released
        // below.
        manager.reset();
        // The constructor creates no data root; a test or the derived fixture does so when it
        // needs one. This call therefore also runs after tests that never made one.
        DestroyDataRoot();
        ReleasePhysicsSdk();
    }

    // Members are built in this order and destroyed in reverse, so the log captures from before
    // the manager exists until after the factory map scope has ended. The initialisers run before
    // the constructor's body, which can therefore already use the factories and the manager.
    LogCapture log;
    FactoryMapScope factories;
    std::unique_ptr<SceneManager> manager = std::make_unique<SceneManager>();
};

// The game's own data as start-up has it: the UI definitions, the English string table and the
// fonts from the run directory.
class GameDataRegistryTest : public RegistryTest {
protected:
    // The base constructor has already run, so the widget classes and the manager are in place. On
    // the way out this fixture's destructor runs first: the fonts, strings and resources are
    // released while the manager and the data root still exist.
    GameDataRegistryTest()
    {
        // The windows are checked without a render device, as when this suite runs alone: the
        // shared GL device another suite of this program opened stays for the whole run, and with
        // it the scenes would build their 3-D stages without the materials that suite released.
        savedDevice = gRenderDevice;
        gRenderDevice = nullptr;
        // Two different roots are in use: resources come from the run directory, the definitions
        // below from the source tree.
        CreateResourceManager(GameRunPath("/Resource"));
        CreateDataRoot(GameSourcePath("/Asset/Data"));
        // The catalogue as start-up loads it: the login scene shows one of its cars.
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        // Kept in a member because the ASSERT macros return from the function and cannot be used
        // in a constructor. The tests that need fonts assert this flag as their first step.
        fontsOpened = InitFonts();
        // The animation files as start-up reads them: the reward window's camera flies a path.
        if (!GetAnimationRegistry()) {
            CreateAnimationRegistry();
            ownsAnimations = true;
        }
    }
    ~GameDataRegistryTest() override
    {
        if (ownsAnimations)
            DestroyAnimationRegistry();
        IdCatalog::Clear();
        ShutdownFonts();
        ClearStringTable();
        DestroyResourceManager();
        // Put back last, so that everything above is released under the same null device it was
        // created with. The base destructor then runs with the saved device current again.
        gRenderDevice = savedDevice;
    }
    bool fontsOpened = false;
    // Set only when this fixture created the registry. One that was there already belongs to
    // someone else and is left alone by the destructor.
    bool ownsAnimations = false;
    RenderDevice* savedDevice = nullptr;
};

TEST_F(RegistryTest, EveryWindowClassAndTheSevenScenesAreRegisteredByName)
{
    RegisterGameClasses(*manager);
    const std::vector<std::string> windows = GetGameWindowClassNames();
    // Adding or removing a window class means changing both numbers. The set drops repeated names,
    // so 59 in both checks also proves that no name is listed twice.
    EXPECT_EQ(windows.size(), 59u);
    EXPECT_EQ(std::set<std::string>(windows.begin(), windows.end()).size(), 59u);
    for (const std::string& name : windows) {
        std::unique_ptr<Widget> widget(CreateWidget(name));
        EXPECT_NE(widget, nullptr) << name;
    }
    const std::vector<std::string> scenes = GetSceneNames();
    // Comparing vectors depends on the order, and this order is not alphabetical: newGarage stands
    // before license.
    EXPECT_EQ(scenes, (std::vector<std::string>{"debug", "newGarage", "license", "login", "logo", "racing", "replay"}));
    for (const std::string& name : scenes) {
        Scene* scene = ClassFactory::Create(manager->GetSceneRegistry(), name);
        ASSERT_NE(scene, nullptr) << name;
        // The debug scene's factory gives it the clear-colour flag, and only it.
        EXPECT_EQ(scene->ClearsColor(), name == "debug") << name;
        // Create hands over a reference, and a scene is given up by releasing it, not by delete as
        // the widgets above are.
        scene->Release();
    }
}

TEST_F(RegistryTest, ANameRegisteredTwiceKeepsItsFirstClass)
{
    // Must come before RegisterGameClasses, which registers the same name again. Were the later
    // registration to win, the cast below would give null.
    RegisterClass<LabelWidget>(factories.map, "versionWindow");
    RegisterGameClasses(*manager);
    std::unique_ptr<Widget> widget(CreateWidget("versionWindow"));
    EXPECT_NE(dynamic_cast<LabelWidget*>(widget.get()), nullptr);
}

TEST_F(RegistryTest, TheVersionWindowShowsTheBuildVersion)
{
    RegisterGameClasses(*manager);
    // The label is given no text, so the text checked below can only have come from the window's
    // own class during Eval.
    auto definition = Parse("versionWindow\n    id versionWin\n    label\n        id version\n");
    std::unique_ptr<Widget> window(CreateWidget("versionWindow"));
    window->Eval(definition->FirstChild());
    LabelWidget* version = nullptr;
    window->RequireChild("version", version);
    EXPECT_EQ(version->GetText(), u"Ver. 1.0.005");

    auto bare = Parse("versionWindow\n    id versionWin\n");
    std::unique_ptr<Widget> empty(CreateWidget("versionWindow"));
    try {
        // The window looks for its label while it evaluates the definition, so the error is thrown
        // from here and FAIL is reached only when nothing was thrown.
        empty->Eval(bare->FirstChild());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.Message(), "Could not find widget 'version'");
    }
}

TEST_F(RegistryTest, StartUpIndexesUiClientAndTheFirstFrameShowsTheLogoWithoutLoadingScreen)
{
    // This fixture loads no string table and no fonts: the definitions alone must be enough to
    // index the scenes and show the logo.
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    EXPECT_TRUE(RegisterWidgetsAndScenes());
    DataNode* logo = manager->GetById("scene", "logo");
    ASSERT_NE(logo, nullptr);
    for (const std::string& name : GetSceneNames())
        EXPECT_NE(manager->GetById("scene", name.c_str()), nullptr) << name;
    EXPECT_EQ(manager->GetPendingScene(), "logo");
    // The switch happens here: before this call logo is only the pending scene, after it the
    // current one.
    manager->Render();
    ASSERT_NE(manager->GetCurrentScene(), nullptr);
    EXPECT_EQ(manager->GetCurrentScene()->GetId(), "logo");
    EXPECT_FALSE(manager->GetLoadingScreen()->IsLoading());
    // The logo's version window, from the game's own UI data.
    WindowWidget* versionWindow = manager->GetWindowManager()->FindWindow("versionWin");
    ASSERT_NE(versionWindow, nullptr);
    LabelWidget* version = nullptr;
    versionWindow->RequireChild("version", version);
    EXPECT_EQ(version->GetText(), u"Ver. 1.0.005");
    EXPECT_FALSE(log.Has("Duplicate id logo"));
}

TEST_F(GameDataRegistryTest, EverySceneOfTheGameDataLoadsWithItsWindows)
{
    ASSERT_TRUE(fontsOpened);
    RegisterWidgetsAndScenes();
    for (const std::string& name : GetSceneNames()) {
        // The same manager goes through all the scenes, so from the second one on each Render also
        // replaces the scene before it.
        manager->ShowScene(name, true);
        manager->Render();
        ASSERT_NE(manager->GetCurrentScene(), nullptr);
        EXPECT_EQ(manager->GetCurrentScene()->GetId(), name);
        EXPECT_GE(manager->GetWindowManager()->GetWindowCount(), 1) << name;
    }
    // No line about a window, but the window manager's own reports of windows opening and closing.
    for (const std::string& line : log.Lines()) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (line.rfind("WindowManager: window ", 0) != 0) {
            // Matches the lower-case word anywhere in the line, so a toolkit error ending in ";
            // window=host" would be caught by its "window=".
            EXPECT_EQ(line.find("window"), std::string::npos) << line;
        }
    }
    // No toolkit error while any scene's windows were made.
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The rows the race's standings and results windows require, 20 units apart.
std::string RaceWindowRows(const std::string& window)
{
    // Builds the children as definition text, indented by four spaces so that they nest under the
    // window line the caller writes first. The ids must match what the window classes look up.
    std::string rows;
    auto add = [&rows](const char* kind, const std::string& id, int row) {
        // The number boxes carry the team colours.
        const bool box = id.rfind("rankNo", 0) == 0;
        // Four rows fit the 100 units of the host window: rows 0 to 3 give y 80, 60, 40 and 20,
        // and row 4 starts again at 80. Widgets therefore overlap, which is harmless here because
        // only their presence is required.
        rows += std::string("    ") + kind + " ( id " + id + ", bounds ( x 0, y " + std::to_string(80 - 20 * (row % 4)) +
                ", width 20, height 18 )" + (box ? ", background ( color \"#2060C0FF\" )" : "") + " )\n";
    };
    if (window == "rankWindow") {
        // The standings number their rows from 1 to 12, while the results rows further down count
        // from 0 to 11.
        for (int n = 1; n <= 12; ++n) {
            add("label", "rankNo" + std::to_string(n), n - 1);
            add("label", "rankName" + std::to_string(n), n - 1);
            add("label", "rankState" + std::to_string(n), n - 1);
            add("button", "rankKick" + std::to_string(n), n - 1);
        }
        // Gives ids such as rankObserverIcon1 and rankObserverKick2, with only the Kick ones as
        // buttons.
        for (int n = 1; n <= 2; ++n)
            for (const char* kind : {"Icon", "Name", "State", "Kick"})
                add(std::string(kind) == "Kick" ? "button" : "label", std::string("rankObserver") + kind + std::to_string(n), 0);
        return rows;
    }
    for (int r = 0; r < 12; ++r)
        for (const char* kind : {"player", "rank", "carIcon", "name", "totalLap"})
            add("label", kind + std::to_string(r), r);
    return rows + "    edit ( id saveFileName )\n    button ( id saveReplay )\n    button ( id continueBtn )\n";
}

// The children a window class requires, as the least definition that holds them; none for most.
std::string RequiredChildren(const std::string& name)
{
    // The strings are appended straight after the window's own properties, so each line needs the
    // four-space indent and the closing newline.
    if (name == "previewWindow")
        return "    preview ( id preview )\n    check ( id rotateChk )\n";
    if (name == "replayOptionWindow")
        return "    cells\n        circle ( class label )\n        check ( class check )\n"
               "        column1 ( class label )\n        column2 ( class label )\n";
    if (name == "rewardList")
        return "    template ( bounds ( x 0, y 0, width 100, height 20 ), textFormat ( font default ) )\n";
    if (name == "agencyListWindow") {
        std::string text;
        for (const char* id : {"typeBgLabel", "typeImgLabel", "typeTxtLabel", "noContentLabel", "contentSymbolLabel",
                               "ownedSymbolLabel"})
            text += std::string("    label ( id ") + id + ", bounds ( x 0, y 60, width 100, height 20 ) )\n";
        return text + "    button ( id contentButton, bounds ( x 0, y 40, width 100, height 20 ) )\n";
    }
    if (name != "newGarageWindow")
        return {};
    std::string text = "    myCarListWindow ( id myCarListWin )\n";
    for (const char* id : {"garageDescWin", "confirmBuyWin", "newPartSelectionWin", "garageCategoryWin", "staffInfoWin",
                           "detailPartWin", "warnClassChangeWin"})
        text += std::string("    window ( id ") + id + " )\n";
    for (const char* id : {"carEdt", "carClassCard"})
        text += std::string("    card ( id ") + id + " )\n";
    for (const char* id : {"carSpeedGauge", "carAccelGauge", "carFrictionGauge"})
        text += std::string("    gauge2 ( id ") + id + " )\n";
    // Plain labels do for all of these, even for ids ending in Btn or Win: the test below expects
    // this window to load from them.
    for (const char* id : {"shutterWin", "garageSlotLabel", "iconLabel", "titleLabel", "carMassLabel", "carPowerLabel",
                           "hpLabel", "kgLabel", "descLabel", "confirmMsgLabel", "moneyImageLabel", "cashImageLabel",
                           "confirmMoneyLabel", "confirmOkayBtn", "manageCarBtn", "confirmSellCarBtn",
                           "confirmBuySlotsBtn", "usePartBtn", "useStaffBtn", "returnCarBtn", "confirmFireStaffBtn",
                           "confirmRepairCar", "renewStaffBtn", "carTitleWin", "staffTitleWin", "staffIconLabel",
                           "staffNameLabel", "staffStatLabel", "staffExpirationLabel", "detailDesc",
                           "warnClassChangeLabel"})
        text += std::string("    label ( id ") + id + " )\n";
    return text;
}

TEST_F(GameDataRegistryTest, EachWindowClassIsMadeFromAMinimalDefinitionDrawnOpenedClosedAndDeleted)
{
    // The classes in these two sets must refuse the minimal definition. Each name may stand in one
    // set only and must be a registered class, because the sizes of both sets are added up below
    // as the expected number of errors.
    const std::set<std::string> kNeedOwnChildren = {
        "optionWindow",       "customMusicWindow",  "rewardWindow",         "newCarShopWindow",
        "newPartShopWindow",  "newCarListWindow",   "newPartListWindow",    "newPaintListWindow",
        "newWheelListWindow", "newDecalListWindow", "newMyPartListWindow",  "newMyPaintListWindow",
        "numberDecal",        "communityWindow",    "driverWindow",         "newAgencyShopWindow",
        "userProfileWindow",  "newChannelWindow",   "newChannelListWindow", "debugWin"};
    const std::set<std::string> kGarageWindows = {"carChangeWindow", "carInfoWindow", "newLicenseWindow",
                                                  "guideNoticeWindow", "followWindow",
                                                  "consumptionItemWindow", "newPartSelectionWindow",
                                                  "championshipListWindow", "championshipListItem",
                                                  "champRaceListItem"};
    RegisterGameClasses(*manager);
    ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Count);
    auto noDefinitions = Parse("");
    // An empty index, so every window in this test comes from the text written for it below.
    manager->BuildIdRegistry(noDefinitions.get());
    WindowManager* windows = manager->GetWindowManager();
    for (const std::string& name : GetGameWindowClassNames()) {
        SCOPED_TRACE(name);
        // Made only to find out whether the class is a window, which decides the shape of the
        // definition. It is destroyed before the widget under test is built.
        std::unique_ptr<Widget> probe(CreateWidget(name));
        ASSERT_NE(probe, nullptr);
        const bool isWindow = dynamic_cast<WindowWidget*>(probe.get()) != nullptr;
        probe.reset();
        // A widget class is shown inside a plain window; the version window needs its label.
        std::string text;
        if (!isWindow)
            text = "window\n    id host\n    bounds ( x 0, y 0, width 200, height 100 )\n    " + name +
                   " ( id made, bounds ( x 10, y 10, width 50, height 20 )" +
                   (name == "reward" ? ", textFormat ( font default )" : "") + " )\n";
        else if (name == "versionWindow")
            text = name + "\n    id host\n    label ( id version )\n";
        else if (name == "questWindow")
            text = name + "\n    id host\n    bounds ( x 0, y 0, width 200, height 100 )\n"
                          "    list ( id questCatalogList )\n    label ( id questTitleLabel )\n"
                          "    window ( id objectiveWin, list ( id objectiveDescList ) )\n"
                          "    window ( id rewardWin, list ( id rewardDescList ), label ( id rewardMoneyLabel ),\n"
                          "             label ( id rewardOptionDescLabel ),\n"
                          "             reward ( id reward1, textFormat ( font default ) ),\n"
                          "             reward ( id reward2, textFormat ( font default ) ),\n"
                          "             reward ( id reward3, textFormat ( font default ) ), button ( id rewardBtn ) )\n";
        else if (name == "rankWindow" || name == "resultsWindow")
            text = name + "\n    id host\n    bounds ( x 0, y 0, width 200, height 100 )\n" + RaceWindowRows(name);
        else
            text = name + "\n    id host\n    bounds ( x 0, y 0, width 200, height 100 )\n" + RequiredChildren(name);
        auto definition = Parse(text.c_str());
        // For a widget class the first child is the plain "window" round it, and loading that
        // window creates the class itself as its child "made". For a window class the first child
        // is the class.
        Widget* made = CreateWidget(definition->FirstChild()->Name());
        auto* window = dynamic_cast<WindowWidget*>(made);
        ASSERT_NE(window, nullptr);
        // Screens whose class finds its own named children refuse a definition without them,
        // with one line; the game's own definitions of them load with the scenes above.
        if (kNeedOwnChildren.count(name) || kGarageWindows.count(name)) {
            EXPECT_FALSE(windows->LoadTopLevelWindow(definition->FirstChild(), window));
            // A refused window stays with the caller, so it is deleted here. One that loaded
            // belongs to the window manager, whose Clear deletes it at the end of the loop.
            delete window;
            EXPECT_EQ(windows->FindWindow("host"), nullptr);
            continue;
        }
        ASSERT_TRUE(windows->LoadTopLevelWindow(definition->FirstChild(), window));
        if (!isWindow) {
            ASSERT_NE(window->FindWidget("made"), nullptr);
        }
        windows->OpenWindow(window);
        windows->Draw();
        EXPECT_TRUE(windows->IsWindowOpen(window));
        EXPECT_TRUE(window->IsVisible());
        // The point lies inside the host and inside the child "made", which covers x 10 to 60 and
        // y 10 to 30, so the press and the release reach the widget under test.
        windows->OnMouse(ui_test::Mouse(InputEvent::kButtonDown, 20, 20));
        windows->OnMouse(ui_test::Mouse(InputEvent::kButtonUp, 20, 20));
        windows->CloseWindow(window);
        // Closing takes effect with the next draw, so the state is checked only after it.
        windows->Draw();
        EXPECT_FALSE(windows->IsWindowOpen(window));
        EXPECT_FALSE(window->IsVisible());
        windows->Clear();  // deletes it
        // All the definitions use the id "host", so nothing of this round may be found when the
        // next one starts.
        EXPECT_EQ(windows->FindWindow("host"), nullptr);
    }
    const std::vector<std::string> errors = log.Errors();
    // One line for each refused class, 20 + 10 = 30 with the present sets. A class that logged a
    // second line, or an accepted class that logged any error, would break the count.
    EXPECT_EQ(errors.size(), kNeedOwnChildren.size() + kGarageWindows.size()) << log.All();
    for (const std::string& line : errors)
        EXPECT_TRUE(line.rfind("Could not find widget '", 0) == 0 && line.find("; window=host") != std::string::npos) << line;
}

TEST_F(GameDataRegistryTest, LogoThenDebugThenLogoAgain)
{
    ASSERT_TRUE(fontsOpened);
    ui_test::GlRecorder recorder(ui_test::GlRecorder::Mode::Count);
    RegisterWidgetsAndScenes();
    // Carried on across the three scenes, so time never runs backwards: nine updates of 16 ms end
    // at 144.
    std::uint32_t now = 0;
    for (const char* name : {"logo", "debug", "logo"}) {
        SCOPED_TRACE(name);
        manager->ShowScene(name, true);
        manager->Render();
        ASSERT_NE(manager->GetCurrentScene(), nullptr);
        EXPECT_EQ(manager->GetCurrentScene()->GetId(), name);
        for (int frame = 0; frame < 3; ++frame) {
            manager->Update(now += 16);
            manager->GetWindowManager()->Draw();
        }
        EXPECT_FALSE(manager->GetWindowManager()->GetModelessWindows().empty());
    }
    // The second logo scene must have built its window anew, and no toolWin may be left over from
    // the scene before it.
    EXPECT_NE(manager->GetWindowManager()->FindWindow("versionWin"), nullptr);
    EXPECT_EQ(manager->GetWindowManager()->FindWindow("toolWin"), nullptr);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(RegistryTest, TheStartSceneSettingOpensTheDebugSceneOnlyWhenItSaysDebug)
{
    CreateDataRoot(GameSourcePath("/Asset/Data"));
    struct Case {
        const char* setting;
        const char* first;
    };
    // Only the exact text "debug" counts: "DEBUG" falls back to the logo, and so does "racing",
    // although it is the name of a registered scene.
    for (const Case& c : {Case{"debug", "debug"}, Case{"login", "logo"}, Case{"", "logo"},
                          Case{"DEBUG", "logo"}, Case{"racing", "logo"}}) {
        SCOPED_TRACE(c.setting);
        SetOption(kOptionStartScene, c.setting);
        // Registration runs five times on one manager here and has to succeed each time. Nothing
        // is rendered in between, so each run simply replaces the pending scene.
        EXPECT_TRUE(RegisterWidgetsAndScenes());
        EXPECT_EQ(manager->GetPendingScene(), c.first);
    }
    // Options are global and outlive the fixture, so the setting is put back for the tests that
    // follow. The loop uses only EXPECT checks, so this line is reached even after a failure.
    ResetOption(kOptionStartScene.index);
}

TEST_F(RegistryTest, WithoutUiDefinitionsEveryLookUpIsEmpty)
{
    CreateDataRoot(TestSourcePath("/data/empty"));
    // Without the first scene nothing would ever be drawn: start-up is told to end.
    EXPECT_FALSE(RegisterWidgetsAndScenes());
    EXPECT_TRUE(log.Has("Can't find UI definitions; path=ui.client"));
    EXPECT_TRUE(log.Has("Can't find the first scene's definition; id=logo file=Data/ui.g"));
    EXPECT_EQ(manager->GetById("scene", "logo"), nullptr);
    EXPECT_EQ(manager->GetPendingScene(), "");
    // Rendering with no scene pending or current must be harmless and leave the current scene
    // null.
    manager->Render();
    EXPECT_EQ(manager->GetCurrentScene(), nullptr);
}

}  // namespace
