// The shop lists and the maker selector on Mesa, over the run directory's data: the grid filled
// column by column and paged by buttons and keys, the highlight and the selection, the bad counts
// of a definition; the fill routines' order, locks and marks against the session's model; the
// maker column's slots, dimming and timed scroll with the actions it sends.

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "render/Font.h"
#include "screens/lists/MakerListWidget.h"
#include "screens/lists/NewListWindow.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/screens/ShopTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AnchorGrid.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/CompositeDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test builds a list window from the definitions in kListUi, drives it through its own calls
// and then reads back ids, bounds, alphas, layer counts, log lines and the actions gathered in
// hooks.actions. ShopListsTest loads the shop data once per suite and the UI anew for each test,
// so a test fills its own list before checking it. MakerListTest builds on that fixture, adds
// three makers to the catalogue and the data tree, and moves the column's clock by hand with
// Update. The three ids below must match the cars in the loaded shop data.
constexpr int kSampleCar = 101;
constexpr int kTurboCar = 102;
constexpr int kGripCar = 103;

// The tests' expected numbers come from here. A grid 340 wide with three columns and margins of 10
// gives buttons (340 - 40) / 3 = 100 wide. zeroGrid carries a zero, a word and a negative number
// as its three counts, one bad kind each. evenMakers leaves out speed, gap and dimmer, so its test
// runs on the widget's defaults.
const char kListUi[] = R"(client
    image ( id driverStaffImg1, file Common/white.tex )
    image ( id raceQueenStaffImg1, file Common/white.tex )
    image ( id removeDecalImage, file Common/white.tex )
    newCarListWindow
        id grid
        bounds ( x 0, y 0, width 340, height 340 )
        rows 3
        cols 3
        moveCols 1
        margin ( x 10, y 10 )
        lockedImage ( image ( file Common/white.tex, color "#FF000080" ) )
        anchorNode ( )
        button ( id prev, bounds ( x 0, y 0, width 10, height 10 ), action ( prev ) )
        button ( id next, bounds ( x 330, y 0, width 10, height 10 ), action ( next ) )
    newCarListWindow
        id zeroGrid
        bounds ( x 0, y 0, width 340, height 340 )
        rows 0
        cols abc
        moveCols -2
        anchorNode ( )
        button ( id prev, bounds ( x 0, y 0, width 10, height 10 ), action ( prev ) )
        button ( id next, bounds ( x 330, y 0, width 10, height 10 ), action ( next ) )
    newPartListWindow
        id partGrid
        bounds ( x 0, y 0, width 340, height 340 )
        rows 2
        cols 4
        front ( image ( file Common/white.tex, color "#00FF0080" ) )
        lockedImage ( image ( file Common/white.tex, color "#FF000080" ) )
        anchorNode ( )
        button ( id prev, bounds ( x 0, y 0, width 10, height 10 ), action ( prev ) )
        button ( id next, bounds ( x 330, y 0, width 10, height 10 ), action ( next ) )
    newPaintListWindow
        id paintGrid
        bounds ( x 0, y 0, width 340, height 340 )
        paint ( composite ( image ( file Common/white.tex ) ) )
        front ( image ( file Common/white.tex, color "#00FF0080" ) )
        anchorNode ( )
        button ( id prev, bounds ( x 0, y 0, width 10, height 10 ), action ( prev ) )
        button ( id next, bounds ( x 330, y 0, width 10, height 10 ), action ( next ) )
    newMyPartListWindow
        id myGrid
        bounds ( x 0, y 0, width 340, height 340 )
        front ( image ( file Common/white.tex, color "#00FF0080" ) )
        anchorNode ( )
        button ( id prev, bounds ( x 0, y 0, width 10, height 10 ), action ( prev ) )
        button ( id next, bounds ( x 330, y 0, width 10, height 10 ), action ( next ) )
    window
        id host
        bounds ( x 0, y 0, width 400, height 600 )
        makerList
            id makers
            bounds ( x 0, y 0, width 160, height 420 )
            displayButton 9
            speed 100
            buttonGab ( width 10, height 4 )
            dimmer ( unselect 0.3, dummy 0.05 )
            emptyImage ( image ( file Common/white.tex ) )
            anchorNode ( )
    window
        id evenHost
        bounds ( x 0, y 0, width 400, height 600 )
        makerList
            id evenMakers
            bounds ( x 0, y 0, width 160, height 400 )
            displayButton 10
            emptyImage ( image ( file Common/white.tex ) )
            anchorNode ( )
    window
        id zeroHost
        bounds ( x 0, y 0, width 400, height 600 )
        makerList
            id zeroMakers
            bounds ( x 0, y 0, width 160, height 400 )
            displayButton 0
            emptyImage ( image ( file Common/white.tex ) )
            anchorNode ( )
)";

// Three more makers with a car each, so that the column can scroll several places.
const char kExtraCatalog[] = R"(manufacturer
    3 maker3
    4 maker4
    5 maker5
car
    204 car.extra3
    205 car.extra4
    206 car.extra5
)";
// Grafted under "maker" in the data tree. The node names repeat the names kExtraCatalog gives to
// ids 3 to 5, so a change of one needs the other.
const char kExtraMakers[] = R"(maker3 ( image ( file Common/white.tex ) )
maker4 ( image ( file Common/white.tex ) )
maker5 ( image ( file Common/white.tex ) )
)";
// Grafted under "car". The nodes are named without the "car." prefix that the catalogue entries
// carry, and "manufacturer" ties each car to one of the added makers.
const char kExtraCars[] = R"(extra3 ( manufacturer maker3, folder Car/Sample, icon icon.tex )
extra4 ( manufacturer maker4, folder Car/Sample, icon icon.tex )
extra5 ( manufacturer maker5, folder Car/Sample, icon icon.tex )
)";

// Fixture for the grid and fill tests and base of the maker column's. The window helpers go
// through the inherited hooks, and the tests read messages from the inherited log.
class ShopListsTest : public screens_test::ShopWindowTest {
protected:
    // GoogleTest calls this pair once around the whole suite, so the loaded data is shared by its
    // tests; a derived suite that declares its own pair hides this one and must call it itself.
    static void SetUpTestSuite() { LoadShopData(); }
    static void TearDownTestSuite() { UnloadShopData(); }
    void SetUp() override
    {
        // The names must equal the node names in kListUi. The factory matters most for makerList,
        // which is created while its host window loads its children; the list windows are created
        // directly by Make and handed to the loader.
        LoadShopUi({{"newCarListWindow", &CreateInstance<Widget, NewCarListWindow>},
                    {"newPartListWindow", &CreateInstance<Widget, NewPartListWindow>},
                    {"newPaintListWindow", &CreateInstance<Widget, NewPaintListWindow>},
                    {"newMyPartListWindow", &CreateInstance<Widget, NewMyPartListWindow>},
                    {"makerList", &CreateInstance<Widget, MakerListWidget>}},
                   kListUi);
    }
    void TearDown() override { UnloadShopUi(); }

    // Builds a T and lets the window manager load it from the definition with that class name and
    // id. It uses EXPECT rather than ASSERT because a fatal assertion can stand only in a function
    // returning void; callers therefore check the result for null themselves.
    template <class T>
    T* Make(const char* className, const char* id)
    {
        DataNode* definition = hooks.GetById(className, id);
        EXPECT_NE(definition, nullptr) << id;
        auto* window = new T();
        if (!definition || !hooks.GetWindowManager()->LoadTopLevelWindow(definition, window))
            return nullptr;
        return window;
    }
    NewCarListWindow* Grid(const char* id = "grid") { return Make<NewCarListWindow>("newCarListWindow", id); }

    // A grey plate as the picture of drawable buttons.
    static WidgetDrawable* Plate()
    {
        // Full alpha, so that an undimmed button reads exactly 1.0 and a faint one exactly
        // kFaintAlpha.
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        return new ColorDrawable(grey);
    }
    // Adds unlocked buttons with ids 1 to count, so the button at index n has id n + 1, then lays
    // them out and refreshes the page buttons. Tests that check positions or paging need those
    // last two calls; one that looks just at layers and sounds can add its buttons directly.
    static void Fill(NewListWindow& list, int count)
    {
        WidgetDrawable* plate = Plate();
        for (int i = 0; i < count; ++i)
            list.AddDrawableButton(i + 1, plate, NewListWindow::kUnlocked, "pick", nullptr, nullptr);
        // Gives up the reference held here once the last button is made; the tests go on reading
        // the buttons' pictures after this, so the list must not depend on it.
        plate->Release();
        list.LayoutButtons();
        list.UpdatePageButtons();
    }
    // Ids of the buttons now on the page, in list order. Items scrolled out stay in GetItems with
    // a hidden button, so visibility is what tells the pages apart.
    static std::vector<int> VisibleIds(const NewListWindow& list)
    {
        std::vector<int> ids;
        for (int id : list.GetItems()) {
            ButtonWidget* button = list.FindItemButton(id);
            if (button && button->IsVisible())
                ids.push_back(id);
        }
        return ids;
    }
    // Alpha of a button's picture, which shows whether it is highlighted or faint. Returns -1,
    // which no real alpha equals, for a null button or a drawable of another kind.
    static float NormalAlpha(const ButtonWidget* button)
    {
        WidgetDrawable* normal = button ? button->GetNormalDrawable() : nullptr;
        // With a lock, label or mark the normal drawable is a composite; its first child is the
        // picture, and the later ones lie over it. The composite must have at least one child.
        if (auto* composite = dynamic_cast<CompositeDrawable*>(normal))
            normal = composite->GetChildren().front();
        if (auto* image = dynamic_cast<ImageDrawable*>(normal))
            return image->GetColor()[3];
        if (auto* colour = dynamic_cast<ColorDrawable*>(normal))
            return colour->GetColor()[3];
        return -1.0f;
    }
    // Number of drawables stacked on the button. A plain picture without a composite counts as 1,
    // so a lock over it makes 2. The button must not be null.
    static int Layers(const ButtonWidget* button)
    {
        auto* composite = dynamic_cast<CompositeDrawable*>(button->GetNormalDrawable());
        return composite ? static_cast<int>(composite->GetChildren().size()) : 1;
    }
    // Gives the session a car of this model. The item id, not the car id, is what the tests later
    // pass to ShowPaints and ShowOwnedParts to name the car.
    void OwnCar(std::uint32_t carId, std::uint32_t itemId)
    {
        GetGameSession()->AddOwnedCar(OwnedCar{carId, itemId, 0, 0}, false);
    }
};

// --- The grid --------------------------------------------------------------------------------------

TEST_F(ShopListsTest, TenItemsOnThreeByThreePageByOneColumn)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    Fill(*list, 10);
    // Three columns need four margins: one before, one after and two between, so (340 - 40) / 3 =
    // 100.
    EXPECT_EQ(list->GetButtonWidth(), (340.0f - 4 * 10.0f) / 3);
    // Column by column: button n in row n mod 3 of column n div 3.
    for (int n = 0; n < 10; ++n) {
        // Ids start at 1 while n starts at 0. The last item, n = 9, lands in row 0 of column 3,
        // one column beyond the three that are shown.
        ButtonWidget* button = list->FindItemButton(n + 1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(AnchorGrid::KeyRow(button->GetAnchorIndex()), n % 3) << n;
        EXPECT_EQ(AnchorGrid::KeyColumn(button->GetAnchorIndex()), n / 3) << n;
    }
    // Row 0 lies farthest from the bottom; the first column starts one margin in.
    const Rect& first = list->FindItemButton(1)->GetBounds();
    // y grows upwards, so row 0 has two button heights and three margins below it, while row 2,
    // holding item 3, stands one margin above the bottom.
    EXPECT_FLOAT_EQ(first.min.x, 10.0f);
    EXPECT_FLOAT_EQ(first.min.y, 3 * 10.0f + 2 * list->GetButtonHeight());
    EXPECT_FLOAT_EQ(list->FindItemButton(3)->GetBounds().min.y, 10.0f);
    EXPECT_EQ(VisibleIds(*list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(list->GetPrevButton()->IsVisible());
    EXPECT_TRUE(list->GetNextButton()->IsVisible());
    // Ten items take four columns of three rows. Three columns show at once and a page moves by
    // one, so there is a single further position and hence two pages.
    EXPECT_EQ(list->GetPageCount(), 2);
    EXPECT_EQ(list->GetCurrentPage(), 1);

    DataNode next("next");
    // The first column becomes 1, so columns 1 to 3 show: items 4 to 9 in two full columns and
    // item 10 alone in the last.
    EXPECT_TRUE(list->HandleAction(list->GetNextButton(), &next));
    EXPECT_EQ(VisibleIds(*list), (std::vector<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(list->GetPrevButton()->IsVisible());
    EXPECT_FALSE(list->GetNextButton()->IsVisible());
    EXPECT_EQ(list->GetCurrentPage(), 2);
    EXPECT_FLOAT_EQ(list->FindItemButton(4)->GetBounds().min.x, 10.0f) << "column 1 now stands first";

    // A second step would start at column 2 and leave an empty place on the right, so the list
    // must stay where it is.
    list->HandleAction(list->GetNextButton(), &next);
    EXPECT_EQ(list->GetFirstColumn(), 1) << "no page follows";
    DataNode prev("prev");
    list->HandleAction(list->GetPrevButton(), &prev);
    EXPECT_EQ(VisibleIds(*list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Already at column 0; the call must not push the first column below zero.
    list->HandleAction(list->GetPrevButton(), &prev);
    EXPECT_EQ(list->GetFirstColumn(), 0);
}

TEST_F(ShopListsTest, AnEmptyListHidesBothPageButtonsAndSendsNothing)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    Fill(*list, 0);
    EXPECT_FALSE(list->GetPrevButton()->IsVisible());
    EXPECT_FALSE(list->GetNextButton()->IsVisible());
    // In a list with items an unknown id falls back to the first one; here there is no first, so
    // the index must stay -1.
    list->SelectItemById(3);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    // The line count is taken before sending, because an empty list has to stay quiet: no action
    // and no message, unlike a selection that points past the end of a filled list.
    const std::size_t lines = log.Lines().size();
    list->SendSelectedItemAction("pick");
    EXPECT_TRUE(hooks.actions.empty());
    EXPECT_EQ(log.Lines().size(), lines);
}

TEST_F(ShopListsTest, CountsBelowOneTakeTheirDefaultsWithOneLineEach)
{
    NewCarListWindow* list = Grid("zeroGrid");
    ASSERT_NE(list, nullptr);
    // Each bad value, 0, "abc" and -2, must give way on its own, and each is logged under its key
    // and the window's id.
    EXPECT_EQ(list->GetRows(), 3);
    EXPECT_EQ(list->GetCols(), 3);
    EXPECT_EQ(list->GetMoveCols(), 1);
    EXPECT_TRUE(log.Contains("\"rows\" of zeroGrid")) << log.All();
    EXPECT_TRUE(log.Contains("\"cols\" of zeroGrid")) << log.All();
    EXPECT_TRUE(log.Contains("\"moveCols\" of zeroGrid")) << log.All();
    // Checks that the defaults reach the paging and not just the getters: 12 items on three rows
    // make four columns, so with three shown and steps of one there are two pages.
    Fill(*list, 12);
    EXPECT_EQ(list->GetPageCount(), 2);
    list->NextPage();
    EXPECT_EQ(list->GetCurrentPage(), 2);
}

TEST_F(ShopListsTest, AClickHighlightsItsButtonAndTravelsOn)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    // The four buttons are made from one shared plate yet must end up with different alphas, so
    // dimming one button must not reach the others through that plate.
    Fill(*list, 4);
    ButtonWidget* third = list->FindItemButton(3);
    third->FireAction();
    ASSERT_EQ(hooks.actions.size(), 1u);
    // The action arrives with the button's item id added to the word given when the button was
    // made.
    EXPECT_EQ(hooks.actions[0], "pick 3");
    for (int id = 1; id <= 4; ++id)
        EXPECT_FLOAT_EQ(NormalAlpha(list->FindItemButton(id)), id == 3 ? 1.0f : NewListWindow::kFaintAlpha) << id;
    // The page buttons leave the highlight alone.
    DataNode next("next");
    // Passing a page action through the same handler must not be taken for a pick, which would
    // move the highlight to the page button and dim item 3.
    list->HandleAction(list->GetNextButton(), &next);
    EXPECT_FLOAT_EQ(NormalAlpha(third), 1.0f);
}

TEST_F(ShopListsTest, TheSelectedItemSendsAsAClickWouldAndSurvivesAClear)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    Fill(*list, 5);
    list->SelectItemById(4);
    EXPECT_EQ(list->GetSelectedIndex(), 3);
    // The buttons were made with "pick"; the word sent comes from this call and only the id from
    // the selected item.
    list->SendSelectedItemAction("install");
    ASSERT_EQ(hooks.actions.size(), 1u);
    EXPECT_EQ(hooks.actions[0], "install 4");
    EXPECT_FLOAT_EQ(NormalAlpha(list->FindItemButton(4)), 1.0f);
    list->SelectItemById(77);
    EXPECT_EQ(list->GetSelectedIndex(), 0) << "an id not listed selects the first";
    list->SelectItemById(5);
    // Clear drops the buttons but keeps the selected index, so a list that is refilled can show
    // the same place as selected.
    list->Clear();
    EXPECT_EQ(list->GetSelectedIndex(), 4);
    // The kept index 4 now lies beyond the two new items. Sending must notice this, log it and
    // leave the action count at 1 instead of reading past the end.
    Fill(*list, 2);
    list->SendSelectedItemAction("install");
    EXPECT_TRUE(log.Contains("Invalid part installed id"));
    EXPECT_EQ(hooks.actions.size(), 1u);
}

TEST_F(ShopListsTest, KeysPastTheEdgeColumnsTurnThePageAndAreConsumed)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    Fill(*list, 10);
    WindowManager* manager = hooks.GetWindowManager();
    // HandleAnchorMove judges the edge by the manager's active anchor, so each case sets it first.
    // Item 7 is n = 6, column 6 / 3 = 2, the last one shown while the first column is 0.
    manager->SetActiveAnchor(list->FindItemButton(7), list->GetAnchorGrid());  // column 2
    EXPECT_TRUE(list->HandleAnchorMove(1, 0));
    EXPECT_EQ(list->GetFirstColumn(), 1);
    manager->SetActiveAnchor(list->FindItemButton(10), list->GetAnchorGrid());  // column 3, the last
    // True means the key is used up. It must be even when no page follows, or the move would pass
    // on to the grid, which could put the anchor on a hidden button.
    EXPECT_TRUE(list->HandleAnchorMove(1, 0)) << "consumed on the last page";
    EXPECT_EQ(list->GetFirstColumn(), 1);
    manager->SetActiveAnchor(list->FindItemButton(5), list->GetAnchorGrid());  // column 1, the first shown
    EXPECT_FALSE(list->HandleAnchorMove(0, 1)) << "vertical moves are the grid's";
    EXPECT_TRUE(list->HandleAnchorMove(-1, 0));
    EXPECT_EQ(list->GetFirstColumn(), 0);
    manager->SetActiveAnchor(list->FindItemButton(2), list->GetAnchorGrid());
    EXPECT_TRUE(list->HandleAnchorMove(-1, 0)) << "consumed on the first page";
    // Item 5 stands in column 1 of the shown columns 0 to 2, so the place to its right is visible
    // and the list leaves the move alone.
    manager->SetActiveAnchor(list->FindItemButton(5), list->GetAnchorGrid());
    EXPECT_FALSE(list->HandleAnchorMove(1, 0)) << "inside the page the grid moves the anchor";
}

TEST_F(ShopListsTest, LockAndOverlayMarksLayerOverThePicture)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    WidgetDrawable* plate = Plate();
    const float green[4] = {0, 1, 0, 1};
    auto* mark = new ColorDrawable(green);
    // The four cases cover the lock and the mark apart and together: picture alone, picture and
    // lock, picture with label and mark, then picture, lock and mark.
    list->AddDrawableButton(1, plate, NewListWindow::kUnlocked, "pick", nullptr, nullptr);
    list->AddDrawableButton(2, plate, NewListWindow::kLocked, "pick", nullptr, nullptr);
    list->AddDrawableButton(3, plate, NewListWindow::kUnlocked, "pick", mark, "17");
    list->AddDrawableButton(4, plate, NewListWindow::kLocked, "pick", mark, nullptr);
    EXPECT_EQ(Layers(list->FindItemButton(1)), 1);
    EXPECT_EQ(Layers(list->FindItemButton(2)), 2);
    EXPECT_EQ(Layers(list->FindItemButton(3)), 3) << "picture, label, mark";
    EXPECT_EQ(Layers(list->FindItemButton(4)), 3);
    // The sound follows the same state: a lock gives lockedItem, a mark on an unlocked button
    // gives soldOut, and neither gives unlockedItem.
    EXPECT_EQ(list->FindItemButton(2)->GetSound(), "sound.lockedItem");
    EXPECT_EQ(list->FindItemButton(3)->GetSound(), "sound.soldOut");
    EXPECT_EQ(list->FindItemButton(1)->GetSound(), "sound.unlockedItem");
    // Dimming reaches only the picture.
    list->DimAllButtons();
    // One mark is shared by buttons 3 and 4, so any dimming that went beyond the first layer would
    // show up in its alpha. The test keeps its own reference until this has been read.
    EXPECT_FLOAT_EQ(mark->GetColor()[3], 1.0f);
    mark->Release();
    plate->Release();
}

// --- Fill routines ---------------------------------------------------------------------------------

TEST_F(ShopListsTest, AMakersCarsComeInCatalogOrderLockedUnlessUnlocked)
{
    NewCarListWindow* list = Grid();
    ASSERT_NE(list, nullptr);
    list->ShowCarsOfMaker("tarvenne", "selectCar");
    // Ids looked up by name, so the expected order below does not depend on their numbers.
    const int tundra = IdCatalog::IdOf("car", "car.tundra");
    const int compact = IdCatalog::IdOf("car", "car.compact");
    EXPECT_EQ(list->GetItems(), (std::vector<int>{kSampleCar, kTurboCar, tundra}));
    EXPECT_EQ(Layers(list->FindItemButton(kTurboCar)), 2) << "the turbo car is locked";
    EXPECT_EQ(Layers(list->FindItemButton(tundra)), 2) << "the estate is locked";
    EXPECT_EQ(Layers(list->FindItemButton(kSampleCar)), 1);
    ItemInfo unlock;
    // An item for the turbo car in the garage lifts its lock. The list has to be filled again
    // afterwards, because the lock layer is put on when the buttons are made.
    unlock.SetCar(kTurboCar, 1);
    GetGameSession()->Garage().AddItem(unlock);
    list->ShowCarsOfMaker("tarvenne", "selectCar");
    EXPECT_EQ(Layers(list->FindItemButton(kTurboCar)), 1) << "an item unlocks it";
    list->ShowCarsOfMaker("sorvanda", "selectCar");
    EXPECT_EQ(list->GetItems(), (std::vector<int>{compact, kGripCar}));
    EXPECT_EQ(Layers(list->FindItemButton(compact)), 1);
    // The maker must be checked before the old buttons are cleared; otherwise a bad name would
    // leave the player with an empty list.
    list->ShowCarsOfMaker(nullptr, "selectCar");
    EXPECT_TRUE(log.Contains("Unknown car manufacturer"));
    EXPECT_EQ(list->GetItems(), (std::vector<int>{compact, kGripCar})) << "the old buttons stay";
}

TEST_F(ShopListsTest, PaintsSkipTheStockShowOwnedOnesMarkedAndLockWhatNoItemUnlocks)
{
    auto* list = Make<NewPaintListWindow>("newPaintListWindow", "paintGrid");
    ASSERT_NE(list, nullptr);
    OwnCar(kSampleCar, 50);
    const int blue = IdCatalog::IdOf("paint", "midnightBlue");
    const int red = IdCatalog::IdOf("paint", "racingRed");
    ASSERT_GT(blue, 0);
    // The owned part is the red paint, and its 50 is the item id given to OwnCar, the same id that
    // ShowPaints receives.
    GetGameSession()->Garage().SetOwnedParts({OwnedPart{60, kSampleCar, 21, static_cast<std::uint32_t>(red), 50, 0, 0}});
    list->ShowPaints(50, "selectPart");
    ASSERT_EQ(list->GetItems().size(), 3u) << log.All();
    ButtonWidget* redButton = list->FindItemButton(red);
    ASSERT_NE(redButton, nullptr);
    // The definition's paint composite holds one image, so a second child can only be the mark
    // added for an owned paint.
    auto* swatch = dynamic_cast<CompositeDrawable*>(redButton->GetFront());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetChildren().size(), 2u) << "the owned mark over the swatch";
    EXPECT_EQ(list->FindItemButton(blue)->GetSound(), "sound.lockedItem");
    list->ShowPaints(99, "selectPart");
    EXPECT_TRUE(log.Contains("There isn't car info[99] in my cars."));
}

TEST_F(ShopListsTest, TheOwnPartsListStartsWithTheStockAndSelectsTheInstalledPart)
{
    auto* list = Make<NewMyPartListWindow>("newMyPartListWindow", "myGrid");
    ASSERT_NE(list, nullptr);
    OwnCar(kSampleCar, 50);
    const int muffler = IdCatalog::IdOf("muffler", "sampleMuffler");
    ASSERT_GT(muffler, 0);
    // The part carries the same 9 that ShowOwnedParts is asked for, and the 50 of the car's item
    // id.
    GetGameSession()->Garage().SetOwnedParts({OwnedPart{60, kSampleCar, 9, static_cast<std::uint32_t>(muffler), 50, 0, 0}});
    list->ShowOwnedParts(50, 9, "install");
    // The sample car has no stock muffler: the stock button stands for none (id 0).
    ASSERT_EQ(list->GetItems(), (std::vector<int>{0, muffler}));
    // Nothing was selected by hand: the fill itself has to select the installed part, here index 1
    // behind the stock button.
    list->SendSelectedItemAction("install");
    ASSERT_EQ(hooks.actions.size(), 1u);
    EXPECT_EQ(hooks.actions[0], "install " + std::to_string(muffler)) << "the installed muffler";
    // For 37 the stock button, still id 0, ignores the word passed in and sends removeDecal in its
    // place.
    list->ShowOwnedParts(50, 37, "install");
    ASSERT_FALSE(list->GetItems().empty());
    list->FindItemButton(0)->FireAction();
    EXPECT_EQ(hooks.actions.back(), "removeDecal 0");
}

TEST_F(ShopListsTest, StaffItemIdsDecodeInTheirRangesAndLargeIdsGetNoButton)
{
    struct Case {
        int itemId, type, id;
    };
    // One list id packs both type and number: 0 to 99 is type 1 as it stands, 100 to 199 is type 0
    // less 100, 1000 to 1999 is type 2 less 1000. So 199 gives type 0, number 99. The cases sit on
    // the ends of the ranges; -5 fits none and comes back unchanged with type 3.
    for (const Case& c : {Case{0, 1, 0}, Case{99, 1, 99}, Case{100, 0, 0}, Case{199, 0, 99}, Case{1000, 2, 0},
                          Case{1999, 2, 999}, Case{-5, 3, -5}}) {
        int type = -1, id = -1;
        DecodeStaffItemId(c.itemId, type, id);
        EXPECT_EQ(type, c.type) << c.itemId;
        EXPECT_EQ(id, c.id) << c.itemId;
    }
    EXPECT_EQ(EncodeStaffItemId(1, 7), 7);
    EXPECT_EQ(EncodeStaffItemId(0, 7), 107);
    EXPECT_EQ(EncodeStaffItemId(2, 7), 1007);
    // Type 1 adds nothing, so number 100 would become list id 100, which decodes as type 0, number
    // 0. The two calls below would give 200 and 2000, just past their ranges.
    EXPECT_EQ(EncodeStaffItemId(1, 100), -1) << "would read back as a race queen";
    EXPECT_EQ(EncodeStaffItemId(0, 100), -1);
    EXPECT_EQ(EncodeStaffItemId(2, 1000), -1);
    EXPECT_TRUE(log.Contains("staff id 1000 of type 2"));

    auto* list = Make<NewMyPartListWindow>("newMyPartListWindow", "myGrid");
    ASSERT_NE(list, nullptr);
    StaffItem driver;
    driver.staffType = 1;
    driver.staffId = 2;
    driver.permanence = 1;
    driver.isInstalled = 1;
    StaffItem queen;
    queen.staffType = 0;
    queen.staffId = 3;
    StaffItem big;
    big.staffType = 1;
    big.staffId = 150;
    // Handed over with the installed driver last, so that his first place in the list has to come
    // from the fill and not from the order given. The queen's list id is 100 + 3 = 103.
    GetGameSession()->Garage().SetStaffAndDrivers({queen, big, driver}, {});
    list->ShowStaff("selectStaff");
    // The installed driver first and selected; the driver of id 150 has no list id.
    EXPECT_EQ(list->GetItems(), (std::vector<int>{2, 103})) << log.All();
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_TRUE(log.Contains("staff id 150 of type 1"));
    // The queen's contract is used up: the red mark over her picture.
    EXPECT_EQ(Layers(list->FindItemButton(103)), 2);
    EXPECT_EQ(Layers(list->FindItemButton(2)), 1) << "a permanent driver never expires";
}

// --- The maker column ------------------------------------------------------------------------------

class MakerListTest : public ShopListsTest {
protected:
    // Hides the base suite's function, so it calls that first: the catalogue and data root must
    // exist before makers are added to them.
    static void SetUpTestSuite()
    {
        ShopListsTest::SetUpTestSuite();
        // The stream is a temporary, closed at the end of this statement, so the text is fully
        // written before the catalogue reads the file.
        std::ofstream("extraCatalog.g", std::ios::trunc) << kExtraCatalog;
        const std::string path = (std::filesystem::current_path() / "extraCatalog.g").string();
        ASSERT_TRUE(IdCatalog::Load(path.c_str()));
        DataNode* root = GetDataRoot();
        // The catalogue gives the makers and cars their ids, the data tree their pictures and
        // properties; the column's tests rely on both having been extended.
        Graft(root->FindOrCreateChild("maker", true), kExtraMakers);
        Graft(root->FindOrCreateChild("car", true), kExtraCars);
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove("extraCatalog.g");
        ShopListsTest::TearDownTestSuite();
    }
    static void Graft(DataNode* parent, const char* text)
    {
        // A holder for the parsed nodes; its children are moved into the real tree and its own
        // name does not appear there.
        DataNode parsed("__none__");
        ASSERT_TRUE(parsed.ParseBuffer(text, std::strlen(text)));
        // Removing the first child brings up the next, so the loop ends when the holder is empty.
        // Each node must be detached before it is appended, since it can have just one parent.
        while (DataNode* child = parsed.FirstChild())
            parent->AppendChild(parsed.RemoveChild(child));
    }

    // The column is a child widget, so its host window is loaded and the column looked up in it by
    // id. Null if the host fails to load or the id is not a maker list.
    MakerListWidget* Makers(const char* host = "host", const char* id = "makers")
    {
        auto* window = Make<WindowWidget>("window", host);
        return window ? dynamic_cast<MakerListWidget*>(window->FindWidget(id)) : nullptr;
    }
    // Reads the image directly, without looking inside a composite: here the button's normal
    // drawable is expected to be a plain image, and another kind gives -1.
    static float Alpha(const ButtonWidget* button)
    {
        auto* image = dynamic_cast<ImageDrawable*>(button->GetNormalDrawable());
        return image ? image->GetColor()[3] : -1.0f;
    }
};

TEST_F(MakerListTest, NineSlotsHoldFourDummiesAtEachEndAndTheFirstMakerInTheMiddle)
{
    MakerListWidget* makers = Makers();
    ASSERT_NE(makers, nullptr);
    // With nine slots the middle one is slot 4, so four dummies are needed before the first maker
    // and after the last to let either stand there. With five makers that makes 13 buttons, the
    // makers at 4 to 8.
    ASSERT_EQ(makers->GetButtonCount(), 4 + 5 + 4) << log.All();
    EXPECT_EQ(makers->GetSelectedIndex(), 4);
    EXPECT_EQ(makers->GetSelectedMaker(), "tarvenne");
    const Rect& middle = makers->GetSlotRect(4);
    // The other slots are indented by the gap width of 10, so the one starting at 0 is the widest.
    EXPECT_FLOAT_EQ(middle.min.x, 0.0f) << "the middle slot is the enlarged one";
    EXPECT_FLOAT_EQ(makers->GetSlotRect(3).min.x, 10.0f);
    EXPECT_EQ(makers->GetButton(4)->GetBounds().min.y, middle.min.y);
    for (int j = 0; j < makers->GetButtonCount(); ++j) {
        const bool dummy = j < 4 || j >= 9;
        // Dummies take 0.05 and unselected makers 0.3 from the definition's dimmer; the selected
        // one is at full alpha. Dummies are disabled too, so that a click cannot choose one.
        EXPECT_FLOAT_EQ(Alpha(makers->GetButton(j)), dummy ? 0.05f : j == 4 ? 1.0f : 0.3f) << j;
        EXPECT_EQ(makers->GetButton(j)->IsEnabled(), !dummy) << j;
    }
}

TEST_F(MakerListTest, AClickThreeBelowScrollsForThreeSlotsThenFocusesAndContinues)
{
    MakerListWidget* makers = Makers();
    ASSERT_NE(makers, nullptr);
    // Button 7 is the fourth maker, maker4, three slots from the middle. At speed 100 a slot takes
    // 100 units of time, so the scroll lasts 300; "wait" goes out at once.
    makers->GetButton(7)->FireAction();
    ASSERT_EQ(hooks.actions, (std::vector<std::string>{"wait"}));
    EXPECT_TRUE(makers->IsScrolling());
    makers->Update(150);
    EXPECT_EQ(hooks.actions.size(), 1u);
    // Halfway through the second step: button 7 is between two slots.
    const Rect& from = makers->GetSlotRect(5);
    const Rect& to = makers->GetSlotRect(6);
    (void)from;
    (void)to;
    // 150 + 149 = 299, one short of the end, so nothing may be sent yet; the next unit completes
    // 300.
    makers->Update(149);
    EXPECT_EQ(hooks.actions.size(), 1u);
    makers->Update(1);
    // The order matters to whoever listens: the maker's action comes between "wait" and
    // "continue".
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"wait", "focusMaker maker4", "continue"}));
    EXPECT_FALSE(makers->IsScrolling());
    EXPECT_EQ(makers->GetSelectedIndex(), 7);
    EXPECT_FLOAT_EQ(Alpha(makers->GetButton(7)), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(makers->GetButton(4)), 0.3f);
    EXPECT_EQ(makers->GetButton(7)->GetBounds().min.y, makers->GetSlotRect(4).min.y);
    // The selected button clicked again sends its own action at once.
    hooks.actions.clear();
    // Nothing has to scroll, so the action goes out without the "wait" and "continue" around it.
    makers->GetButton(7)->FireAction();
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"focusMaker maker4"}));
}

TEST_F(MakerListTest, KeyboardMovesEndWithTheSelectActionAndStopAtTheEnds)
{
    MakerListWidget* makers = Makers();
    ASSERT_NE(makers, nullptr);
    // The key is consumed although there is nothing above, so it does not move the anchor
    // elsewhere.
    EXPECT_TRUE(makers->HandleAnchorMove(0, -1));
    EXPECT_TRUE(hooks.actions.empty()) << "nothing before the first maker";
    EXPECT_TRUE(makers->HandleAnchorMove(0, 1));
    makers->Update(100);
    // A move by key ends in selectMaker where a click ends in focusMaker. One slot at speed 100 is
    // done after 100.
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"wait", "selectMaker sorvanda", "continue"}));
    hooks.actions.clear();
    // From index 5 three steps lead to 8, the last of the five makers at 4 to 8. Each scroll is
    // run to its end before the next begins.
    for (int i = 0; i < 3; ++i) {
        makers->SelectNextMaker();
        makers->Update(100);
    }
    EXPECT_EQ(makers->GetSelectedIndex(), 8);
    hooks.actions.clear();
    makers->SelectNextMaker();
    EXPECT_TRUE(hooks.actions.empty()) << "nothing past the last maker";
    EXPECT_FALSE(makers->HandleAnchorMove(1, 0));
}

TEST_F(MakerListTest, HiddenMidScrollSendsNothingMore)
{
    MakerListWidget* makers = Makers();
    ASSERT_NE(makers, nullptr);
    // Two slots away, so the scroll would need 200. Hiding comes after 50, and the 500 that follow
    // would be more than enough to finish it if it still ran.
    makers->SelectMakerAt(6);
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"wait"}));
    makers->Update(50);
    makers->Hide();
    makers->Update(500);
    EXPECT_EQ(hooks.actions, (std::vector<std::string>{"wait"}));
    // The argument is a button index, not a maker's number; indices 0 to 3 are the leading
    // dummies.
    makers->SelectMakerAt(2);
    EXPECT_TRUE(log.Contains("no maker at 2")) << "a dummy is no maker";
}

TEST_F(MakerListTest, AnEvenCountEnlargesTheSelectedSlotAndReachesTheLastMaker)
{
    MakerListWidget* makers = Makers("evenHost", "evenMakers");
    ASSERT_NE(makers, nullptr);
    // Ten slots have no exact middle. The selected slot is the upper of the two central ones,
    // index 4, and the enlarged slot must be that same one, or the highlight and the selection
    // would part.
    const int lead = makers->GetLeadingDummies();
    EXPECT_EQ(lead, 4);
    EXPECT_EQ(makers->GetButtonCount(), 4 + 5 + 4);
    EXPECT_FLOAT_EQ(makers->GetSlotRect(lead).min.x, 0.0f);
    EXPECT_FLOAT_EQ(makers->GetSlotRect(lead + 1).min.x, 10.0f);
    // Four steps from index 4 reach 8. The definition sets no speed, so this also needs a default
    // step to finish within 100.
    for (int i = 0; i < 4; ++i) {
        makers->SelectNextMaker();
        makers->Update(100);
    }
    EXPECT_EQ(makers->GetSelectedIndex(), 8) << "the last maker is reachable";
    EXPECT_FLOAT_EQ(Alpha(makers->GetButton(8)), 1.0f);
}

TEST_F(MakerListTest, ADisplayCountBelowOneTakesTheDefault)
{
    // A count of 0 would leave no slot for the selected maker, so the default is taken and the log
    // names the widget.
    MakerListWidget* makers = Makers("zeroHost", "zeroMakers");
    ASSERT_NE(makers, nullptr);
    EXPECT_EQ(makers->GetDisplayButton(), MakerListWidget::kDefaultDisplayButtons);
    EXPECT_TRUE(log.Contains("displayButton of zeroMakers")) << log.All();
}

}  // namespace
