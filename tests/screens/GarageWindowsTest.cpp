// The garage's car change, car information and licence windows over the game's own UI
// definitions, English texts and data (the run directory's cars, missions and courses), on the
// shared render device: the car grid's class and room filters, the figures table, the
// kilometres left, the mission rules and the licence window's list, buttons and requirements.

#include "tests/screens/ScreensTestSupport.h"
#include "tests/support/TestPaths.h"

#include "core/IdCatalog.h"
#include "core/Text.h"
#include "game/CarStats.h"
#include "game/DrivingControls.h"
#include "net/ProtocolRecords.h"
#include "game/session/SessionHelpers.h"
#include "screens/CarWidget.h"
#include "screens/GarageHost.h"
#include "screens/MyCarListWindow.h"
#include "screens/garage/CarChangeWindow.h"
#include "screens/garage/CarInfoWindow.h"
#include "screens/garage/CarFiguresTable.h"
#include "screens/garage/FollowWindow.h"
#include "screens/garage/GarageWindowText.h"
#include "screens/garage/GuideNoticeWindow.h"
#include "screens/garage/LicenseMissions.h"
#include "screens/garage/NewLicenseWindow.h"
#include "render/MaterialCache.h"
#include "tests/render/RenderTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/WindowManager.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// Each test puts cars, licences, progress or options into the game session, builds one window
// through the class factory and opens it. It then plays the player by sending action texts or
// button clicks to HandleAction and reads the answer back from child widgets found by id, from the
// session, from the host's records and from the scene hooks. GarageWindowsTest carries the shared
// setup, and the licence, guide and follow fixtures extend it with their own window. Data links,
// id catalogue, string table and widget classes must be in place before a window is made. Session
// state must be set before the Open or Show call that reads it.
constexpr int kSampleCar = 101;
// A second model, so that a test can tell the car's model id from its item id and from the sample
// car.
constexpr int kTurboCar = 102;

// The garage scene as the windows see it: what it was asked to show.
class RecordingHost : public GarageHost {
public:
    // Left empty because no test here checks for it; the overrides below record their calls so
    // that tests can count and compare them.
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    // Text and flag are pushed together, so the same index in both vectors belongs to one call. A
    // null text is stored as an empty string and still counts as a message.
    void ShowMessage(const char16_t* text, int flag) override
    {
        messages.push_back(Utf16ToUtf8(text ? text : u""));
        flags.push_back(flag);
    }
    void ShowWaitResponse(int ms) override { waits.push_back(ms); }
    void HideWaitResponse() override { ++waitEnds; }
    // Keeps the question and the action behind its OK button at matching indices; the other two
    // arguments are dropped.
    void OpenConfirmWindow(const char16_t* text, const char* okAction, const char*, const Price*) override
    {
        confirms.push_back(Utf16ToUtf8(text ? text : u""));
        okActions.push_back(okAction ? okAction : "");
    }
    void UpdateMoneyDisplay() override { ++moneyUpdates; }
    void UpdateCurrentCarLabel() override { ++carLabelUpdates; }
    void UnloadGarageCar() override { ++unloads; }

    std::vector<std::string> messages;
    std::vector<int> flags;
    std::vector<int> waits;
    int waitEnds = 0;
    std::vector<std::string> confirms;
    std::vector<std::string> okActions;
    int moneyUpdates = 0;
    int carLabelUpdates = 0;
    int unloads = 0;
};

// Turns UTF-16 into a std::string so that EXPECT_EQ compares contents instead of pointers and
// prints readable text on failure. Null becomes an empty string, so a missing text can be compared
// with "".
std::string Narrow(const char16_t* text)
{
    return Utf16ToUtf8(text ? text : u"");
}

std::string Narrow(const std::u16string& text)
{
    return Utf16ToUtf8(text);
}

// Expected texts are looked up in the loaded string table instead of being copied into the tests,
// so rewording an entry leaves the tests valid. It needs the table that SetUp loads.
std::string Key(const char* key)
{
    return Narrow(LookupString(key));
}

// Googletest builds a new fixture object for each test, so the host's records and the list of
// links start empty every time. The map, hooks, log and MakeWindow used below are inherited.
class GarageWindowsTest : public render_test::GlTest, public ScreenScope {
protected:
    // This static function hides the one in GlTest, so it has to call the base itself. It runs
    // once for each fixture class, derived ones included, and sets up the render base before the
    // physics SDK and the material class.
    static void SetUpTestSuite()
    {
        render_test::GlTest::SetUpTestSuite();
        CreatePhysicsSdk();
        RegisterStandardMaterialClass();
    }
    // Undoes the suite setup in reverse order: material classes first, then physics, and the
    // render base last.
    static void TearDownTestSuite()
    {
        ClearMaterialClasses();
        ReleasePhysicsSdk();
        render_test::GlTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        render_test::GlTest::SetUp();
        // The run directory's data and car files beside the fonts and texts of the scope.
        const fs::path run = fs::path(GameRunDir()) / "Resource";
        // Data is linked entry by entry, not as one folder, because Resource/Data may already hold
        // entries of its own. Those are kept, and only the missing names are added.
        for (const auto& entry : fs::directory_iterator(run / "Data")) {
            const fs::path target = fs::path("Resource/Data") / entry.path().filename();
            // symlink_status looks at the link itself, so a link whose target is gone still counts
            // as present. With a check that follows links, create_symlink would be tried on a
            // taken name and throw.
            if (!fs::exists(fs::symlink_status(target))) {
                fs::create_symlink(entry.path(), target);
                // Only links made here are remembered, so TearDown does not remove entries that
                // were there before.
                links.push_back(target);
            }
        }
        // These folders are linked whole. One that the run directory lacks is skipped, and one
        // that already exists under Resource is left as it is.
        for (const char* folder : {"Car", "Course", "Interface", "Common", "Sky", "Stage", "Replay"}) {
            const fs::path target = fs::path("Resource") / folder;
            if (fs::exists(run / folder) && !fs::exists(fs::symlink_status(target))) {
                fs::create_directory_symlink(run / folder, target);
                links.push_back(target);
            }
        }
        // The links come before this point because the id catalogue and the string table below are
        // read from Data, where their files may exist only as links.
        CreateDataRoot("Resource/Data");
        // The catalogue and the string table outlive a single test, so both are emptied before
        // loading. Otherwise entries added by an earlier test, such as the bad mission format,
        // would still be there.
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        ClearStringTable();
        ASSERT_TRUE(LoadStringTable("Data/string/english.g"));
        // Registration must come before MakeWindow. The car and list classes are needed as well as
        // the windows themselves, because tests cast child widgets such as displayCar to their
        // concrete type.
        ClassFactory::Register(map, "car", &CreateInstance<Widget, CarWidget>);
        ClassFactory::Register(map, "myCarListWindow", &CreateInstance<Widget, MyCarListWindow>);
        ClassFactory::Register(map, "carChangeWindow", &CreateInstance<Widget, CarChangeWindow>);
        ClassFactory::Register(map, "carInfoWindow", &CreateInstance<Widget, CarInfoWindow>);
        ClassFactory::Register(map, "newLicenseWindow", &CreateInstance<Widget, NewLicenseWindow>);
        // The windows' definitions name the class cards and check images by id.
        hooks.Load(uiText, "client");
    }
    void TearDown() override
    {
        // Windows go first, while the statistics and ids they were filled from still exist.
        hooks.GetWindowManager()->Clear();
        ClearOwnedCarStats();
        ClearCarStats();
        IdCatalog::Clear();
        // fs::remove on a symbolic link deletes the link and not its target, so the run directory
        // keeps its files.
        for (const fs::path& link : links)
            fs::remove(link);
        render_test::GlTest::TearDown();
    }

    // An owned car of a class and grade in the session and the owned-car statistics.
    void AddCar(std::uint32_t itemId, int carId, int carClass, int grade = 100, std::uint32_t wear = 0)
    {
        OwnedCar car;
        car.itemId = itemId;
        car.carId = static_cast<std::uint32_t>(carId);
        // The wear travels in the flag field; the kilometres shown use its low 16 bits, as the
        // lifespan test below checks.
        car.flag = wear;
        GetGameSession()->Garage().AddOwnedCar(car, false);
        // Class and grade are set by hand and reach the windows through the owned-car statistics,
        // since the OwnedCar record above is given neither. A test can therefore put the same
        // model into any class or grade.
        CarSpec spec;
        spec.itemId = itemId;
        spec.carId = carId;
        spec.carClass = carClass;
        spec.grade = grade;
        ComputeOwnedCarStat(spec);
    }
    // Sets all six marks to one value, so a test does not depend on what the options held before.
    // Tests call it before Open, so that the first filling of the grid already follows the marks.
    void SetClassFilters(bool on)
    {
        for (BoolOption option : {kOptionClassFilter1, kOptionClassFilter2, kOptionClassFilter3, kOptionClassFilter4,
                                  kOptionClassFilter5, kOptionClassFilter6})
            SetOption(option, on);
    }
    // The host is attached before the window is handed out, so messages from the first Open are
    // recorded. Returns null when the window could not be made, which callers assert on.
    CarChangeWindow* MakeCarChange()
    {
        auto* window = MakeWindow<CarChangeWindow>("carChangeWindow", "carChangeWin");
        if (window)
            window->SetHost(&host);
        return window;
    }
    // Reads the item ids out of the buttons' own actions: for "selectCar 2 101" the command is the
    // first child and its first argument gives item 2. Being a set, the result ignores grid order.
    static std::set<std::uint32_t> Listed(const CarChangeWindow& window)
    {
        std::set<std::uint32_t> items;
        for (ButtonWidget* button : window.GetCarList()->GetButtons()) {
            // Stays 0 when a button has no readable action, so such a button appears as item 0 and
            // fails the comparison instead of going unnoticed.
            unsigned item = 0;
            int car = 0;
            const DataNode* action = button->GetAction() ? button->GetAction()->FirstChild() : nullptr;
            if (action && action->FirstChild())
                std::sscanf(action->FirstChild()->Name(), "%u", &item);
            (void)car;
            items.insert(item);
        }
        return items;
    }
    // Sends a command as if it came from a button: the text is parsed into a tree and its first
    // node is passed with no sender. The result tells whether the window took the action. The tree
    // lives only for the duration of the call.
    bool Act(Widget* window, const char* text)
    {
        DataNode action("__none__");
        action.ParseBuffer(text, std::strlen(text));
        return window->HandleAction(nullptr, action.FirstChild());
    }
    // Open as modal: a window opened this frame waits in the manager's pending list until the
    // next draw.
    bool ModalOpen(WindowWidget* window)
    {
        WindowManager* windows = hooks.GetWindowManager();
        return windows->IsModalOpen(window) || windows->IsPending(window);
    }
    // The rows of a wrapped list as one text.
    static std::string Joined(const ListWidget* list)
    {
        // Rows are joined with one space, which restores a text that was wrapped at its spaces, so
        // it can be compared with the single entry in the string table.
        std::string text;
        for (int row = 0; row < list->GetRowCount(); ++row)
            text += (row ? " " : "") + Narrow(list->GetCellText(row, 0));
        return text;
    }
    // Gives null when the widget found is not a T, so a child built as the wrong class does not
    // pass as the right one.
    template <class T>
    T* Child(Widget* window, const char* id)
    {
        return dynamic_cast<T*>(window->FindWidget(id));
    }

    RecordingHost host;
    std::vector<fs::path> links;
};

// --- Car change --------------------------------------------------------------------------------

TEST_F(GarageWindowsTest, NoMarkListsNoCarAndEachTickedMarkAddsItsClass)
{
    // Mark n stands for class n - 1: class 0 belongs to mark 1 and class 2 to mark 3. Class 6 has
    // no mark of its own and falls under mark 6.
    AddCar(1, kSampleCar, 0);
    AddCar(2, kSampleCar, 2);
    AddCar(3, kTurboCar, 6);   // below every class: counts under "F"
    SetClassFilters(false);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    // The first argument says whether the window is opened in a room, which adds the grade limit.
    // The second, when not 0, means that the player must choose a car and cannot cancel.
    window->Open(false, 0);
    EXPECT_TRUE(window->GetCarList()->GetButtons().empty());
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(window->IsClassMarkShown(n)) << n;
    // Nothing chosen: the title says so and the figures go.
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carTitleLabel")->GetText()), Key("str_nocar"));
    EXPECT_FALSE(Child<Widget>(window, "specWin")->IsVisible());
    EXPECT_FALSE(Child<Widget>(window, "carSpecBtn")->IsVisible());
    EXPECT_EQ(Child<CarWidget>(window, "displayCar")->GetCar(), nullptr);

    // The action toggles a mark and refills the grid at once. Mark 3 brings in item 2, mark 6 adds
    // item 3, and mark 3 sent again takes item 2 away while item 3 stays.
    EXPECT_TRUE(Act(window, "carClassChanged 3"));
    EXPECT_EQ(Listed(*window), (std::set<std::uint32_t>{2}));
    EXPECT_TRUE(Act(window, "carClassChanged 6"));
    EXPECT_EQ(Listed(*window), (std::set<std::uint32_t>{2, 3}));
    EXPECT_TRUE(Act(window, "carClassChanged 3"));
    EXPECT_EQ(Listed(*window), (std::set<std::uint32_t>{3}));
}

// A bad argument still counts as handled, so the call returns true, but it leaves one log line and
// changes no mark.
TEST_F(GarageWindowsTest, AClassMarkOutsideOneToSixIsRefusedWithOneLine)
{
    AddCar(1, kSampleCar, 0);
    SetClassFilters(true);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    window->Open(false, 0);
    // The cases cover one below the range, one above it, no number at all, a valid number with
    // trailing text, and no argument. "2x" must not be read as mark 2.
    const struct {
        const char* action;
        const char* argument;
    } cases[] = {{"carClassChanged 0", "0"}, {"carClassChanged 7", "7"}, {"carClassChanged x", "x"},
                 {"carClassChanged 2x", "2x"}, {"carClassChanged", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Cleared in each round, so the count of 1 belongs to this case alone.
        log.Clear();
        EXPECT_TRUE(Act(window, c.action));
        EXPECT_EQ(log.Count(std::string("CarChangeWindow: no such class mark; carClassChanged=") + c.argument), 1)
            << log.All();
        for (int n = 1; n <= 6; ++n)
            EXPECT_TRUE(window->IsClassMarkShown(n));
    }
}

// With the range 100 to 200, grade 90 is too low, 250 too high and only 150, item 2, remains.
TEST_F(GarageWindowsTest, InARoomOnlyCarsWithinItsGradeRangeAreListed)
{
    AddCar(1, kSampleCar, 0, 90);
    AddCar(2, kSampleCar, 0, 150);
    AddCar(3, kSampleCar, 0, 250);
    SetClassFilters(true);
    ChannelSettings settings;
    settings.gradeMin = 100;
    settings.gradeMax = 200;
    // The grade range is read from the session's room, so the room has to exist before the window
    // opens.
    GetGameSession()->Room().Create(settings, RoomSlot());
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    window->Open(true, 0);
    EXPECT_EQ(Listed(*window), (std::set<std::uint32_t>{2}));
    // The room is still in the session here. It is the false argument that turns the grade limit
    // off, and all three cars return.
    window->Open(false, 0);
    EXPECT_EQ(Listed(*window), (std::set<std::uint32_t>{1, 2, 3}));
}

// No car is added, so nothing can be selected, and the same window is opened in both modes to
// compare them.
TEST_F(GarageWindowsTest, ChangingWithoutACarIsRefusedOnlyWhenTheWindowMustChoose)
{
    SetClassFilters(true);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    window->Open(false, 1);
    EXPECT_FALSE(Child<Widget>(window, "cancelBtn")->IsEnabled());
    EXPECT_TRUE(Act(window, "changeCar"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], Key("str_must_select_car"));
    EXPECT_TRUE(ModalOpen(window)) << "the window stays open";
    // The label update marks a change that went through, so zero here shows that the refusal came
    // before any change.
    EXPECT_EQ(host.carLabelUpdates, 0);

    window->Open(false, 0);
    EXPECT_TRUE(Child<Widget>(window, "cancelBtn")->IsEnabled());
    EXPECT_TRUE(Act(window, "changeCar"));
    // Still the one message from the first part: when choosing is optional, changing without a car
    // goes through silently and updates the label.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.carLabelUpdates, 1);
}

// The menu keys no anchor took (an empty list has none). Escape is the cancel button: the window
// that may be cancelled sends the button's action on to the scene, which closes it; the one the
// player must choose in sends nothing and stays. Confirm there asks for a car; other commands are
// left to the scene.
TEST_F(GarageWindowsTest, EscapeIsTheCancelButtonAndAWindowThatMustChooseKeepsOpen)
{
    SetClassFilters(true);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    // Counts over the whole test, so a total that stays at 1 after the second Escape proves that
    // no further close was sent.
    const auto sentClose = [&] {
        return std::count(hooks.actions.begin(), hooks.actions.end(), std::string("closeCarChangeWin"));
    };
    window->Open(false, 0);
    // An empty grid has no anchor that could take the menu key, so the command reaches the window
    // itself.
    ASSERT_TRUE(Listed(*window).empty());
    EXPECT_TRUE(window->OnMenuCommand(kUiMainMenu));
    EXPECT_EQ(sentClose(), 1);

    window->Open(false, 1);
    EXPECT_TRUE(window->OnMenuCommand(kUiMainMenu));
    EXPECT_EQ(sentClose(), 1) << "Escape cancelled a window that must choose";
    EXPECT_TRUE(ModalOpen(window));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(window->OnMenuCommand(kUiSelConfirm));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], Key("str_must_select_car"));
    EXPECT_TRUE(ModalOpen(window));
    // False hands the command back to the scene; the commands above returned true because the
    // window dealt with them, even where it refused to close.
    EXPECT_FALSE(window->OnMenuCommand(kUiProfile));
    EXPECT_EQ(host.carLabelUpdates, 0);
}

TEST_F(GarageWindowsTest, ChangingCarSelectsItAndKeepsTheMarks)
{
    AddCar(1, kSampleCar, 0);
    AddCar(2, kSampleCar, 1);
    SetClassFilters(true);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    window->Open(false, 0);
    ASSERT_EQ(window->GetCarList()->GetButtons().size(), 2u);
    // The grid's second button pressed, as the player does.
    ButtonWidget* second = window->GetCarList()->GetButtons()[1];
    // The grid marks the button as chosen but returns false, so that the action travels on to its
    // parent window. The next line plays that second step by hand.
    EXPECT_FALSE(window->GetCarList()->HandleAction(second, second->GetAction()->FirstChild()));
    EXPECT_TRUE(Act(window, "selectCar 2 101"));
    // No car here is of class 4, so unticking mark 5 leaves both cars listed, but the grid is
    // refilled. The button pointer taken before it must be fetched again.
    EXPECT_TRUE(Act(window, "carClassChanged 5"));
    // Refilling keeps the session's car chosen: choose the second again.
    second = window->GetCarList()->GetButtons()[1];
    window->GetCarList()->HandleAction(second, second->GetAction()->FirstChild());
    EXPECT_TRUE(Act(window, "changeCar"));
    // Item 2 must come from the second press. Without it the refilled grid would still have the
    // session's car chosen and the change would select that one.
    EXPECT_EQ(GetGameSession()->GetSelectedCarItemId(), 2u);
    EXPECT_EQ(host.carLabelUpdates, 1);
    // The toggled mark reaches the saved options as off, while mark 1, which was not touched,
    // stays on.
    EXPECT_FALSE(GetOption(kOptionClassFilter5));
    EXPECT_TRUE(GetOption(kOptionClassFilter1));
    EXPECT_TRUE(GetOption(kOptionExtraCarFilter));
}

// The car widget must be in the update list only while the window is shown, so its presence is
// checked after Show and its absence after Hide.
TEST_F(GarageWindowsTest, ShowingTurnsTheGarageShadowOffAndTheCarIntoTheUpdateList)
{
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    auto* car = Child<CarWidget>(window, "displayCar");
    window->Show();
    EXPECT_EQ(hooks.actions.back(), "shadow off");
    EXPECT_NE(std::find(hooks.updated.begin(), hooks.updated.end(), car), hooks.updated.end());
    window->Hide();
    EXPECT_EQ(hooks.actions.back(), "shadow on");
    EXPECT_EQ(std::find(hooks.updated.begin(), hooks.updated.end(), car), hooks.updated.end());
}

// Expected figures are taken from the CarSpec itself and formatted as the window formats them, so
// they follow the car's data file. Name, maker and lifespan are compared with fixed values.
TEST_F(GarageWindowsTest, TheChosenCarsFiguresFillColumnTwoAndLeaveColumnOneEmpty)
{
    // The aggregate's order is model id, item id, a third field left at 0, and the flag with the
    // wear. The model comes before the item.
    GetGameSession()->Garage().AddOwnedCar(OwnedCar{static_cast<std::uint32_t>(kSampleCar), 1, 0, 0}, false);
    // The true argument makes 1 an item id, not a model id, so the owned car must be in the
    // session first.
    const CarSpec spec(1, true);
    ASSERT_TRUE(spec.Loaded());
    ComputeOwnedCarStat(spec);
    SetClassFilters(true);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    window->Open(false, 0);
    ASSERT_EQ(window->GetCarList()->GetSelected(), 0);
    auto* list = Child<ListWidget>(window, "carDetailSpecList");
    char expected[64];
    // Pairs table rows with whole-number figures. Rows 0 and 9 are left out as heading and
    // separator, and rows 11 to 13 are checked below because they use other formats.
    const struct {
        int row;
        int value;
    } integers[] = {{1, spec.displacementInt}, {2, spec.massInt}, {3, spec.widthMm}, {4, spec.lengthMm},
                    {5, spec.fourthDimMm},      {6, spec.wheelbaseMm},     {7, spec.trackMm}, {8, spec.heightMm}, {10, spec.powerInt}};
    for (const auto& row : integers) {
        std::snprintf(expected, sizeof expected, "%d", row.value);
        EXPECT_EQ(Narrow(list->GetCellText(row.row, 2)), expected) << row.row;
        // This window shows a single car, so the column that the car information window fills
        // beside it must stay empty.
        EXPECT_EQ(Narrow(list->GetCellText(row.row, 1)), "") << row.row;
    }
    // Row 11 holds two figures in one cell, torque and engine speed, split by a slash.
    std::snprintf(expected, sizeof expected, "%d/%d", spec.torqueInt, spec.maxRpmInt);
    EXPECT_EQ(Narrow(list->GetCellText(11, 2)), expected);
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(spec.topSpeed));
    EXPECT_EQ(Narrow(list->GetCellText(12, 2)), expected);
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(spec.accelTime));
    EXPECT_EQ(Narrow(list->GetCellText(13, 2)), expected);
    // Row 9 keeps its separator; the heading's column 1 is emptied.
    EXPECT_EQ(Narrow(list->GetCellText(9, 0)), "&-");
    EXPECT_EQ(Narrow(list->GetCellText(9, 2)), "");
    EXPECT_EQ(Narrow(list->GetCellText(0, 1)), "");
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carTitleLabel")->GetText()), "Sample Coupe");
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carMakerLabel")->GetText()), Key("manufacturer.tarvenne"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carLifespanLabel")->GetText()), "1000 Km");
    EXPECT_TRUE(Child<Widget>(window, "carSpecBtn")->IsVisible());
    EXPECT_NE(Child<CarWidget>(window, "displayCar")->GetCar(), nullptr);
}

// Item 5 and model 102 differ, so the test shows that the details window received the item and
// worked out the model from it.
TEST_F(GarageWindowsTest, TheChosenCarsDetailsOpenOverTheCarChange)
{
    AddCar(5, kTurboCar, 0);
    SetClassFilters(true);
    // The information window is made before the action is sent, because showCarInfo opens an
    // existing window.
    auto* info = MakeWindow<CarInfoWindow>("carInfoWindow", "carInfoWin");
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(info, nullptr);
    window->Open(false, 0);
    EXPECT_TRUE(Act(window, "showCarInfo"));
    EXPECT_TRUE(ModalOpen(info));
    EXPECT_EQ(info->GetItemId(), 5u);
    EXPECT_EQ(info->GetCarId(), kTurboCar);
}

// --- Car information ---------------------------------------------------------------------------

TEST_F(GarageWindowsTest, ABareModelShowsNoKilometresAndTheSameFiguresTwice)
{
    auto* window = MakeWindow<CarInfoWindow>("carInfoWindow", "carInfoWin");
    ASSERT_NE(window, nullptr);
    // With false the first argument is a model id. No owned car stands behind it, so the item id
    // stays 0 and the kilometres read 0.
    window->Open(kSampleCar, false);
    EXPECT_TRUE(ModalOpen(window));
    EXPECT_EQ(window->GetItemId(), 0u);
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carLifespanLabel")->GetText()), "0 Km");
    auto* list = Child<ListWidget>(window, "carDetailSpecList");
    // Rows 0 and 9 are skipped because the heading and the separator hold no figures.
    for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
        EXPECT_NE(Narrow(list->GetCellText(row, 2)), "") << row;
        EXPECT_EQ(Narrow(list->GetCellText(row, 1)), Narrow(list->GetCellText(row, 2))) << row;
    }
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carNationLabel")->GetText()), Key("nation.norland"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carMakerLabel")->GetText()), Key("manufacturer.tarvenne"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carSpecTitleLabel")->GetText()), "Sample Coupe");
    // One item, wrapped into the list's rows.
    EXPECT_EQ(Joined(Child<ListWidget>(window, "carDescList")), Key("car.sample.desc"));
}

// The shown value is the model's life minus the wear, held at 0: 1000 - 300 gives 700, and 1000 -
// 1500 gives 0 and not -500.
TEST_F(GarageWindowsTest, AnOwnedCarShowsItsLifespanLessItsWearAndNeverBelowZero)
{
    struct Case {
        std::uint32_t wear;
        const char* shown;
    };
    const Case cases[] = {
        {0, "1000 Km"},                  // just bought
        {300, "700 Km"},
        {(7u << 16) | 300u, "700 Km"},   // only the low 16 bits count
        {1000, "0 Km"},
        {1500, "0 Km"},                  // worn past its life
    };
    auto* window = MakeWindow<CarInfoWindow>("carInfoWindow", "carInfoWin");
    ASSERT_NE(window, nullptr);
    // Each case adds its car under a new item id, so a car from an earlier case with another wear
    // is not the one looked up.
    std::uint32_t item = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wear);
        GetGameSession()->Garage().AddOwnedCar(OwnedCar{static_cast<std::uint32_t>(kSampleCar), item, 0, c.wear}, false);
        window->Open(item, true);
        EXPECT_EQ(window->GetCarId(), kSampleCar);
        EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carLifespanLabel")->GetText()), c.shown);
        ++item;
    }
    // 0xFFFF is the largest wear the low 16 bits can hold, 65535, and is held at 0. In 0x10000
    // those bits are all zero, so the full 1000 remain.
    EXPECT_EQ(KilometresLeft(1000, 0xFFFFu), 0);
    EXPECT_EQ(KilometresLeft(1000, 0x10000u), 1000);
}

// --- The car grid ------------------------------------------------------------------------------

TEST_F(GarageWindowsTest, MoreCarsThanTheFixedGridHoldsKeepEveryAnchorRowAboveZero)
{
    SetClassFilters(true);
    // 13 cars in 2 columns need 7 rows, two more than the fixed 5. Numbering rows downwards from 5
    // would reach -1 for the last car.
    for (std::uint32_t item = 1; item <= 13; ++item)
        AddCar(item, kSampleCar, 0);
    CarChangeWindow* window = MakeCarChange();
    ASSERT_NE(window, nullptr);
    window->Open(false, 0);
    MyCarListWindow* grid = window->GetCarList();
    ASSERT_EQ(grid->GetButtons().size(), 13u);   // 2 columns, 5 rows: 7 rows used
    std::set<std::string> names;
    for (ButtonWidget* button : grid->GetButtons()) {
        // Button names carry the anchor position as row and column, and rows count upwards from 1
        // at the bottom.
        int row = 0, column = 0;
        ASSERT_EQ(std::sscanf(button->GetName(), "test_%d_%d", &row, &column), 2);
        EXPECT_GE(row, 1) << button->GetName();
        names.insert(button->GetName());
    }
    // The set drops repeated names, so 13 entries mean that no two cars share an anchor.
    EXPECT_EQ(names.size(), 13u);
    ASSERT_NE(grid->GetAnchorGrid(), nullptr);
    // Cells are counted for cars and not for places: 7 rows of 2 would hold 14, but the place
    // beside the last car has no cell.
    EXPECT_EQ(grid->GetAnchorGrid()->GetCellCount(), 13);
    // The first car stands in the top row, the last alone in the bottom one.
    EXPECT_STREQ(grid->GetButtons().front()->GetName(), "test_7_0");
    // The last car has index 12, which is 6 rows below the top one, so it stands in row 7 - 6 = 1,
    // column 0.
    EXPECT_STREQ(grid->GetButtons().back()->GetName(), "test_1_0");
}

// --- Licence missions --------------------------------------------------------------------------

TEST_F(GarageWindowsTest, AMissionIsOpenWithATrophyOrWhenEveryRequirementIsMet)
{
    // The missions are written here and not taken from the game's data, so each requirement is
    // known exactly. The second mission has none.
    DataNode doc("__none__");
    const char* text = "license\n"
                       "    none02\n"
                       "        requiredLicense rookie\n"
                       "        requiredMission ( license.none01 )\n"
                       "        requiredNumRaces 3\n"
                       "    none03\n"
                       "        category beginner\n";
    ASSERT_TRUE(doc.ParseBuffer(text, std::strlen(text)));
    const DataNode* mission = doc.Find("license.none02");
    const DataNode* open = doc.Find("license.none03");
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(MissionIdOf(mission), 2);
    GameSession* session = GetGameSession();
    PlayerInfoStat stats;
    struct Case {
        const char* what;
        // The individual and team races are added together before comparing with the 3 required: 2
        // + 1 is enough, 2 + 0 is not. A trophy value of 0 means none.
        int level, previousTrophy, individual, team, ownTrophy;
        bool available;
    };
    const Case cases[] = {
        {"everything met", 2, 1, 2, 1, 0, true},
        {"licence below", 1, 1, 2, 1, 0, false},
        {"the required mission without trophy", 2, 0, 2, 1, 0, false},
        {"too few races", 2, 1, 2, 0, 0, false},
        {"a bronze of its own outweighs everything", 0, 0, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level falls as well as rises from case to case, so the cases rely on GrantLicense
        // setting the level and not merely raising it.
        session->Garage().GrantLicense(static_cast<std::uint32_t>(c.level));
        // Group 0 holds the licence missions here: entry 1 is the required mission, and entry 2 is
        // the one being tested.
        session->Progress().SetGroupState(0, 1, c.previousTrophy);
        session->Progress().SetGroupState(0, 2, c.ownTrophy);
        stats.totalRacesI = c.individual;
        stats.totalRacesT = c.team;
        session->Garage().SetPlayerStats(stats);
        EXPECT_EQ(IsMissionAvailable(mission), c.available);
    }
    EXPECT_TRUE(IsMissionAvailable(open)) << "no requirement, no race needed";
    EXPECT_FALSE(IsMissionAvailable(nullptr));
}

// The name after "license." is split into letters and digits. The letters become a "license_" key
// for the string table and the digits follow after a space.
TEST_F(GarageWindowsTest, AMissionNameReadsAsItsLicenceAndNumber)
{
    char16_t text[128];
    struct Case {
        const char* name;
        std::string shown;
    };
    // A key without a table entry is shown as itself. In the long name the key is cut to 31
    // characters, "license_" and 23 letters, and the number to 15 digits. Letters past the cut do
    // not spill into the number. A null name leaves both parts empty.
    const Case cases[] = {
        {"license.none01", Key("license_none") + " 01"},
        {"none01", Key("license_none") + " 01"},   // no "license." to skip
        {"lic", "license_lic "},                 // shorter than the prefix: used whole
        {"license.abcdefghijklmnopqrstuvwxyz1234567890123456789", "license_abcdefghijklmnopqrstuvw 123456789012345"},
        {nullptr, "license_ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        FormatMissionName(c.name, text, 128);
        EXPECT_EQ(Narrow(text), c.shown);
    }
}

// The bad entry asks for two integers, which do not fit the values that the mission name supplies.
// The text must then be shown unformatted and not printed with mismatched arguments.
TEST_F(GarageWindowsTest, AMissionFormatThatDoesNotFitShowsItsRawTextWithOneLine)
{
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the table is loaded from it.
    std::ofstream("Resource/Data/string/badFormat.g") << "str_fmt_mission \"%d of %d\"\n";
    ASSERT_TRUE(LoadStringTable("Data/string/badFormat.g"));
    log.Clear();
    char16_t text[64];
    FormatMissionName("license.none01", text, 64);
    EXPECT_EQ(Narrow(text), "%d of %d");
    EXPECT_EQ(log.Errors().size(), 1u) << log.All();
    // TearDown removes only the recorded links, so this file is deleted here. The replaced entry
    // goes when the next SetUp clears the table.
    fs::remove("Resource/Data/string/badFormat.g");
}

// Shares the whole setup of the base fixture and adds only how the licence window is made and how
// its mission list is found.
class LicenseWindowTest : public GarageWindowsTest {
protected:
    NewLicenseWindow* MakeLicense()
    {
        auto* window = MakeWindow<NewLicenseWindow>("newLicenseWindow", "newLicenseWin");
        if (window)
            window->SetHost(&host);
        return window;
    }
    ListWidget* List(NewLicenseWindow* window) { return Child<ListWidget>(window, "licenseTestList"); }
};

// Passing -1 asks for no particular mission, so the window picks one itself. Rows count from 0 and
// mission ids from 1: with a gold in mission 1 the choice is row 1, mission 2.
TEST_F(LicenseWindowTest, TheFirstMissionWithoutTrophyIsChosenAndRowZeroWhenAllHaveOne)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    GameSession* session = GetGameSession();
    session->Progress().SetGroupState(0, 1, 3);
    window->ShowLicense("beginner", -1);
    ASSERT_EQ(window->GetMissions().size(), 3u);
    EXPECT_EQ(Narrow(List(window)->GetCellText(0, 0)), "gold");
    EXPECT_EQ(Narrow(List(window)->GetCellText(1, 0)), "none");
    EXPECT_EQ(Narrow(List(window)->GetCellText(0, 1)), Key("license_none01_title"));
    EXPECT_EQ(List(window)->GetSelectedIndex(), 1);
    EXPECT_EQ(window->GetMissionId(), 2);
    EXPECT_EQ(hooks.actions.back(), "wait");

    // Now all three missions have a trophy, so the search finds none and falls back to row 0.
    session->Progress().SetGroupState(0, 2, 1);
    session->Progress().SetGroupState(0, 3, 2);
    window->ShowLicense("beginner", -1);
    EXPECT_EQ(List(window)->GetSelectedIndex(), 0);
    EXPECT_EQ(window->GetMissionId(), 1);
    // An explicit mission id goes before the search: mission 3 is chosen in row 2 although it
    // already has a trophy.
    window->ShowLicense("beginner", 3);
    EXPECT_EQ(List(window)->GetSelectedIndex(), 2);
    // The licence's mark alone is shown.
    EXPECT_TRUE(Child<Widget>(window, "license1SelectionLabel")->IsVisible());
    EXPECT_FALSE(Child<Widget>(window, "license2SelectionLabel")->IsVisible());
}

// The expected car, course and times come from the game's own mission data, so a change to the
// first beginner mission there has to be matched here.
TEST_F(LicenseWindowTest, AMissionShowsItsCarCourseDescriptionAndTrophyTimes)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    window->ShowLicense("beginner", 1);
    EXPECT_NE(Child<CarWidget>(window, "displayCar")->GetCar(), nullptr);
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "carName")->GetText()), "Sample Coupe");
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "courseName")->GetText()), Key("course.harbourLoop"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "missionName")->GetText()), Key("license_none01_title"));
    EXPECT_EQ(Joined(Child<ListWidget>(window, "missionText")), Key("license_none01_desc"));
    // Times read as minutes, seconds and thousandths. The better the trophy the shorter its time:
    // 14, 20 and 30 seconds.
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "missionGoldTime")->GetText()), "00:14.000");
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "missionSilverTime")->GetText()), "00:20.000");
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "missionBronzeTime")->GetText()), "00:30.000");
    EXPECT_TRUE(Child<Widget>(window, "licenseDescWin")->IsVisible());
}

// The beginner list has rows 0 to 2, so 7 lies past its end. The mission id must drop to 0, or
// Start would still launch the mission shown before.
TEST_F(LicenseWindowTest, ARowOutsideTheListForgetsTheMissionSoStartDoesNothing)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    window->ShowLicense("beginner", 1);
    ASSERT_EQ(window->GetMissionId(), 1);
    window->ShowMission(7);
    EXPECT_EQ(window->GetMissionId(), 0);
    EXPECT_FALSE(Child<Widget>(window, "licenseDescWin")->IsVisible());
    log.Clear();
    // Both an index past the end and a negative one are refused with false, and the first of them
    // is logged once.
    EXPECT_FALSE(window->ShowRequirements(7));
    EXPECT_EQ(log.Count("illegal mission id: 7"), 1) << log.All();
    EXPECT_FALSE(window->ShowRequirements(-1));
    // With no mission chosen, Start neither records a mission in the session nor opens the window
    // of unmet requirements.
    window->StartMission(false);
    EXPECT_EQ(GetGameSession()->GetLicenseMission(), 0u);
    EXPECT_FALSE(ModalOpen(Child<WindowWidget>(window, "missionRequistesWin")));
}

// The same call has two outcomes. With a requirement unmet the session's mission stays 0 and the
// list opens; once it is met the mission id is recorded in the session.
TEST_F(LicenseWindowTest, AnUnmetRequirementOpensTheListOfThemInsteadOfStarting)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    window->ShowLicense("beginner", 2);   // needs a trophy in the first test
    window->StartMission(false);
    EXPECT_EQ(GetGameSession()->GetLicenseMission(), 0u);
    EXPECT_TRUE(ModalOpen(Child<WindowWidget>(window, "missionRequistesWin")));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "licenseRequiredLabel")->GetText()), Key("license_tutorial"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "licenseCurrentLabel")->GetText()), Key("license_tutorial"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "missionRequiredLabel")->GetText()), Key("license_none") + " 01");
    // No trophy in the required mission shows as not applicable, and so does a race count that the
    // mission does not ask for.
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "missionCurrentLabel")->GetText()), Key("str_not_applicable"));
    EXPECT_EQ(Narrow(Child<LabelWidget>(window, "racesRequiredLabel")->GetText()), Key("str_not_applicable"));

    // With the first test passed the second starts, or shows its demonstration.
    GetGameSession()->Progress().SetGroupState(0, 1, 1);
    // Once mission 1 has a trophy, nothing else stands in the way, and no new ShowLicense call is
    // needed: the requirement is checked again at each start.
    window->StartMission(true);
    EXPECT_EQ(GetGameSession()->GetLicenseMission(), 2u);
}

// A licence opens when the one before it is held, up to the fifth: level 0 leaves 1 open, level 2
// opens 3, and level 5 stays at 5.
TEST_F(LicenseWindowTest, OnlyTheLicencesUpToTheNextOneCanBeChosen)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    struct Case {
        std::uint32_t level;
        int enabledUpTo;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{5, 5}}) {
        SCOPED_TRACE(c.level);
        GetGameSession()->Garage().GrantLicense(c.level);
        window->Show();
        // Starts at 2 because the first licence is open at every level and has nothing to compare.
        for (int n = 2; n <= 5; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "license%dBtn", n);
            EXPECT_EQ(Child<Widget>(window, name)->IsEnabled(), n <= c.enabledUpTo) << name;
            // A shut licence looks shut: its label greyed.
            EXPECT_EQ(Child<Widget>(window, name)->GetColor()[0] < 0.9f, n > c.enabledUpTo) << name;
        }
        EXPECT_EQ(List(window)->GetClickCount(), 1);
        // Showing the window asks the host once to unload the garage's car. The count is reset
        // after Hide, so each round sees only its own Show.
        EXPECT_EQ(host.unloads, 1);
        window->Hide();
        host.unloads = 0;
    }
}

// Guards against a licence whose tab opens on an empty or mixed list: at least three rows, and
// each listed mission must name the rookie category.
TEST_F(LicenseWindowTest, EveryLicenceThatOpensHasItsTests)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    // With the beginner's licence the rookie's opens: its tab lists the rookie's tests.
    GetGameSession()->Garage().GrantLicense(1);
    window->Show();
    ASSERT_TRUE(Child<Widget>(window, "license2Btn")->IsEnabled());
    EXPECT_TRUE(Act(window, "setLicense rookie"));
    EXPECT_GE(List(window)->GetRowCount(), 3);
    for (const DataNode* mission : window->GetMissions())
        EXPECT_STREQ(mission->GetString("category", ""), "rookie");
    window->Hide();
}

// Show reads the session's mission and turns to it, while Hide sets it back to 0. The second Show
// therefore finds no mission and falls back to the first without a trophy, mission 1.
TEST_F(LicenseWindowTest, LeavingForgetsTheChosenMissionAndReopeningShowsItsLicence)
{
    NewLicenseWindow* window = MakeLicense();
    ASSERT_NE(window, nullptr);
    GetGameSession()->SetLicenseMission(3);
    window->Show();
    EXPECT_EQ(window->GetMissionId(), 3);
    EXPECT_EQ(List(window)->GetSelectedIndex(), 2);
    auto* car = Child<CarWidget>(window, "displayCar");
    EXPECT_NE(std::find(hooks.updated.begin(), hooks.updated.end(), car), hooks.updated.end());
    window->Hide();
    EXPECT_EQ(GetGameSession()->GetLicenseMission(), 0u);
    EXPECT_EQ(std::find(hooks.updated.begin(), hooks.updated.end(), car), hooks.updated.end());
    window->Show();
    EXPECT_EQ(window->GetMissionId(), 1);
}

// --- Guide notices -----------------------------------------------------------------------------

class GuideNoticeTest : public GarageWindowsTest {
protected:
    // The base setup runs first because it loads the definitions. The class must be registered
    // after that and before MakeWindow.
    void SetUp() override
    {
        GarageWindowsTest::SetUp();
        ClassFactory::Register(map, "guideNoticeWindow", &CreateInstance<Widget, GuideNoticeWindow>);
        window = MakeWindow<GuideNoticeWindow>("guideNoticeWindow", "guideNoticeWin");
        ASSERT_NE(window, nullptr);
        // Widget ids count from 1 and the array from 0, so notices[0] is "notice1".
        for (int n = 0; n < 3; ++n)
            notices[n] = Child<ButtonWidget>(window, ("notice" + std::to_string(n + 1)).c_str());
    }
    // Sends a click with the notice button as sender, which is how the window knows which notice
    // was meant. False means that the click was passed on.
    bool Click(int n)
    {
        DataNode clicked("clicked");
        return window->HandleAction(notices[n], &clicked);
    }
    GuideNoticeWindow* window = nullptr;
    ButtonWidget* notices[3] = {};
};

// Rows are the number of guides, columns the notices, and the entry is the guide's place in the
// list or -1 for a hidden notice. One guide gives -1, 0, -1 and so uses the middle. A count above
// 3 or a notice above 2 also yields -1.
TEST_F(GuideNoticeTest, TheNoticeTablePlacesOneGuideInTheMiddleAndTwoInTheFirstNotices)
{
    const int expected[4][3] = {{-1, -1, -1}, {-1, 0, -1}, {0, 1, -1}, {0, 1, 2}};
    for (int count = 0; count <= 3; ++count)
        for (int notice = 0; notice < 3; ++notice)
            EXPECT_EQ(GuideNoticeWindow::NoticePosition(count, notice), expected[count][notice]) << count << notice;
    EXPECT_EQ(GuideNoticeWindow::NoticePosition(4, 0), -1);
    EXPECT_EQ(GuideNoticeWindow::NoticePosition(1, 3), -1);
}

// An empty guide list must behave like one that was never set: hidden, with clicks passed on. An
// action other than "clicked" is not taken either.
TEST_F(GuideNoticeTest, WithoutGuidesEveryClickPassesOn)
{
    EXPECT_FALSE(window->IsVisible());
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(Click(n)) << n;
    window->SetGuides({});
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(Click(1));
    DataNode other("pressed");
    EXPECT_FALSE(window->HandleAction(notices[1], &other));
}

// The click is turned into an action that names the guide, here guide 3 as "carChange", and that
// guide is remembered as the one shown.
TEST_F(GuideNoticeTest, ASingleGuideSitsInTheMiddleNoticeAndIsAskedForByName)
{
    window->SetGuides({3});
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(notices[0]->IsVisible());
    EXPECT_TRUE(notices[1]->IsVisible());
    EXPECT_FALSE(notices[2]->IsVisible());
    EXPECT_FALSE(Click(0)) << "a notice that stands for nothing";
    EXPECT_TRUE(Click(1));
    EXPECT_EQ(hooks.actions.back(), "showGuideWin carChange");
    EXPECT_EQ(window->GetShownGuide(), 3);
}

// Guides are sorted and repeats dropped: 2, 1, 3, 1 counts as three, and 2, 1 puts guide 1 in the
// first notice and guide 2 in the second.
TEST_F(GuideNoticeTest, TwoGuidesTakeTheFirstNoticesInIdOrderAndSeenOnesAreNeverAskedFor)
{
    window->SetGuides({2, 1, 3, 1});
    EXPECT_EQ(window->GetShownCount(), 3);
    window->SetGuides({2, 1});
    EXPECT_EQ(window->GetShownCount(), 2);
    EXPECT_TRUE(notices[0]->IsVisible());
    EXPECT_TRUE(notices[1]->IsVisible());
    EXPECT_FALSE(notices[2]->IsVisible());
    GetGameSession()->Garage().MarkGuideSeen(1);
    const std::size_t before = hooks.actions.size();
    // A guide already read still takes the click, so it does not fall through to what lies behind,
    // but no action is sent and no guide counts as shown.
    EXPECT_TRUE(Click(0));
    EXPECT_EQ(hooks.actions.size(), before) << "guide 1 was read already";
    EXPECT_EQ(window->GetShownGuide(), -1);
    EXPECT_TRUE(Click(1));
    EXPECT_EQ(hooks.actions.back(), "showGuideWin license");
    // A position past the guides does nothing.
    window->ShowGuide(5);
    // Still 2 from the click before, since the invalid position must not clear the shown guide.
    EXPECT_EQ(window->GetShownGuide(), 2);
}

// Guide numbers 0 to 127 each have one bit; 128 and -1 lie outside and are refused. Marking also
// writes the option, so the text read from it must match the session's state.
TEST_F(GuideNoticeTest, TheReadGuidesSurviveInTheSettingAsBase64)
{
    GameSession* session = GetGameSession();
    EXPECT_TRUE(session->Garage().MarkGuideSeen(1));
    EXPECT_TRUE(session->Garage().MarkGuideSeen(100));
    EXPECT_FALSE(session->Garage().MarkGuideSeen(128));
    EXPECT_FALSE(session->Garage().MarkGuideSeen(-1));
    const std::string text = GetOption(kOptionGuideState);
    EXPECT_EQ(text, session->Garage().GetGuideState().ToText());
    // 128 bits are 16 bytes, and base64 writes 4 characters for each group of up to 3 bytes: 6
    // groups make 24.
    EXPECT_EQ(text.size(), 24u);   // 16 bytes
    GuideState read;
    read.SetFromText(text.c_str());
    // Checks all 128 bits and not just the two that were set, so a bit moved or added by the
    // conversion is caught.
    for (std::uint32_t bit = 0; bit < 128; ++bit)
        EXPECT_EQ(read.Bits().Test(bit), bit == 1 || bit == 100) << bit;
}

// --- Follow window -----------------------------------------------------------------------------

class FollowWindowTest : public GarageWindowsTest {
protected:
    void SetUp() override
    {
        GarageWindowsTest::SetUp();
        ClassFactory::Register(map, "followWindow", &CreateInstance<Widget, FollowWindow>);
        window = MakeWindow<FollowWindow>("followWindow", "newFollowWin");
        ASSERT_NE(window, nullptr);
    }
    // The first argument is the present field: 1 marks a valid room, and the test below uses 2 for
    // an invalid one. The title is copied with the size of its array as the limit.
    static ChannelRef Room(std::uint8_t present, bool locked, const char16_t* title)
    {
        ChannelRef room;
        room.present = present;
        room.channel.privateRoom = locked ? 1 : 0;
        room.channel.roomId = 77;
        room.channel.gameMode = 1;
        SafeWcscpy(room.channel.title, kRoomTitleSize, title);
        return room;
    }
    // Also used for the two buttons, whose captions are read through the same LabelWidget cast.
    std::string Line(const char* id) { return Narrow(Child<LabelWidget>(window, id)->GetText()); }
    FollowWindow* window = nullptr;
};

// A valid room is shown first so that there is a line to preserve. The second is locked and has
// another title, so a window that used it would change the line and show the password field.
TEST_F(FollowWindowTest, AnInvalidRoomIsKeptButChangesNothingShown)
{
    window->SetFollowInfo(Room(1, false, u"Sunday cup"));
    const std::string where = Line("followWhere");
    EXPECT_EQ(where, Key("str_title") + ": Sunday cup");
    window->SetFollowInfo(Room(2, true, u"Other room"));
    EXPECT_EQ(window->GetFollowInfo()->present, 2);
    EXPECT_EQ(window->GetFollowInfo()->channel.roomId, 77u);
    EXPECT_EQ(Line("followWhere"), where);
    EXPECT_FALSE(Child<Widget>(window, "followKeyEdit")->IsVisible());
}

// Three rooms follow one another in the same window: locked, locked again, then open. The typed
// key must be gone at the second one, and the field itself at the third.
TEST_F(FollowWindowTest, OnlyALockedRoomAsksForAPasswordOfFiveCharactersAndItNeverCarriesOver)
{
    auto* edit = Child<EditWidget>(window, "followKeyEdit");
    window->SetFollowInfo(Room(1, true, u"Locked"));
    EXPECT_TRUE(edit->IsVisible());
    EXPECT_TRUE(Child<Widget>(window, "followKeyLabel")->IsVisible());
    // The field takes what the join request carries: five characters.
    edit->SetText(u"secret99");
    // Eight characters were set and the field keeps the first five.
    EXPECT_EQ(Narrow(window->GetKeyText()), "secre");
    window->SetFollowInfo(Room(1, true, u"Locked again"));
    EXPECT_EQ(Narrow(window->GetKeyText()), "");
    window->SetFollowInfo(Room(1, false, u"Open"));
    EXPECT_FALSE(edit->IsVisible());
    EXPECT_FALSE(Child<Widget>(window, "followKeyLabel")->IsVisible());
    // Title and target are shown as given, while SetButtons takes string keys and shows the texts
    // they stand for.
    window->SetTitle(u"Invitation");
    window->SetTarget(u"From Kai");
    window->SetButtons("cmd_accept", "cmd_reject");
    EXPECT_EQ(Line("followTitle"), "Invitation");
    EXPECT_EQ(Line("followTarget"), "From Kai");
    EXPECT_EQ(Line("followOkayBtn"), Key("cmd_accept"));
    EXPECT_EQ(Line("followCancelBtn"), Key("cmd_reject"));
}

}  // namespace
