// The championship screen over the game's own UI definitions, English texts and data on the
// shared render device: the authored Harbour Cup listed and checked against the sample car, a
// fixture cup asking for L3 and a turbo shown in red, the class switches and pages, the race
// items, the start of a race, and the layouts that are refused.

#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/TestPaths.h"

#include "core/IdCatalog.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/ChampionshipRace.h"
#include "game/Championships.h"
#include "game/ProfileTables.h"
#include "render/MaterialCache.h"
#include "screens/champ/ChampRaceListWindow.h"
#include "screens/champ/ChampionshipListWidget.h"
#include "screens/champ/ChampionshipListWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "ui/LabelWidget.h"
#include "ui/SpinWidget.h"
#include "ui/WindowManager.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace screens_test;

namespace {

// Runs the championship screen on the shared render device with the game's data linked into the
// working directory. SetUp fills the global tables, registers the screen's widget classes and
// gives the session one selected sample car. Open then reads the championships from the data root
// and shows the window, so replaced data and medals have to be in place before it. A pick leads
// from the championship list to its races, from there to the requirement rows and the start
// button, and a started race is kept in the session for the next Show.
constexpr int kSampleCar = 101;

std::string Narrow(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

// SetUp and TearDown wrap those of GlTest: the base is set up first and torn down last, so the
// render device is there for as long as widgets and materials need it. The suite functions keep
// the same order.
class ChampionshipScreensTest : public render_test::GlTest, public ScreenScope {
protected:
    static void SetUpTestSuite()
    {
        render_test::GlTest::SetUpTestSuite();
        CreatePhysicsSdk();
        RegisterStandardMaterialClass();
    }
    static void TearDownTestSuite()
    {
        ClearMaterialClasses();
        ReleasePhysicsSdk();
        render_test::GlTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        render_test::GlTest::SetUp();
        const fs::path run = fs::path(GameRunDir()) / "Resource";
        for (const auto& entry : fs::directory_iterator(run / "Data")) {
            const fs::path target = fs::path("Resource/Data") / entry.path().filename();
            // Looks at the link itself and not at its target, so a link that points nowhere also
            // counts as present; creating a second one under that name would fail. Entries already
            // there are left alone.
            if (!fs::exists(fs::symlink_status(target))) {
                fs::create_symlink(entry.path(), target);
                // Remembers just the links made here, so TearDown leaves alone whatever was in
                // place before.
                links.push_back(target);
            }
        }
        for (const char* folder : {"Course", "Interface", "Common"}) {
            const fs::path target = fs::path("Resource") / folder;
            // A folder that the run directory does not have is skipped without failing the test.
            if (fs::exists(run / folder) && !fs::exists(fs::symlink_status(target))) {
                fs::create_directory_symlink(run / folder, target);
                links.push_back(target);
            }
        }
        // The data root needs the links made above. The id catalogue and the string table are
        // global, so both are cleared before loading, and the UI text comes after them and after
        // the widget classes it names.
        CreateDataRoot("Resource/Data");
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        ClearStringTable();
        ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
        ClassFactory::Register(map, "championshipListWindow", &CreateInstance<Widget, ChampionshipListWindow>);
        ClassFactory::Register(map, "championshipListWidget", &CreateInstance<Widget, ChampionshipListWidget>);
        ClassFactory::Register(map, "championshipListItem", &CreateInstance<Widget, ChampionshipListItemWidget>);
        ClassFactory::Register(map, "champRaceListWindow", &CreateInstance<Widget, ChampRaceListWindow>);
        ClassFactory::Register(map, "champRaceListItem", &CreateInstance<Widget, ChampRaceListItemWidget>);
        hooks.Load(uiText, "client");
        // Needs the catalogue loaded above. The tests use this index to recognise the cup in the
        // list and to address its medals.
        cup = IdCatalog::IdOf("championship", "championship.harbourCup");
        // Medals are kept in global tables and would carry over between tests. A test that wants
        // some sets them after SetUp and before Open.
        GetProfileTables().Clear();
        // The sample car: FR, naturally aspirated, 1150 kg, class L3.
        CarStat stat;
        stat.carId = kSampleCar;
        // The 2 here is the L3 of the comment above, and the drivetrain 1 is its FR.
        stat.carClass = 2;
        stat.grade = 100;
        stat.drivetrain = 1;
        stat.mass = 1150.0f;
        stat.power = 234.0f;
        SetCarStat(kSampleCar, stat);
        GameSession& session = *GetGameSession();
        session.StartOfflineRace();
        // The car gets item id 2 and is selected by that id, since the requirements are checked
        // against the selected car.
        session.Garage().AddOwnedCar(OwnedCar{kSampleCar, 2, 0, 0}, false);
        session.SelectCar(2, 1);
    }
    void TearDown() override
    {
        // Windows go first, while the championships, profile tables and catalogue that they were
        // filled from still exist.
        hooks.GetWindowManager()->Clear();
        ClearChampionships();
        GetProfileTables().Clear();
        ClearCarStats();
        IdCatalog::Clear();
        // Removing a symbolic link deletes the link and not what it points to, so the run
        // directory keeps its files.
        for (const fs::path& link : links)
            fs::remove(link);
        render_test::GlTest::TearDown();
    }
    // The data's championships replaced by a definition of harbourCup.
    void ReplaceChampionships(const char* text)
    {
        // The removed node no longer belongs to the tree, so it is deleted here; deleting null
        // does nothing. The old node has to go before the new text is parsed, or there would be
        // two of that name.
        delete GetDataRoot()->RemoveChildNamed("championship");
        ASSERT_TRUE(GetDataRoot()->ParseText(text));
    }
    ChampionshipListWindow* Open()
    {
        // The championships are read from the data root at this moment; a later change to the data
        // does not reach the window by itself. This is an EXPECT because the function returns a
        // value, and a null window is left for the caller to assert.
        EXPECT_TRUE(LoadChampionships());
        auto* window = MakeWindow<ChampionshipListWindow>("championshipListWindow", "championshipListWin");
        if (window)
            window->Show();
        return window;
    }
    static bool Act(Widget* target, const char* text)
    {
        DataNode action("__none__");
        action.ParseBuffer(text, std::strlen(text));
        // The sender is null, so this suits actions that say everything in their text, such as
        // "carClassChanged 4".
        return target->HandleAction(nullptr, action.FirstChild());
    }
    // Picks the item at page place n as a click does.
    static void Pick(ChampionshipListWindow* window, int n)
    {
        // The action goes straight to the list, not to the window. The number is the place on the
        // current page, so 0 is the first item shown.
        const std::string text = "pickChampionship " + std::to_string(n);
        Act(window->GetList(), text.c_str());
    }
    // A race item's click: its own action, bubbling up from the item.
    static void ClickRace(ChampionshipListWindow* window, int race)
    {
        ChampRaceListItemWidget* item = window->GetRaceList()->GetItem(race);
        // A failed ASSERT leaves just this helper, and the calling test carries on with its next
        // line.
        ASSERT_NE(item, nullptr);
        // The action text is passed as an argument and not as the format, so a percent sign in it
        // would stay a plain character.
        item->SendAction("%s", item->GetClickAction().c_str());
    }
    static bool Red(const LabelWidget* label)
    {
        // Exact comparison is fine here because the colour is set to these values and is not the
        // result of a calculation.
        const float* c = label->GetColor();
        return c[0] == 1.0f && c[1] == 0.0f && c[2] == 0.0f;
    }

    std::vector<fs::path> links;
    int cup = -1;
};

TEST_F(ChampionshipScreensTest, TheHarbourCupIsListedAndTheSampleCarMayStartItsFirstRace)
{
    ChampionshipListWindow* window = Open();
    ASSERT_NE(window, nullptr);
    // Opening: only the first class label, no panel, no start button.
    EXPECT_TRUE(window->GetSelectionLabel(1)->IsVisible());
    for (int n = 2; n <= 6; ++n)
        EXPECT_FALSE(window->GetSelectionLabel(n)->IsVisible()) << n;
    EXPECT_FALSE(window->FindWidget("championshipInfo")->IsVisible());
    EXPECT_FALSE(window->GetJoinButton()->IsVisible());
    // Child windows start hidden in the UI data: the two lists and their items must show.
    EXPECT_TRUE(window->GetList()->IsVisible());
    EXPECT_TRUE(window->GetRaceList()->IsVisible());
    ChampionshipListItemWidget* first = window->GetList()->GetItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsVisible());
    // There are at least four places on the page but a single cup, so the second place must exist
    // and be empty, which the index -1 stands for.
    EXPECT_GE(window->GetList()->GetPageSize(), 4);
    EXPECT_EQ(first->GetItemIndex(), cup);
    EXPECT_EQ(Narrow(first->GetTitle()->GetText()), "Harbour Cup");
    EXPECT_FALSE(first->GetClassCard()->IsVisible());
    EXPECT_EQ(window->GetList()->GetItem(1)->GetItemIndex(), -1);

    Pick(window, 0);
    EXPECT_EQ(window->GetList()->GetSelectedChampionship(), cup);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(window->FindWidget("championshipInfo")->IsVisible());
    ASSERT_EQ(window->GetRaceList()->GetItemCountShown(), 2);
    ChampRaceListItemWidget* race0 = window->GetRaceList()->GetItem(0);
    EXPECT_TRUE(race0->IsVisible());
    // The id is made of the championship's index and the race's place: for an index of 7 the first
    // race would be test_7_0.
    EXPECT_EQ(race0->GetId(), "test_" + std::to_string(cup) + "_0");
    EXPECT_EQ(Narrow(race0->GetTitle()->GetText()), "Harbour Loop");
    // With a start position of 0, rfind can match at the beginning only, so this checks a prefix
    // and leaves the lap count open.
    EXPECT_EQ(Narrow(race0->GetLaps()->GetText()).rfind("LAP ", 0), 0u);
    // The arrow points on to the next race of the series. Of two races the first has one and the
    // last has none.
    EXPECT_TRUE(race0->GetSeriesArrow()->IsVisible());
    EXPECT_FALSE(window->GetRaceList()->GetItem(1)->GetSeriesArrow()->IsVisible());
    EXPECT_FALSE(window->GetJoinButton()->IsVisible());   // no race yet

    // Measured before the click, so that both the growth by 6 and the exact return to this width
    // can be checked.
    const float width = race0->GetWidth();
    ClickRace(window, 0);
    EXPECT_EQ(window->GetRaceList()->GetSelectedRace(), 0);
    EXPECT_FLOAT_EQ(race0->GetWidth(), width + 6.0f);   // grown by zoom.x on both sides
    EXPECT_TRUE(window->IsEligible());
    EXPECT_TRUE(window->GetJoinButton()->IsVisible());
    // A row counts as a refusal only if it is both visible and red, so hidden rows may have any
    // colour.
    for (int row = 0; row < ChampionshipListWindow::kInfoRows; ++row)
        EXPECT_FALSE(window->GetInfo(row)->IsVisible() && Red(window->GetInfo(row))) << row;
    // Set: drive FR and the weight; the others greyed and hidden.
    EXPECT_EQ(Narrow(window->GetInfo(0)->GetText()), "FR");
    EXPECT_EQ(Narrow(window->GetInfo(2)->GetText()), "800 Kg - 2000 Kg");
    EXPECT_FALSE(window->GetInfo(1)->IsVisible());
    EXPECT_FLOAT_EQ(window->GetInfoLabel(1)->GetColor()[0], 0.5f);

    // Choosing another race undoes the zoom of the first. The width must match exactly, or the
    // item would drift a little with each change.
    ClickRace(window, 1);
    EXPECT_FLOAT_EQ(race0->GetWidth(), width);   // shrunk back
    EXPECT_EQ(window->GetRaceList()->GetSelectedRace(), 1);
}

TEST_F(ChampionshipScreensTest, ACupAskingForL3AndATurboShowsRedRowsAndNoStart)
{
    // The line breaks and spaces are part of the definition: the indentation places the keys under
    // harbourCup, and the last two under limited. The licence and the turbo are both needed, and
    // the sample car is naturally aspirated.
    ReplaceChampionships("championship\n    harbourCup\n        title str_champ_harbour_cup\n"
                         "        course ( harbourLoop )\n        limited\n            license L3\n"
                         "            turbo ( turbo )\n");
    // One level below what the cup asks for, so the licence row fails until 3 is granted further
    // down.
    GetGameSession()->Garage().GrantLicense(2);
    ChampionshipListWindow* window = Open();
    ASSERT_NE(window, nullptr);
    // A level-3 cup is listed under the fourth switch only.
    EXPECT_EQ(window->GetList()->GetItem(0)->GetItemIndex(), -1);
    // The switches and their labels count from 1 and the filters from 0, so switch 4 turns on
    // filter 3 and turns off filter 0.
    Act(window, "carClassChanged 4");
    EXPECT_FALSE(window->GetSelectionLabel(1)->IsVisible());
    EXPECT_TRUE(window->GetSelectionLabel(4)->IsVisible());
    EXPECT_FALSE(GetClassFilter(0));
    EXPECT_TRUE(GetClassFilter(3));
    ChampionshipListItemWidget* item = window->GetList()->GetItem(0);
    ASSERT_EQ(item->GetItemIndex(), cup);
    EXPECT_TRUE(item->GetClassCard()->IsVisible());

    Pick(window, 0);
    ClickRace(window, 0);
    EXPECT_FALSE(window->IsEligible());
    EXPECT_FALSE(window->GetJoinButton()->IsVisible());
    EXPECT_TRUE(Red(window->GetInfo(4)));   // licence
    EXPECT_EQ(Narrow(window->GetInfo(4)->GetText()), "L3");
    EXPECT_TRUE(Red(window->GetInfo(1)));   // turbo
    EXPECT_EQ(Narrow(window->GetInfo(1)->GetText()), "Turbo");
    // The start action is refused while the car may not enter.
    EXPECT_FALSE(window->JoinRace());
    EXPECT_FALSE(GetGameSession()->Progress().IsChampionshipActive());

    // Licence 3 passes the licence row.
    GetGameSession()->Garage().GrantLicense(3);
    // The granted licence does not show until the rows are worked out again. The turbo row must
    // stay red, as the car has not changed.
    window->RefreshInfo();
    EXPECT_FALSE(Red(window->GetInfo(4)));
    EXPECT_TRUE(Red(window->GetInfo(1)));
}

TEST_F(ChampionshipScreensTest, PagesStopAtTheEndsAndMedalsShowTheirCups)
{
    // Race 0 gets medal 3 and race 1 medal 2. The championship's item shows the lower, 2, while
    // each race item shows its own; the number passed to GetCup is the medal's value.
    GetProfileTables().SetChampionshipRaceMedal(cup, 0, 3);
    GetProfileTables().SetChampionshipRaceMedal(cup, 1, 2);
    ChampionshipListWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetList()->GetPageCount(), 1);
    // With a single page both directions have nowhere to go, so the page must stay 0 and not run
    // to 1 or -1.
    Act(window, "champNavDown");
    EXPECT_EQ(window->GetList()->GetPage(), 0);
    Act(window, "champNavUp");
    EXPECT_EQ(window->GetList()->GetPage(), 0);
    ChampionshipListItemWidget* item = window->GetList()->GetItem(0);
    EXPECT_TRUE(item->GetCup(2)->IsVisible());   // silver: the lowest of gold and silver
    EXPECT_FALSE(item->GetCup(3)->IsVisible());
    Pick(window, 0);
    EXPECT_TRUE(window->GetRaceList()->GetItem(0)->GetCup(3)->IsVisible());
    EXPECT_TRUE(window->GetRaceList()->GetItem(1)->GetCup(2)->IsVisible());
    // "carClassChanged 3": only label 3, only licence level 2 listed: the cup goes.
    Act(window, "carClassChanged 3");
    EXPECT_EQ(window->GetList()->GetItem(0)->GetItemIndex(), -1);
    // The item widget stays on the page when its championship leaves it, so the cup it showed has
    // to be hidden as well.
    EXPECT_FALSE(window->GetList()->GetItem(0)->GetCup(2)->IsVisible());
}

TEST_F(ChampionshipScreensTest, StartingTheRaceStoresTheAidsAndReopeningSelectsIt)
{
    ChampionshipListWindow* window = Open();
    ASSERT_NE(window, nullptr);
    Pick(window, 0);
    ClickRace(window, 1);
    // Race 1 of a series without a medal in race 0 may still be driven; it counts for nothing.
    EXPECT_TRUE(window->GetJoinButton()->IsVisible());
    auto* traction = dynamic_cast<SpinWidget*>(window->FindWidget("tractionControlSpin"));
    auto* abs = dynamic_cast<SpinWidget*>(window->FindWidget("absSpin"));
    ASSERT_NE(traction, nullptr);
    ASSERT_NE(abs, nullptr);
    // The spins are set before the start because the aids are stored when the race is joined: "2"
    // becomes 2 and "on" becomes 1.
    traction->SelectValue("2");
    abs->SelectValue("on");
    // The action carries both the championship and the race, so the session is told the whole
    // choice in one text.
    const std::string join = "joinChampRace " + std::to_string(cup) + " 1";
    Act(window, join.c_str());
    GameSession& session = *GetGameSession();
    EXPECT_TRUE(session.Progress().IsChampionshipActive());
    EXPECT_EQ(session.Progress().GetChampionshipRaceIndex(), 1);
    EXPECT_EQ(session.GetDrivingAids().tractionControl, 2);
    EXPECT_EQ(session.GetDrivingAids().abs, 1);
    EXPECT_TRUE(session.IsChampionshipReturn());

    // Back in the garage: the championship and its race are selected, the mode ends.
    window->Hide();
    // This Show sees the return flag, selects the stored championship and race again, and then
    // ends the mode and clears the flag, so it works once for each start.
    window->Show();
    EXPECT_EQ(window->GetList()->GetSelectedChampionship(), cup);
    EXPECT_EQ(window->GetRaceList()->GetSelectedRace(), 1);
    EXPECT_FALSE(session.Progress().IsChampionshipActive());
    EXPECT_FALSE(session.IsChampionshipReturn());
    EXPECT_EQ(traction->GetItemValue(traction->GetSelection()), std::string("2"));
}

TEST_F(ChampionshipScreensTest, LayoutsWithoutRoomForItemsAreRefused)
{
    struct Case {
        const char* definition;
        // The layouts fail in different ways: no rows, a margin of 60 where two columns leave 50
        // each of the width of 100, an item width of 0, and an item type that the list does not
        // know.
        const char* line;
    } cases[] = {
        {"champRaceListWindow ( id r, bounds ( x 0, y 0, width 100, height 100 ), rows 0, cols 2 )",
         "ChampRaceListWindow: rows and cols must be 1 or more; id=r rows=0 cols=2"},
        {"champRaceListWindow ( id r, bounds ( x 0, y 0, width 100, height 100 ), rows 1, cols 2, margin ( x 60 ) )",
         "ChampRaceListWindow: items would have no size; id=r"},
        {"championshipListWidget ( id c, bounds ( x 0, y 0, width 100, height 100 ), size ( x 0, y 10 ), "
         "listItem ( championshipListItem ( ) ) )",
         "ChampionshipListWidget: item size must be above 0; id=c"},
        {"championshipListWidget ( id c, bounds ( x 0, y 0, width 100, height 100 ), itemType channel )",
         "Cann't know list item type."},
    };
    for (const Case& c : cases) {
        DataNode definition("__none__");
        definition.ParseBuffer(c.definition, std::strlen(c.definition));
        DataNode* node = definition.FirstChild();
        Widget* widget = CreateWidget(node->NameString());
        ASSERT_NE(widget, nullptr) << c.definition;
        widget->Create(0, 0, 100, 100);
        widget->Eval(node);
        // A prefix is enough, as the log line may go on after the expected text. The lines differ
        // from case to case, so an earlier case cannot satisfy a later one.
        EXPECT_TRUE(log.HasPrefix(c.line)) << c.line << "\n" << log.All();
        // One of the two casts fits and the other gives null, so each widget is asked about its
        // own kind of emptiness: no items shown for the race list, a page size of 0 for the
        // championship list.
        if (auto* races = dynamic_cast<ChampRaceListWindow*>(widget)) {
            races->Rebuild(cup);
            EXPECT_EQ(races->GetItemCountShown(), 0);
        }
        if (auto* list = dynamic_cast<ChampionshipListWidget*>(widget)) {
            EXPECT_EQ(list->GetPageSize(), 0);
        }
        // The widget was made here and not handed to the window manager, so the test has to delete
        // it.
        delete widget;
    }
}

}  // namespace
