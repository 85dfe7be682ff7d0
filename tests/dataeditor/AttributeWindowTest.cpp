// The attribute window: pushing, popping and sibling moves with their notifications, a push
// refused, scrolling kept across a nested edit, repeatable lists, maps, class changes, and the
// resource file dialog a file row opens.

#include "tests/dataeditor/DataEditorTestSupport.h"
#include "device/GlDeviceHooks.h"
#include "render/RenderDevice.h"
#include "tools/dataeditor/ResourceFileDialog.h"
#include "ui/ButtonWidget.h"
#include "ui/ComboWidget.h"
#include "ui/EditWidget.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/WindowManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace editor_test;

namespace {

// The fixture finds widgets by their visible text in the window's current rows, drives them with
// Fire, and compares the data tree, the host's recorded actions and the log. A pointer taken from
// the rows belongs to the edit shown at that moment, so tests look widgets and views up again
// after pushing an edit or going up.
class AttributeWindowTest : public ::testing::Test, public EditorFixture {
protected:
    // The combo's items, in order.
    static std::vector<std::string> Items(ComboWidget* combo)
    {
        std::vector<std::string> items;
        // The texts are read from column 0 of the drop-down's own list, so this checks what the
        // user would see when opening the combo.
        ListWidget* list = combo->GetDropDown()->GetList();
        for (int i = 0; i < list->GetRowCount(); ++i)
            items.push_back(Utf16ToUtf8(list->GetCellText(i, 0)));
        return items;
    }
    // The first row widget of that class showing that text, or null.
    template <class T>
    T* RowWidget(const char16_t* text) const
    {
        for (Widget* widget : window->GetRowWidgets()) {
            // The cast also accepts classes derived from T, so with equal texts the result depends
            // on row order and on how specific T is.
            auto* found = dynamic_cast<T*>(widget);
            if (found && found->GetText() == text)
                return found;
        }
        return nullptr;
    }
    // The first button showing text on the rows after the label showing label.
    ButtonWidget* ButtonAfter(const char16_t* label, const char16_t* text) const
    {
        bool seen = false;
        for (Widget* widget : window->GetRowWidgets()) {
            auto* asLabel = dynamic_cast<LabelWidget*>(widget);
            // Until the label is found, widgets are just skipped, the label itself included.
            // Afterwards the search runs on to the end of the rows and does not stop at the next
            // label, so if the labelled row lacks such a button, one from a later row is returned.
            if (!seen) {
                // The cast to ButtonWidget keeps a button whose text equals the label from being
                // taken for the label.
                seen = asLabel && !dynamic_cast<ButtonWidget*>(widget) && asLabel->GetText() == label;
                continue;
            }
            auto* button = dynamic_cast<ButtonWidget*>(widget);
            if (button && button->GetText() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(AttributeWindowTest, PrevIsDisabledOnTheFirstOfThreeAndNextMovesWithItsNotifications)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\ntags a\ntags b\ntags c");
    ASSERT_TRUE(Push(&data, "Thing"));
    EXPECT_TRUE(Has("attrEdit Thing"));
    auto* tags = View<RepeatableAttribute>();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(Items(tags->GetCombo()), (std::vector<std::string>{"tags 1", "tags 2", "tags 3"}));
    // The first Edit button in row order is the one of the tags list, and the list starts on its
    // first item, so this opens the first tags node.
    Fire(RowWidget<ButtonWidget>(u"Edit"));
    ASSERT_EQ(window->GetEditCount(), 2);
    EXPECT_EQ(window->GetCurrentEdit()->data, data.FindChild("tags"));
    ASSERT_NE(window->GetPrevButton(), nullptr);
    EXPECT_FALSE(window->GetPrevButton()->IsEnabled());
    EXPECT_TRUE(window->GetNextButton()->IsEnabled());
    // Earlier notifications are dropped so that the exact comparison below covers the Next button
    // alone.
    host.actions.clear();
    Fire(window->GetNextButton());
    // The selection is reported before the edit. Paths count from 0 while the combo's labels count
    // from 1, so tags[1] is the item shown as "tags 2".
    EXPECT_EQ(host.actions, (std::vector<std::string>{"attrSelected tags[1] string", "attrEdit string"}));
    EXPECT_EQ(window->GetCurrentEdit()->data, data.FindPath("tags[1]"));
    EXPECT_TRUE(window->GetPrevButton()->IsEnabled());
    // Up shows the list on the item the navigation reached.
    Fire(window->GetUpButton());
    EXPECT_EQ(window->GetEditCount(), 1);
    EXPECT_EQ(View<RepeatableAttribute>()->GetCombo()->selected, 1);
}

TEST_F(AttributeWindowTest, APushOfAnUnknownTypeChangesNothingButCommitsTheRows)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x");
    ASSERT_TRUE(Push(&data, "Thing"));
    // This is a copy of the view pointers, not a reference. Comparing it after the refused push
    // shows that the same views are still in place and were not rebuilt.
    const std::vector<DataView*> views = window->GetViews();
    auto* count = View<TextAttribute>(0);
    // The edit is changed without firing it, so the 42 expected in the data further down checks
    // that a push writes pending rows back even when it is then refused.
    count->GetView()->GetEdit()->SetText(u"42");
    DataNode other("other");
    EXPECT_FALSE(Push(&other, "nope"));
    EXPECT_TRUE(log.Has("Unable to find type: 'nope'")) << log.All();
    EXPECT_EQ(window->GetEditCount(), 1);
    EXPECT_EQ(window->GetViews(), views);
    EXPECT_STREQ(data.GetString("count", ""), "42");
    // Null data and an empty type name are refused with messages of their own, and the edit count
    // stays at 1 through all three refusals.
    EXPECT_FALSE(Push(nullptr, "Thing"));
    EXPECT_TRUE(log.Has("PushEdit called with desc.data set to NULL."));
    EXPECT_FALSE(Push(&other, ""));
    EXPECT_TRUE(log.Has("PushEdit called with an empty desc.typeName."));
    EXPECT_EQ(window->GetEditCount(), 1);
}

TEST_F(AttributeWindowTest, TheScrollOffsetComesBackAfterANestedEditAndRowsThatFitDoNotScroll)
{
    // A height of 200 makes the rows of a Thing overflow. The content has to exceed the window by
    // at least 60 for the scroll below to reach its full distance, so shortening the Thing type
    // can break this test.
    window->SetBounds(0.0f, 0.0f, 400.0f, 200.0f);
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\npoint ( x 1, y 2 )");
    ASSERT_TRUE(Push(&data, "Thing"));
    EXPECT_GT(window->ContentExtent(), 200.0f);
    ButtonWidget* edit = ButtonAfter(u"point", u"Edit");
    ASSERT_NE(edit, nullptr);
    const float y = edit->GetBounds().min.y;
    window->ScrollBy(60.0f);
    EXPECT_FLOAT_EQ(window->GetScrollOffset(), 60.0f);
    // The y axis points up: scrolling down by 60 moves the rows up, which adds 60 to their y.
    EXPECT_FLOAT_EQ(edit->GetBounds().min.y, y + 60.0f);
    Fire(edit);  // the point's own edit
    ASSERT_EQ(window->GetEditCount(), 2);
    // Two rows fit: no range, the wheel moves nothing.
    EXPECT_FLOAT_EQ(window->GetScrollOffset(), 0.0f);
    // Despite the variable's name, back() takes the last row widget. It serves as the probe for
    // whether the wheel moved the rows.
    Widget* first = window->GetRowWidgets().back();
    const float before = first->GetBounds().min.y;
    InputEvent wheel;
    wheel.type = InputEvent::kWheel;
    wheel.wheel = -1.0f;
    // The wheel event counts as handled even though there is nothing to scroll.
    EXPECT_TRUE(window->HandleMouse(wheel));
    EXPECT_FLOAT_EQ(window->GetScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(first->GetBounds().min.y, before);
    Fire(window->GetUpButton());
    // The offset belongs to the outer edit: it was 60 before the push, the nested edit had 0, and
    // going up brings back 60.
    EXPECT_FLOAT_EQ(window->GetScrollOffset(), 60.0f);
    // The wheel away from the user scrolls back up by 30 pixels; past the top is clamped.
    wheel.wheel = 1.0f;
    window->HandleMouse(wheel);
    EXPECT_FLOAT_EQ(window->GetScrollOffset(), 30.0f);
    // From 30, a move of -500 would give -470, and the offset stops at 0 instead.
    window->ScrollBy(-500.0f);
    EXPECT_FLOAT_EQ(window->GetScrollOffset(), 0.0f);
}

TEST_F(AttributeWindowTest, AddingToAListOpensTheNewItemAndUpShowsTheListOnIt)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\ntags a\ntags b");
    ASSERT_TRUE(Push(&data, "Thing"));
    // With two tags in the data the new node becomes tags[2], which the combo shows as "tags 3" at
    // index 2.
    Fire(ButtonAfter(u"tags", u"Add"));
    ASSERT_EQ(window->GetEditCount(), 2);
    EXPECT_EQ(window->GetCurrentEdit()->data, data.FindPath("tags[2]"));
    EXPECT_EQ(window->GetCurrentEdit()->typeName, "string");
    EXPECT_TRUE(Has("attrSelected tags[2] string"));
    Fire(window->GetUpButton());
    auto* tags = View<RepeatableAttribute>();
    EXPECT_EQ(Items(tags->GetCombo()), (std::vector<std::string>{"tags 1", "tags 2", "tags 3"}));
    EXPECT_EQ(tags->GetCombo()->selected, 2);
    // Del takes the selected item out.
    Fire(ButtonAfter(u"tags", u"Del"));
    // The item just added was still selected, so Del takes the count from three back to two.
    EXPECT_EQ(data.FindAll("tags[]").size(), 2u);
}

TEST_F(AttributeWindowTest, AnInlineListLaysItsItemsOutInPlaceWithAddAndDel)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\nmarks ( x 1, y 1 )\nmarks ( x 2, y 2 )");
    ASSERT_TRUE(Push(&data, "Thing"));
    // Without an index, View gives the tags list. The marks list comes after it, hence index 1.
    auto* marks = View<RepeatableAttribute>(1);
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->IsInline());
    ASSERT_NE(RowWidget<LabelWidget>(u"#1"), nullptr);
    // Each item's fields, indented by 10 under the list's label.
    const float labelX = RowWidget<LabelWidget>(u"marks")->GetBounds().min.x;
    EXPECT_FLOAT_EQ(RowWidget<LabelWidget>(u"#0")->GetBounds().min.x, labelX + 10.0f);
    // Unlike the list that edits its items in a nested edit, this one shows the new item among the
    // present rows, so its label "#2" can be looked up without going up first.
    Fire(ButtonAfter(u"marks", u"Add"));
    EXPECT_EQ(data.FindAll("marks[]").size(), 3u);
    ASSERT_NE(RowWidget<LabelWidget>(u"#2"), nullptr);
    // The first Del after the label "#0" belongs to the first item. Removing it moves the others
    // down: the item with x 2 becomes index 0, the added one becomes "#1", and the label "#2"
    // disappears.
    Fire(ButtonAfter(u"#0", u"Del"));
    const std::vector<DataNode*> left = data.FindAll("marks[]");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_STREQ(left[0]->GetString("x", ""), "2");
    EXPECT_EQ(RowWidget<LabelWidget>(u"#2"), nullptr);
    EXPECT_TRUE(Has("attrModified"));
}

TEST_F(AttributeWindowTest, ACopiedMapEntryGoesLastAndDeletingTheLastLeavesAnEmptyCombo)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\ntable ( k ( x 1, y 2 ) )");
    ASSERT_TRUE(Push(&data, "Thing"));
    ComboWidget* keys = View<MapAttribute>()->GetMapView()->GetCombo();
    EXPECT_EQ(Items(keys), (std::vector<std::string>{"k"}));
    // The map's buttons are found through the label with its value type, Point. Copy duplicates
    // the selected entry, here k, puts the copy at the end as kCopy and opens it.
    Fire(ButtonAfter(u"Point", u"Copy"));
    EXPECT_EQ(JoinChildrenText(data.FindChild("table")), "k(x 1, y 2), kCopy(x 1, y 2)");
    ASSERT_EQ(window->GetEditCount(), 2);
    const EditFrame* entry = window->GetCurrentEdit();
    EXPECT_TRUE(entry->valueRow);
    EXPECT_TRUE(entry->navigateByPosition);
    // The entry's first row renames it: its key.
    auto* name = dynamic_cast<TextView*>(window->GetViews().front());
    ASSERT_NE(name, nullptr);
    // The new key is typed but not fired. Going up has to commit it, which renames kCopy to k2
    // while its place and its values stay.
    name->GetEdit()->SetText(u"k2");
    Fire(window->GetUpButton());
    EXPECT_EQ(JoinChildrenText(data.FindChild("table")), "k(x 1, y 2), k2(x 1, y 2)");
    // The map view is looked up again, since the pointer taken before the nested edit may no
    // longer belong to the shown rows.
    keys = View<MapAttribute>()->GetMapView()->GetCombo();
    EXPECT_EQ(Items(keys), (std::vector<std::string>{"k", "k2"}));
    EXPECT_EQ(keys->selected, 1);
    Fire(ButtonAfter(u"Point", u"Del"));
    // The first Del removed k2. Clearing here leaves just the notifications of the second Del,
    // which empties the map, for the exact comparison.
    host.actions.clear();
    Fire(ButtonAfter(u"Point", u"Del"));
    EXPECT_EQ(keys->GetItemCount(), 0);
    EXPECT_EQ(host.actions, (std::vector<std::string>{"attrModified", "attrSelected table.[1] Point"}));
    // Edit opens an entry with the map's key label on its first row.
    Fire(ButtonAfter(u"Point", u"Add"));
    // Adding must also work on the emptied map, where there is no selected entry to start from.
    EXPECT_EQ(JoinChildrenText(data.FindChild("table")), "new(x 1, y 2)");
    Fire(window->GetUpButton());
    Fire(ButtonAfter(u"Point", u"Edit"));
    EXPECT_EQ(window->GetCurrentEdit()->valueRowLabel, "point name");
}

TEST_F(AttributeWindowTest, AClassChangeKeepsEveryDeclaredFieldAddsDefaultsAndDropsTheRest)
{
    DataNode data("garage");
    data.ParseText("vehicle ( class car, wheel 1, junk 9, wheel 2, seats 2, tag t )");
    DataNode* vehicle = data.FindChild("vehicle");
    ASSERT_TRUE(Push(vehicle, "Vehicle"));
    auto* selector = View<ClassAttribute>();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(Items(selector->GetCombo()), (std::vector<std::string>{"car", "truck"}));
    EXPECT_EQ(selector->GetCombo()->selected, 0);
    // SetSelection changes the combo's state, and Fire then plays the part of the user's choice,
    // which makes the class attribute act on it.
    selector->GetCombo()->SetSelection(1);
    Fire(selector->GetCombo());
    // Truck declares wheel and tag, so both wheels and the tag stay, in their old order. Car's
    // seats and the undeclared junk go, and load, which the data lacked, is appended with its
    // default of 10.
    EXPECT_EQ(JoinChildrenText(vehicle), "class truck, wheel 1, wheel 2, tag t, load 10");
    EXPECT_TRUE(Has("attrModified vehicle"));
    EXPECT_EQ(View<ClassAttribute>()->GetCombo()->selected, 1);
    EXPECT_NE(View<RepeatableAttribute>(), nullptr);
    // Straight through the class operation: an unknown class changes nothing.
    EXPECT_FALSE(ClassAttribute::ChangeClass(vehicle, FindSchemaType("Vehicle"), "boat"));
    EXPECT_EQ(JoinChildrenText(vehicle), "class truck, wheel 1, wheel 2, tag t, load 10");
}

TEST_F(AttributeWindowTest, TheClassOfReadOnlyDataIsShownNotChanged)
{
    DataNode data("box");
    data.ParseText("class a");
    ASSERT_TRUE(Push(&data, "Sealed"));
    auto* selector = View<ClassAttribute>();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(Items(selector->GetCombo()), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(selector->GetCombo()->IsEnabled());
    // The disabled combo is fired anyway: read-only data has to hold even if a notification
    // arrives, not merely because the user can't click the widget.
    selector->GetCombo()->SetSelection(1);
    Fire(selector->GetCombo());
    EXPECT_STREQ(data.GetString("class", ""), "a");
}

TEST_F(AttributeWindowTest, AClassThatDoesNotResolveShowsBadData)
{
    DataNode data("garage");
    // The vehicle has no class child, so there is nothing to pick its fields by. The push still
    // succeeds and the rows say what is wrong.
    data.ParseText("vehicle ( wheel 1 )");
    ASSERT_TRUE(Push(data.FindChild("vehicle"), "Vehicle"));
    EXPECT_NE(RowWidget<LabelWidget>(u"Bad Data"), nullptr);
}

// The device sees a virtual screen of scale times its pixels.
class ScaledScreen : public GlDeviceHooks {
public:
    explicit ScaledScreen(int scale) : scale(scale) {}
    bool HasSceneManager() override { return true; }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        // Top is larger than bottom, so y grows upwards. At scale 2 a viewport of 1024 by 768
        // pixels spans 2048 by 1536 units, which makes one pixel two units.
        left = 0, top = 768 * scale, right = 1024 * scale, bottom = 0;
        return true;
    }
    int scale;
};

TEST_F(AttributeWindowTest, RowsFollowTheirPixelSizesTimesTheUiScaleFromTheTopOfTheWindow)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        RenderDevice device;
        ScaledScreen screen(scale);
        device.SetHooks(&screen);
        device.SetViewportSize(1024, 768);
        // The global points at a local of this loop pass. It is set before the push, because the
        // rows are laid out with the scale in force at that time, and is reset to null before the
        // device goes out of scope.
        gRenderDevice = &device;
        DataNode data("p");
        data.ParseText("x 1\ny 2");
        window->ClearEdits();
        ASSERT_TRUE(Push(&data, "Point", "Point"));
        const std::vector<Widget*>& rows = window->GetRowWidgets();
        ASSERT_EQ(rows.size(), 5u);  // header; label and edit for x; label and edit for y
        auto bounds = [&](int i) {
            const Rect& r = rows[static_cast<std::size_t>(i)]->GetBounds();
            return std::vector<float>{r.min.x, r.min.y, r.max.x, r.max.y};
        };
        // The window is 600 units high; the first row starts 5 pixels below its top.
        const float s = static_cast<float>(scale);
        const float top = 600.0f - 5.0f * s;
        // Bounds are listed as left, bottom, right, top. At scale 1 top is 595 and the header
        // covers y 570 to 595; at scale 2 top is 590 and it covers 540 to 590.
        EXPECT_EQ(bounds(0), (std::vector<float>{10 * s, top - 25 * s, 153 * s, top}));
        // Rows are stacked with gaps of 3 pixels: the header is 25 high and ends at 25, the label
        // is 20 high and runs from 28 to 48, the edit is 23 high and runs from 51 to 74, and the
        // second pair repeats this from 77.
        EXPECT_EQ(bounds(1), (std::vector<float>{20 * s, top - 48 * s, 110 * s, top - 28 * s}));
        EXPECT_EQ(bounds(2), (std::vector<float>{60 * s, top - 74 * s, 220 * s, top - 51 * s}));
        EXPECT_EQ(bounds(3), (std::vector<float>{20 * s, top - 97 * s, 110 * s, top - 77 * s}));
        EXPECT_EQ(bounds(4), (std::vector<float>{60 * s, top - 123 * s, 220 * s, top - 100 * s}));
        // The last edit ends 5 + 123 = 128 pixels below the window's top. The extent adds 8 more
        // below it, giving 136, or 272 units at scale 2.
        EXPECT_FLOAT_EQ(window->ContentExtent(), 136.0f * s);
        window->ClearEdits();
        gRenderDevice = nullptr;
    }
}

TEST_F(AttributeWindowTest, SliderAndSideButtonRowsSitBesideTheirEdits)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\nimage a.tex");
    window->SetBounds(0.0f, 0.0f, 400.0f, 2000.0f);
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* ratio = View<SliderAttribute>(1);
    ASSERT_NE(ratio, nullptr);
    const Rect& slider = ratio->GetSlider()->GetBounds();
    const Rect& edit = ratio->GetEdit()->GetBounds();
    EXPECT_FLOAT_EQ(slider.max.x - slider.min.x, 140.0f);
    EXPECT_FLOAT_EQ(slider.max.y - slider.min.y, 16.0f);
    EXPECT_FLOAT_EQ(edit.min.x, 206.0f);
    EXPECT_FLOAT_EQ(edit.max.x, 256.0f);
    // Slider and edit share their bottom edge. With heights of 16 and 23, the edit reaches 7
    // pixels higher.
    EXPECT_FLOAT_EQ(edit.min.y, slider.min.y);
    EXPECT_FLOAT_EQ(edit.max.y - edit.min.y, 23.0f);
    auto* image = View<FileAttribute>();
    const Rect& dots = image->GetButton()->GetBounds();
    const Rect& path = image->GetEdit()->GetBounds();
    // Plain edits end at x 220 in the scale test, so the button, 20 pixels wide, starts 3 pixels
    // to the right of that.
    EXPECT_FLOAT_EQ(dots.min.x, 223.0f);
    EXPECT_FLOAT_EQ(dots.max.x, 243.0f);
    EXPECT_FLOAT_EQ(dots.min.y, path.min.y + 2.0f);  // y + 5 with y three below the edit
}

// ---- The resource file dialog ----

class ResourceDialogTest : public AttributeWindowTest {
protected:
    ResourceDialogTest()
    {
        namespace fs = std::filesystem;
        // Files left by an earlier run in the working directory would show up in the exact row
        // comparisons, so the tree is rebuilt for every test.
        fs::remove_all("dlg");
        fs::create_directories("dlg/Texture/car/sub");
        fs::create_directories("dlg/Texture/car/.hidden");
        // The names are created out of order to exercise the sorting, and x.txt is there as a file
        // that the texture kind leaves out.
        for (const char* name : {"b.tga", "a.png", "c.tex", "x.txt"})
            std::ofstream("dlg/Texture/car/" + std::string(name)) << "x";
        definition.ParseText(R"(resourceDialog
    id resourceDialog
    bounds ( x 0, y 0, width 300, height 300 )
    combo ( id folderCombo, bounds ( x 0, y 270, width 150, height 24 ) )
    combo ( id kindCombo, bounds ( x 150, y 270, width 150, height 24 ) )
    list
        id fileList
        bounds ( x 0, y 0, width 300, height 260 )
        column ( type string, width 10 )
        column ( type string, width 90 )
)");
        dialog = new ResourceFileDialog();
        // A constructor cannot use the ASSERT macros, since they return from the function, so a
        // failed load is recorded here and the test goes on.
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(definition.FirstChild(), dialog));
    }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        ListWidget* list = dialog->GetList();
        for (int i = 0; i < list->GetRowCount(); ++i) {
            const char16_t* mark = list->GetCellText(i, 0);
            const char16_t* name = list->GetCellText(i, 1);
            // A folder row carries a mark in column 0 and comes out as "* sub"; a file row has a
            // null or empty mark and comes out as its bare name.
            rows.push_back((mark && *mark ? Utf16ToUtf8(mark) + " " : std::string()) +
                           (name ? Utf16ToUtf8(name) : std::string()));
        }
        return rows;
    }
    DataNode definition{"ui"};
    ResourceFileDialog* dialog = nullptr;  // the window manager's
};

TEST_F(ResourceDialogTest, FoldersFirstThenTheKindsFilesInOneSortedList)
{
    dialog->Open("dlg", "texture");
    EXPECT_TRUE(dialog->SetFolder("./Texture/car"));
    dialog->Refresh();
    EXPECT_EQ(dialog->GetComponents(), (std::vector<std::string>{"dlg", "Texture", "car"}));
    // The combo lists the path from the innermost folder out to the root, the reverse of the
    // components.
    EXPECT_EQ(Items(dialog->GetFolderCombo()), (std::vector<std::string>{"car", "Texture", "dlg"}));
    EXPECT_EQ(dialog->GetCurrentPath(), "dlg/Texture/car");
    // The folder .hidden is missing from the rows, as is x.txt, which is no texture. The mark
    // doesn't affect the order of files: folders come first, then the names in sequence.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"* sub", "a.png", "b.tga", "c.tex"}));
    // A kind outside the table lists every file.
    dialog->Open("dlg", "sound");
    dialog->SetFolder("Texture/car");
    dialog->Refresh();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"* sub", "a.png", "b.tga", "c.tex", "x.txt"}));
    // A folder that climbs out is refused.
    EXPECT_FALSE(dialog->SetFolder("../../etc"));
    EXPECT_FALSE(dialog->SetFolder("/etc"));
    // A refused folder leaves the current one as it was, so the three components dlg, Texture and
    // car remain.
    EXPECT_EQ(dialog->GetComponents().size(), 3u);
}

TEST_F(ResourceDialogTest, AStarRowOpensItsFolderTheFolderComboGoesUpAndAFileGoesToTheTarget)
{
    EditWidget target;
    dialog->Open("dlg", "texture");
    dialog->SetFolder("Texture");
    dialog->Refresh();
    dialog->SetTarget(&target, "setText");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"* car"}));
    dialog->GetList()->SelectRow(0);
    Fire(dialog->GetList());
    EXPECT_EQ(dialog->GetCurrentPath(), "dlg/Texture/car");
    // Up to the root, and no further.
    dialog->GetFolderCombo()->SetSelection(2);
    Fire(dialog->GetFolderCombo());
    EXPECT_EQ(dialog->GetComponents(), (std::vector<std::string>{"dlg"}));
    dialog->GoUpTo(0);
    EXPECT_EQ(dialog->GetComponents(), (std::vector<std::string>{"dlg"}));
    // OpenFolder goes down one level at a time. No Refresh follows, yet row 2 must be b.tga, so
    // opening a folder has to refill the list itself.
    dialog->OpenFolder("Texture");
    dialog->OpenFolder("car");
    dialog->GetList()->SelectRow(2);  // "* sub", "a.png", "b.tga"
    Fire(dialog->GetList());
    EXPECT_EQ(std::u16string(target.GetText()), u"dlg/Texture/car/b.tga");
    // Choosing a file sends its path and lets go of the target, so a later choice can't write into
    // this edit again.
    EXPECT_EQ(dialog->GetTarget(), nullptr);
}

TEST_F(ResourceDialogTest, TheFileRowOpensTheDialogOnModInItsFolderWithoutTheSourceTree)
{
    // This is a precondition on the working directory: the test expects the root "mod", which the
    // dialog gets when the source tree is absent.
    ASSERT_FALSE(std::filesystem::exists("../Asset"));
    DataNode data("thing");
    data.ParseText("folder ./Texture/car\nraw 1\ncount 2\nratio 0.5\nlocked x\nimage a.tex");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* image = View<FileAttribute>();
    Fire(image->GetButton());
    EXPECT_EQ(dialog->GetComponents(), (std::vector<std::string>{"mod", "Texture", "car"}));
    EXPECT_EQ(dialog->GetKind(), "texture");
    EXPECT_EQ(dialog->GetTarget(), image->GetEdit());
    // The chosen path comes back through the edit: root and folder taken off.
    DataNode action("setText");
    // The action is built by hand in the form the edit receives from the dialog: a setText node
    // whose child is named with the path.
    action.AppendChild(new DataNode("../Asset/Texture/car/b.tga"));
    image->GetEdit()->HandleAction(dialog, &action);
    // The "../Asset" root and the data's folder "./Texture/car" are both removed, although the
    // dialog itself was opened on mod, so the data keeps just the file name.
    EXPECT_STREQ(data.GetString("image", ""), "b.tga");
}

}  // namespace
