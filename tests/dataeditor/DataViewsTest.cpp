// The rows of the data editor: the class each schema field gets, reading and writing keys, the
// pending key of an optional text, the slider's rounding and range, the default choice, file
// paths inside the source tree, data text that does not parse, and the schema sort.

#include "tests/dataeditor/DataEditorTestSupport.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/ColorPicker.h"
#include "ui/ComboWidget.h"
#include "ui/EditWidget.h"
#include "ui/NumberSlider.h"

#include <gtest/gtest.h>

#include "core/Text.h"
#include "core/Vector.h"

#include <cctype>
#include <typeinfo>

using namespace editor_test;

namespace {

class DataViewsTest : public ::testing::Test, public EditorFixture {};

std::u16string Text(EditWidget* edit)
{
    return edit ? std::u16string(edit->GetText()) : std::u16string(u"<none>");
}

// The names of the node's children, in order.
std::string Children(const DataNode* node)
{
    std::string names;
    for (DataNode* child = node->FirstChild(); child; child = child->Next())
        names += (names.empty() ? "" : " ") + child->NameString();
    return names;
}

TEST_F(DataViewsTest, EachFieldGetsTheRowItsSchemaEntryChooses)
{
    DataNode data("thing");
    data.ParseText("raw 5\nlevel 1\ntags a\ntags b\ncount 3\nratio 0.5\nlocked fixed\npoint ( x 1, y 2 )\n"
                   "spot ( x 3, y 4 )");
    ASSERT_TRUE(Push(&data, "Thing"));
    std::vector<std::string> kinds;
    for (DataView* view : window->GetViews()) {
        auto* attribute = dynamic_cast<Attribute*>(view);
        const std::string name = attribute ? attribute->GetFieldName() : std::string("?");
        const char* cls = typeid(*view).name();
        // Only the class name, without the mangling's length prefix.
        std::string shown = cls;
        while (!shown.empty() && std::isdigit(static_cast<unsigned char>(shown[0])))
            shown.erase(0, 1);
        kinds.push_back(name + ":" + shown);
    }
    // The inline point's own fields come right after it.
    EXPECT_EQ(kinds, (std::vector<std::string>{
                         "raw:DataStringAttribute",      // the "string" hint first
                         "level:SliderAttribute",        // the "slider" hint
                         "tags:RepeatableAttribute",     // repeatable
                         "tint:ColorAttribute",          // the type named "color", a struct
                         "blob:DataStringAttribute",     // data
                         "table:MapAttribute",           // map
                         "count:TextAttribute",          // number
                         "weather:ChoiceAttribute",      // dataRef
                         "title:TextAttribute",          // string
                         "point:InstanceAttribute",      // struct
                         "speed:ChoiceAttribute",        // enum
                         "flag:VoidAttribute",           // void
                         "image:FileAttribute",          // file
                         "rawList:DataStringAttribute",  // repeatable with "string": raw text
                         "on:BoolAttribute",             // bool: a check
                         "body:ChoiceAttribute",         // variant
                         "ratio:SliderAttribute",
                         "spot:InstanceAttribute",
                         "x:TextAttribute",
                         "y:TextAttribute",
                         "locked:TextAttribute",
                         "marks:RepeatableAttribute",    // inline: its items' rows are its own
                     }));
    // Hidden, list-kind and untyped fields get no row; nothing of that is logged (the slider's
    // arrow picture, which this folder lacks, may be).
    for (const std::string& line : log.Errors())
        EXPECT_NE(line.find("Failed to open"), std::string::npos) << line;
    // The read-only field is shown but cannot be edited.
    auto* locked = View<TextAttribute>(4);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetFieldName(), "locked");
    EXPECT_FALSE(locked->GetView()->GetEdit()->IsEnabled());
}

TEST_F(DataViewsTest, AnOptionalTextJoinsTheDataOnlyThroughItsOwnEditAndLeavesItWhenEmptied)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0\nlocked x");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* title = View<TextAttribute>(1);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetFieldName(), "title");
    EXPECT_EQ(data.FindChild("title"), nullptr);
    EXPECT_EQ(Text(title->GetView()->GetEdit()), u"");
    // Another row's widget acts: no empty key appears (a click elsewhere wrote every missing key).
    auto* count = View<TextAttribute>(0);
    count->GetView()->GetEdit()->SetText(u"7");
    Fire(count->GetView()->GetEdit(), "attrModified");
    EXPECT_EQ(data.GetString("count", ""), std::string("7"));
    EXPECT_EQ(data.FindChild("title"), nullptr);
    EXPECT_TRUE(Has("attrModified count.7")) << testing::PrintToString(host.actions);
    // Its own edit: typed "x" and left.
    title->GetView()->GetEdit()->SetText(u"x");
    Fire(title->GetView()->GetEdit(), "attrModified");
    EXPECT_EQ(data.GetString("title", "missing"), std::string("x"));
    // Emptied: gone at the next notification.
    title->GetView()->GetEdit()->SetText(u"");
    EXPECT_NE(data.FindChild("title"), nullptr);
    window->NotifyModified();
    EXPECT_EQ(data.FindChild("title"), nullptr);
}

TEST_F(DataViewsTest, ARowWritesOnlyWhatWasEditedAndCutsNothing)
{
    DataNode data("thing");
    const std::string longText(5000, 'a');
    data.ParseText(("raw 1\ncount 2\nratio 0.25\nlocked x\ntitle \"" + longText + " \xED\x95\x9C\"").c_str());
    ASSERT_TRUE(Push(&data, "Thing"));
    const std::string before = FormatDocument(&data);
    // Notifications commit every row: the rows nobody edited leave their keys as they stand.
    window->NotifyModified();
    window->NotifyModified();
    EXPECT_EQ(FormatDocument(&data), before);
    // A long value (and its last, multi-byte character) survives editing another row.
    auto* count = View<TextAttribute>(0);
    count->GetView()->GetEdit()->SetText(u"9");
    Fire(count->GetView()->GetEdit(), "attrModified");
    EXPECT_EQ(data.GetString("title", ""), longText + " \xED\x95\x9C");
    // And its own edit writes it whole.
    auto* title = View<TextAttribute>(1);
    const std::u16string longer = std::u16string(3000, u'b') + u"\uD55C";
    title->GetView()->GetEdit()->SetText(longer.c_str());
    window->NotifyModified();
    EXPECT_EQ(data.GetString("title", ""), std::string(3000, 'b') + "\xED\x95\x9C");
}

TEST_F(DataViewsTest, TheWholeNumberSliderRoundsToTheNearestClampsAndStoresWhatItShows)
{
    DataNode data("thing");
    data.ParseText("raw 1\nlevel 0\ncount 2\nratio 0.5\nlocked x");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* level = View<SliderAttribute>(0);
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(level->GetMinimum(), -5.0f);
    EXPECT_FLOAT_EQ(level->GetMaximum(), 5.0f);
    struct Case {
        const char16_t* typed;
        const char16_t* shown;
    };
    for (const Case& c : {Case{u"2.5", u"3"}, Case{u"-2.6", u"-3"}, Case{u"9", u"5"}, Case{u"-2.4", u"-2"}}) {
        level->GetEdit()->SetText(c.typed);
        Fire(level->GetEdit(), "attrModified");
        EXPECT_EQ(Text(level->GetEdit()), c.shown);
        EXPECT_EQ(Utf8ToUtf16(data.GetString("level", "")), c.shown);
    }
    EXPECT_TRUE(Has("attrModified thing")) << testing::PrintToString(host.actions);
    // Typed but not yet left: a commit from elsewhere still stores it as the row would show it.
    level->GetEdit()->SetText(u"-7.2");
    window->NotifyModified();
    EXPECT_EQ(data.GetString("level", ""), std::string("-5"));
    // The slider itself.
    level->GetSlider()->value = 1.4f;
    Fire(level->GetSlider());
    EXPECT_EQ(data.GetString("level", ""), std::string("1"));
    // A number type without bounds runs from 0 to 1.
    auto* ratio = View<SliderAttribute>(1);
    ASSERT_NE(ratio, nullptr);
    EXPECT_FLOAT_EQ(ratio->GetMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(ratio->GetMaximum(), 1.0f);
    ratio->GetEdit()->SetText(u"0.3333");
    Fire(ratio->GetEdit(), "attrModified");
    EXPECT_EQ(data.GetString("ratio", ""), std::string("0.333"));
}

TEST_F(DataViewsTest, TheSliderOfAMissingOptionalKeyOffersAddAndDelRemovesIt)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* level = View<SliderAttribute>(0);
    ASSERT_NE(level->GetButton(), nullptr);
    EXPECT_EQ(level->GetEdit(), nullptr);
    Fire(level->GetButton());
    EXPECT_STREQ(data.GetString("level", "missing"), "0");
    level = View<SliderAttribute>(0);
    ASSERT_NE(level->GetEdit(), nullptr);
    Fire(level->GetButton());
    EXPECT_EQ(data.FindChild("level"), nullptr);
}

TEST_F(DataViewsTest, UseDefaultRemovesTheKeyAndShowsTheDefaultInGrey)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\nspeed fast");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* speed = View<ChoiceAttribute>(1);
    ASSERT_NE(speed, nullptr);
    ASSERT_EQ(speed->GetFieldName(), "speed");
    EXPECT_EQ(speed->GetValues(), (std::vector<std::string>{"fast", "slow"}));
    ComboWidget* combo = speed->GetCombo();
    ASSERT_EQ(combo->GetItemCount(), 3);
    EXPECT_EQ(combo->selected, 0);
    EXPECT_FLOAT_EQ(combo->GetColor()[0], 0.0f);
    combo->SetSelection(2);  // "<Use Default>"
    Fire(combo);
    EXPECT_EQ(data.FindChild("speed"), nullptr);
    EXPECT_EQ(combo->selected, 1);  // the default, "slow"
    EXPECT_FLOAT_EQ(combo->GetColor()[0], 0.4f);
    EXPECT_TRUE(Has("attrModified")) << testing::PrintToString(host.actions);
    combo->SetSelection(0);
    Fire(combo);
    EXPECT_STREQ(data.GetString("speed", ""), "fast");
    EXPECT_FLOAT_EQ(combo->GetColor()[0], 0.0f);
    EXPECT_TRUE(Has("attrModified speed"));
}

TEST_F(DataViewsTest, AReferenceListsTheChildrenOfItsPathAndOneWithoutAPathStaysEmpty)
{
    DataNode* root = GetDataRoot();
    ASSERT_NE(root, nullptr);
    auto* skies = new DataNode("skies");
    skies->ParseText("clearNoon ( a 1 )\novercast ( a 2 )");
    root->AppendChild(skies);
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\nweather overcast");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* weather = View<ChoiceAttribute>(0);
    EXPECT_EQ(weather->GetValues(), (std::vector<std::string>{"clearNoon", "overcast"}));
    EXPECT_EQ(weather->GetCombo()->selected, 1);
    delete root->RemoveChild(skies);
}

TEST_F(DataViewsTest, AFilePathLosesTheSourceRootAndTheFolderAndMayNotLeaveTheTree)
{
    DataNode data("thing");
    data.ParseText("folder Texture/car\nraw 1\ncount 2\nratio 0.5\nlocked x");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* image = View<FileAttribute>(0);
    ASSERT_NE(image, nullptr);
    image->GetEdit()->SetText(u"../Asset/Texture/car/a.tex");
    Fire(image->GetEdit(), "attrModified");
    EXPECT_STREQ(data.GetString("image", ""), "a.tex");
    EXPECT_EQ(Text(image->GetEdit()), u"a.tex");
    // Backslashes are separators.
    image->GetEdit()->SetText(u"..\\Asset\\Texture\\car\\sub\\b.tex");
    Fire(image->GetEdit(), "attrModified");
    EXPECT_STREQ(data.GetString("image", ""), "sub/b.tex");
    // Climbing out or an absolute path: refused with one line, the value kept.
    const std::size_t errorsBefore = log.Errors().size();
    for (const char16_t* bad : {u"../../etc/passwd", u"/etc/passwd", u"Texture/../../x.tex"}) {
        image->GetEdit()->SetText(bad);
        Fire(image->GetEdit(), "attrModified");
        EXPECT_STREQ(data.GetString("image", ""), "sub/b.tex");
    }
    EXPECT_EQ(log.Errors().size() - errorsBefore, 3u) << log.All();
    EXPECT_EQ(StripSourcePrefix("./Texture/car/a.tex", "./Texture/car/"), "a.tex");
    EXPECT_EQ(StripSourcePrefix("Texture/carpet/a.tex", "Texture/car"), "Texture/carpet/a.tex");
}

TEST_F(DataViewsTest, MalformedDataTextKeepsTheOldValueWithOneLine)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x\nblob ( a, b )");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* blob = View<DataStringAttribute>(1);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(Text(blob->GetEdit()), u"a, b");
    const int before = static_cast<int>(log.Errors().size());
    blob->GetEdit()->SetText(u"( unclosed");
    Fire(blob->GetEdit(), "attrModified");
    EXPECT_EQ(JoinChildrenText(data.FindChild("blob")), "a, b");
    EXPECT_EQ(static_cast<int>(log.Errors().size()), before + 1) << log.All();
    // A sound text replaces it in place.
    blob->GetEdit()->SetText(u"c, d, e");
    Fire(blob->GetEdit(), "attrModified");
    EXPECT_EQ(JoinChildrenText(data.FindChild("blob")), "c, d, e");
    EXPECT_EQ(Children(&data), "raw count ratio locked blob");
    // Emptied in an optional field: removed.
    blob->GetEdit()->SetText(u"");
    Fire(blob->GetEdit(), "attrModified");
    EXPECT_EQ(data.FindChild("blob"), nullptr);
    // The required raw field keeps its value when emptied.
    auto* raw = View<DataStringAttribute>(0);
    raw->GetEdit()->SetText(u"");
    Fire(raw->GetEdit(), "attrModified");
    EXPECT_STREQ(data.GetString("raw", ""), "1");
    EXPECT_TRUE(log.Has("AttributeValue 'raw' is not optional")) << log.All();
}

TEST_F(DataViewsTest, VoidBoolAndColourRowsWriteTheirKeys)
{
    DataNode data("thing");
    data.ParseText("raw 1\ncount 2\nratio 0.5\nlocked x");
    ASSERT_TRUE(Push(&data, "Thing"));
    auto* flag = View<VoidAttribute>(0);
    flag->GetCheck()->isChecked = true;
    Fire(flag->GetCheck());
    ASSERT_NE(data.FindChild("flag"), nullptr);
    EXPECT_EQ(data.FindChild("flag")->FirstChild(), nullptr);
    auto* on = View<BoolAttribute>(0);
    EXPECT_FALSE(on->GetCheck()->isChecked);
    on->GetCheck()->isChecked = true;
    Fire(on->GetCheck());
    EXPECT_STREQ(data.GetString("on", ""), "true");
    // The optional colour: Add makes it black and opaque, in field order.
    auto* tint = View<ColorAttribute>(0);
    EXPECT_EQ(tint->GetSwatch(), nullptr);
    Fire(tint->GetButton());
    EXPECT_EQ(JoinChildrenText(data.FindChild("tint")), "r 0, g 0, b 0, a 1");
    tint = View<ColorAttribute>(0);
    ASSERT_NE(tint->GetSwatch(), nullptr);
    tint->GetSwatch()->SetColor(Vector4(0.5f, 0.25f, 1.0f, 1.0f));
    Fire(tint->GetSwatch());
    EXPECT_EQ(JoinChildrenText(data.FindChild("tint")), "r 0.5, g 0.25, b 1, a 1");
    flag = View<VoidAttribute>(0);
    flag->GetCheck()->isChecked = false;
    window->NotifyModified();
    EXPECT_EQ(data.FindChild("flag"), nullptr);
    EXPECT_EQ(Children(&data), "raw tint count on ratio locked");
}

TEST(SortFieldsBySchemaTest, FieldOrderFirstUnknownNamesLastInTheirOrder)
{
    LogCapture log;
    DataNode schema("schema");
    schema.ParseText(kSchema);
    SetSchemaRoot(&schema);
    InitSchema();
    DataNode* point = FindSchemaType("Point");
    DataNode node("p");
    node.ParseText("zeta 1\ny 2\nalpha 3\nx 4\ny 5");
    SortFieldsBySchema(&node, point);
    EXPECT_EQ(JoinChildrenText(&node), "x 4, y 2, y 5, zeta 1, alpha 3");
    // A class: "class" first, then the fields, base classes first.
    DataNode car("car");
    car.ParseText("seats 2\nextra 1\nwheel 1\nclass car\nwheel 2");
    SortFieldsBySchema(&car, FindSchemaType("Vehicle"));
    EXPECT_EQ(JoinChildrenText(&car), "class car, wheel 1, wheel 2, seats 2, extra 1");
    // Anything else is left alone, with one line.
    DataNode other("o");
    other.ParseText("b 1\na 2");
    SortFieldsBySchema(&other, FindSchemaType("number"));
    EXPECT_EQ(JoinChildrenText(&other), "b 1, a 2");
    EXPECT_TRUE(log.Has("Do not know how to sort type 'number'")) << log.All();
    ClearSchemaClasses();
    SetSchemaRoot(nullptr);
}

}  // namespace
