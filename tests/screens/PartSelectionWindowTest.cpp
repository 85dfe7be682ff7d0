// The garage's part selection panel over the game's own definition and the run directory's data,
// offline, with the sample car owned: the categories it lists, the lists it shows for them, the
// items it reports on to the garage window and the decal removal mode.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "game/session/SessionHelpers.h"
#include "render/Font.h"
#include "render/MaterialCache.h"
#include "screens/PreviewWidget.h"
#include "screens/GarageHost.h"
#include "screens/garage/NewPartSelectionWindow.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ScreensTestSupport.h"
#include "tests/screens/ShopTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Plays the part of the UI for one window: Act parses a line of action text into a node and hands
// it to HandleAction, and the tests read the effect from the window's fields and lists, the
// messages the host recorded, the actions gathered in hooks.actions and the log. The Boolean
// HandleAction returns matters throughout: true means the action ends here, false that it goes on
// to the garage window, even where this window has already noted the choice. The owned parts and
// staff must be in the session before a test shows or refreshes the window, because the lists are
// filled from them.
constexpr std::uint32_t kSampleCar = 101;
// The id of the owned car as an item, not of its model: a part names the model in carId and hangs
// on this one car through parentId.
constexpr std::uint32_t kCarItem = 50;

// Records ShowMessage and swallows the other calls, so a test on this host does not notice them.
// Both vectors grow by one entry per message, which is why their last entries belong to the same
// call.
class RecordingHost : public GarageHost {
public:
    void OpenInputWindow(const char16_t*, int, const char*, const char*) override {}
    void StartWhisper(const char16_t*) override {}
    void ShowMessage(const char16_t* text, int flag) override
    {
        // A null text is stored as an empty string, because a u16string must not be built from a
        // null pointer.
        messages.push_back(text ? text : u"");
        flags.push_back(flag);
    }
    void ShowWaitResponse(int) override {}
    void HideWaitResponse() override {}
    void OpenConfirmWindow(const char16_t*, const char*, const char*, const Price*) override {}
    void UpdateMoneyDisplay() override {}
    void UpdateCurrentCarLabel() override {}
    void UnloadGarageCar() override {}
    std::vector<std::u16string> messages;
    std::vector<int> flags;
};

class PartSelectionWindowTest : public screens_test::ShopWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // The data comes first, then the physics SDK and the material class; the teardown undoes
        // the three in reverse order.
        LoadShopData();
        CreatePhysicsSdk();
        RegisterStandardMaterialClass();
    }
    static void TearDownTestSuite()
    {
        ClearMaterialClasses();
        ReleasePhysicsSdk();
        UnloadShopData();
    }
    void SetUp() override
    {
        LoadShopUi({{"newPartSelectionWindow", &CreateInstance<Widget, NewPartSelectionWindow>},
                    {"newMyPartListWindow", &CreateInstance<Widget, NewMyPartListWindow>},
                    {"newMyPaintListWindow", &CreateInstance<Widget, NewMyPaintListWindow>},
                    {"makerList", &CreateInstance<Widget, MakerListWidget>}});
        StartOfflinePlayer(100000, 0, {kCarItem});
        // A bought bonnet and a second paint on the car.
        OwnedPart bonnet;
        // Type 14 with parentId set to the car's item id is what makes the bonnet turn up when
        // "selectPart 14" lists the car's own parts.
        bonnet.itemId = 900;
        bonnet.carId = kSampleCar;
        bonnet.partType = 14;
        bonnet.partId = static_cast<std::uint32_t>(IdCatalog::IdOf("bonnet", "carbonBonnet"));
        bonnet.parentId = kCarItem;
        bonnet.partState = 1;
        // Copied from the bonnet so that car, parent and state are the same; the item id, the type
        // (21) and the part id are what differ.
        OwnedPart paint = bonnet;
        paint.itemId = 901;
        paint.partType = 21;
        paint.partId = static_cast<std::uint32_t>(IdCatalog::IdOf("paint", "racingRed"));
        session->Garage().SetOwnedParts({bonnet, paint});
        // The player's own driver, hired for good and in the car.
        StaffItem driver;
        driver.staffType = 1;
        driver.staffId = 1;
        driver.itemId = 700;
        driver.permanence = 1;
        driver.isInstalled = 1;
        session->Garage().SetStaffAndDrivers({driver}, {});
        // The panel's definition stands inside the garage window's.
        DataNode* definition = FindDefinition(hooks.Root(), "newPartSelectionWindow");
        // A fatal check, because the loader below would otherwise be given a null definition.
        ASSERT_NE(definition, nullptr);
        window = new NewPartSelectionWindow();
        ASSERT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(definition, window)) << log.All();
        // The window is given the address of a fixture member. The fixture's members are destroyed
        // after TearDown has run, so the pointer holds for as long as the UI is loaded.
        window->SetHost(&host);
        // Set by hand, since no garage window runs here to do it, and before the first SetVisible,
        // which builds the part selector for this car.
        window->carItemId = kCarItem;
        // Drops whatever loading sent, so that Words starts with the actions a test causes itself.
        hooks.actions.clear();
    }
    void TearDown() override { UnloadShopUi(); }
    // Searches depth first and in document order: a child's own name is tested before its
    // descendants, and the node passed in is not tested itself. A null node or a search without a
    // match gives null.
    static DataNode* FindDefinition(DataNode* node, const char* kind)
    {
        for (DataNode* child = node ? node->FirstChild() : nullptr; child; child = child->Next()) {
            if (std::strcmp(child->Name(), kind) == 0)
                return child;
            if (DataNode* found = FindDefinition(child, kind))
                return found;
        }
        return nullptr;
    }
    // The parser hangs the action under the nameless root, so the root's first child is what is
    // handed over. The window stands as its own source here; an action sent by one of the lists
    // has to be passed to HandleAction directly.
    bool Act(const char* text)
    {
        DataNode root("__none__");
        EXPECT_TRUE(root.ParseBuffer(text, std::strlen(text)));
        return window->HandleAction(window, root.FirstChild());
    }
    // The words of the actions that reached the scene, in order.
    std::vector<std::string> Words() const
    {
        std::vector<std::string> words;
        // Keeps the text before the first space: "setPart 2" gives "setPart". In "continue" no
        // space is found, and substr with npos then takes the whole string.
        for (const std::string& action : hooks.actions)
            words.push_back(action.substr(0, action.find(' ')));
        return words;
    }

    NewPartSelectionWindow* window = nullptr;
    RecordingHost host;
};

TEST_F(PartSelectionWindowTest, AFreshWindowListsTheStaffBetweenWaitAndContinue)
{
    EXPECT_EQ(window->category, NewPartSelectionWindow::kStaffCategory);
    EXPECT_EQ(window->staffType, NewPartSelectionWindow::kNoStaff);
    window->SetVisible(true);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_GT(window->GetPartList()->GetButtonCount(), 0) << "the selector was built for the car";
    // The words checked below come from SetVisible and Refresh together, since hooks.actions was
    // last cleared in SetUp.
    window->Refresh(false, false);
    const std::vector<std::string> words = Words();
    // front and back are undefined on an empty vector, so a shortfall has to end the test here.
    ASSERT_GE(words.size(), 2u) << log.All();
    EXPECT_EQ(words.front(), "wait");
    EXPECT_EQ(words.back(), "continue");
    EXPECT_NE(std::find(words.begin(), words.end(), "setStaff"), words.end()) << log.All();
    EXPECT_NE(window->GetMyPartList()->FindItemButton(1), nullptr) << "the driver, item id 1";
    // The staff category reports its items as "setStaff"; a "setPart" here would mean that a part
    // list had been filled as well.
    EXPECT_EQ(std::find(words.begin(), words.end(), "setPart"), words.end());
    EXPECT_TRUE(window->GetMyPartList()->IsVisible());
    EXPECT_FALSE(window->GetMyPaintList()->IsVisible());
}

TEST_F(PartSelectionWindowTest, EachCategoryShowsItsOwnList)
{
    struct Case {
        const char* action;
        int category;
        bool paints;
        int item;   // an item the list shows
    };
    const int carbon = IdCatalog::IdOf("bonnet", "carbonBonnet");
    const int red = IdCatalog::IdOf("paint", "racingRed");
    // The types alternate 21, 14, 21, 14, so every step has to swap the visible list. A window
    // that ignored an action would still show the previous case's list and fail.
    for (const Case& c : {Case{"selectPart 21", 21, true, red}, Case{"selectPart 14", 14, false, carbon},
                          Case{"focusPart 21", 21, true, red}, Case{"focusPart 14", 14, false, carbon}}) {
        hooks.actions.clear();
        EXPECT_TRUE(Act(c.action)) << c.action;
        EXPECT_EQ(window->category, c.category) << c.action;
        EXPECT_EQ(window->staffType, NewPartSelectionWindow::kNoStaff) << c.action;
        EXPECT_EQ(window->GetMyPaintList()->IsVisible(), c.paints) << c.action;
        EXPECT_EQ(window->GetMyPartList()->IsVisible(), !c.paints) << c.action;
        // The two lists are of different classes, and the conditional operator needs one common
        // type, hence the casts to their base.
        NewListWindow* shown = c.paints ? static_cast<NewListWindow*>(window->GetMyPaintList())
                                        : static_cast<NewListWindow*>(window->GetMyPartList());
        EXPECT_NE(shown->FindItemButton(c.item), nullptr) << c.action;
        const std::vector<std::string> words = Words();
        ASSERT_FALSE(words.empty()) << c.action;
        EXPECT_EQ(words.front(), "wait") << c.action;
        EXPECT_EQ(words.back(), "continue") << c.action;
        EXPECT_NE(std::find(words.begin(), words.end(), "setPart"), words.end()) << c.action;
    }
    // Staff again, and a type that is none is refused.
    EXPECT_TRUE(Act("selectStaff"));
    EXPECT_EQ(window->category, NewPartSelectionWindow::kStaffCategory);
    EXPECT_TRUE(window->GetMyPartList()->IsVisible());
    // 45, "x" and -1 name no part type. The actions still count as handled, and the category stays
    // what "selectStaff" made it.
    for (const char* text : {"selectPart 45", "selectPart x", "focusPart -1"}) {
        EXPECT_TRUE(Act(text)) << text;
        EXPECT_EQ(window->category, NewPartSelectionWindow::kStaffCategory) << text;
    }
    EXPECT_TRUE(log.Contains("no part type")) << log.All();
}

TEST_F(PartSelectionWindowTest, ChosenItemsAreRememberedAndPassedOn)
{
    struct Case {
        const char* action;
        int staffType;
        int selection;
    };
    // The id carries both values. The selection is the remainder by 100: 1005 gives 5 and 999
    // gives 99. The size gives the staff type: 5 is type 1, 105 and 999 are type 0, 1005 is type
    // 2.
    for (const Case& c : {Case{"installStaff 1005", 2, 5}, Case{"installStaff 105", 0, 5}, Case{"installStaff 5", 1, 5},
                          Case{"installStaff 999", 0, 99}}) {
        EXPECT_FALSE(Act(c.action)) << c.action << ": the garage window's";
        EXPECT_EQ(window->staffType, c.staffType) << c.action;
        EXPECT_EQ(window->selection, c.selection) << c.action;
    }
    Act("selectPart 14");
    EXPECT_FALSE(Act("installPart 2"));
    EXPECT_EQ(window->selection, 2);
    EXPECT_FALSE(Act("installPart 0")) << "0 takes the part off";
    EXPECT_EQ(window->selection, 0);
    // Text that is no number is refused and ends here, unlike the valid 0 above, which is passed
    // on.
    EXPECT_TRUE(Act("installPart two"));
    EXPECT_EQ(window->selection, 0);
    EXPECT_TRUE(log.Contains("the part id is no number")) << log.All();
    EXPECT_FALSE(Act("setPart 2")) << "the lists' report goes on to the garage window";
}

TEST_F(PartSelectionWindowTest, TheSelectorMovesAndDecalRemovalAsksForAClick)
{
    window->SetVisible(true);
    MakerListWidget* selector = window->GetPartList();
    const int first = selector->GetSelectedIndex();
    EXPECT_TRUE(Act("nextPart"));
    EXPECT_TRUE(Act("prevPart"));
    // One step forward and one back must cancel out, whichever entry the selector started on.
    EXPECT_EQ(selector->GetSelectedIndex(), first);
    EXPECT_TRUE(Act("removeDecal"));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), std::u16string(LookupString("str_remove_decal_msg")));
    EXPECT_EQ(host.flags.back(), 0);
    EXPECT_FALSE(Act("removeDecal 3")) << "the confirmed removal is the garage window's";
    // Called directly, as the garage window would after the player confirms. Slot 144 must be
    // turned down with a log line.
    window->RemoveDecal(144);
    EXPECT_TRUE(log.Contains("decal slot out of range; slot=144")) << log.All();
    window->SetVisible(false);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(PartSelectionWindowTest, TheDecalListsRemoveButtonShowsTheCarsDecalLocationsToPickFrom)
{
    const char* text = "preview\n    id preview\n    bounds ( x 0, y 0, width 256, height 192 )\n";
    DataNode definition("__none__");
    ASSERT_TRUE(definition.ParseBuffer(text, std::strlen(text)));
    PreviewWidget preview;
    preview.Eval(definition.FirstChild());
    // The preview gets its bounds and its stage before the window is given it, so that it is ready
    // when the decal type is chosen.
    preview.SetPartShopStage();
    window->SetPreview(&preview);
    window->SetVisible(true);
    ASSERT_TRUE(Act("selectPart 37"));
    // The list's first button is the removal: it sends "removeDecal 0" like any of its items,
    // which must start the picking, not remove the decal of location 0 unasked.
    DataNode root("__none__");
    // 13 is the length of "removeDecal 0" and has to follow the text if that changes.
    ASSERT_TRUE(root.ParseBuffer("removeDecal 0", 13));
    // The source decides. From the part list the action starts the picking and is handled here;
    // from the window itself, as in the test before, a numbered removal returns false and goes on
    // to the garage window.
    EXPECT_TRUE(window->HandleAction(window->GetMyPartList(), root.FirstChild()));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), std::u16string(LookupString("str_remove_decal_msg")));
    EXPECT_TRUE(preview.HasDecalNodes()) << log.All();
    EXPECT_TRUE(preview.IsDecalPicking());
    // The preview lives on this function's stack while the window lasts until TearDown, so the
    // window must let go of the pointer before the test returns.
    window->SetPreview(nullptr);
    window->SetVisible(false);
}

}  // namespace
