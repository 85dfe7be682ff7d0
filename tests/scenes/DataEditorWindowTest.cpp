// The debug scene's data editor on a copy of the game's own data and schema: a file opened from
// the source folder, a course's laps changed by the slider, the file marked and saved with only
// that line changed (through a link too), an unedited save that changes nothing, a revert, and
// the line merge that keeps a file's own layout.

#include "core/DataNode.h"
#include "core/DataSchema.h"
#include "core/Text.h"
#include "scenes/debug/DataEditorWindow.h"
#include "tests/dataeditor/DataEditorTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/dataeditor/AttributeWindowWidget.h"
#include "tools/dataeditor/DataViews.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines where two texts differ, as "old|new".
std::vector<std::string> ChangedLines(const std::string& a, const std::string& b)
{
    std::istringstream ia(a);
    std::istringstream ib(b);
    std::vector<std::string> changed;
    std::string la;
    std::string lb;
    while (true) {
        const bool ga = static_cast<bool>(std::getline(ia, la));
        const bool gb = static_cast<bool>(std::getline(ib, lb));
        if (!ga && !gb)
            break;
        if (!ga || !gb || la != lb)
            changed.push_back((ga ? la : "<end>") + "|" + (gb ? lb : "<end>"));
    }
    return changed;
}

class DataEditorWindowTest : public ::testing::Test, public editor_test::EditorFixture {
protected:
    DataEditorWindowTest() : EditorFixture("dataeditor")
    {
        ClassFactory::Register(map, "attributeWindow", &CreateInstance<Widget, AttributeWindowWidget>);
        // The game's own schema, as the data root holds it.
        // As the data root holds it: the file's node "type", its types as children.
        auto* type = new DataNode("type");
        EXPECT_TRUE(type->LoadFile(GameSourcePath("/Asset/Data/type.g")));
        type->SetName("type");
        gameSchema.AppendChild(type);
        SetSchemaRoot(&gameSchema);
        InitSchema();
        fs::remove_all("src");
        fs::remove_all("real");
        fs::create_directories("src");
        fs::create_directories("real");
        fs::copy_file(GameSourcePath("/Asset/Data/course.g"), "src/course.g");
        fs::copy_file(GameSourcePath("/Asset/Data/sound.g"), "real/sound.g");
        fs::create_symlink(fs::absolute("real/sound.g"), "src/sound.g");
        definition.ParseText(R"(dataEditorWindow
    id dataEditorWin
    bounds ( x 0, y 0, width 640, height 680 )
    files
        file ( path course.g, type Courses, title Courses )
        file ( path sound.g, type SoundSpecs, title Sounds )
        file ( path missing.g, type Courses, title Missing )
    list ( id editorFiles, bounds ( x 0, y 400, width 200, height 200 ), column ( type string, width 100 ) )
    attributeWindow ( id editorAttributes, bounds ( x 216, y 40, width 396, height 632 ) )
    label ( id editorStatus, bounds ( x 0, y 0, width 200, height 20 ) )
)");
        editor = new DataEditorWindow();
        editor->SetSourceFolder("src");
        EXPECT_TRUE(hooks.GetWindowManager()->LoadTopLevelWindow(definition.FirstChild(), editor));
        attributes = dynamic_cast<AttributeWindowWidget*>(editor->FindWidget("editorAttributes"));
    }
    ~DataEditorWindowTest() override
    {
        hooks.GetWindowManager()->Clear();
        ClearSchemaClasses();
        SetSchemaRoot(nullptr);
    }
    // The slider row of a field in the current edit.
    SliderAttribute* Slider(const char* name) const
    {
        for (DataView* view : attributes->GetViews()) {
            auto* slider = dynamic_cast<SliderAttribute*>(view);
            if (slider && slider->GetFieldName() == name)
                return slider;
        }
        return nullptr;
    }
    ButtonWidget* Button(const char16_t* text) const
    {
        for (Widget* widget : attributes->GetRowWidgets()) {
            auto* button = dynamic_cast<ButtonWidget*>(widget);
            if (button && button->GetText() == text)
                return button;
        }
        return nullptr;
    }

    DataNode gameSchema{"Data"};
    DataNode definition{"ui"};
    DataEditorWindow* editor = nullptr;         // the window manager's
    AttributeWindowWidget* attributes = nullptr;
};

TEST_F(DataEditorWindowTest, TheLapsOfACourseChangeByTheSliderAndTheSaveChangesThatLineOnly)
{
    ASSERT_NE(attributes, nullptr);
    const std::string before = ReadText("src/course.g");
    ASSERT_EQ(editor->GetFiles().size(), 3u);
    auto* list = dynamic_cast<ListWidget*>(editor->FindWidget("editorFiles"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"Courses (course.g)");
    list->SelectRow(0);
    Fire(list);
    ASSERT_EQ(editor->GetCurrentFile(), 0);
    ASSERT_EQ(attributes->GetEditCount(), 1);
    // The first course, "harbourLoop", opened from the map.
    Fire(Button(u"Edit"));
    ASSERT_EQ(attributes->GetEditCount(), 2);
    EXPECT_EQ(attributes->GetCurrentEdit()->data->NameString(), "harbourLoop");
    SliderAttribute* laps = Slider("maxLaps");
    ASSERT_NE(laps, nullptr);
    EXPECT_EQ(std::u16string(laps->GetEdit()->GetText()), u"3");
    laps->GetSlider()->value = 5.2f;
    Fire(laps->GetSlider());
    EXPECT_TRUE(editor->GetFiles()[0].modified);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"Courses (course.g) *");
    EXPECT_EQ(ReadText("src/course.g"), before);  // nothing written before Save
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(ChangedLines(before, ReadText("src/course.g")),
              (std::vector<std::string>{"    maxLaps 3|    maxLaps 5"}));
    EXPECT_FALSE(editor->GetFiles()[0].modified);
    EXPECT_EQ(std::u16string(list->GetCellText(0, 0)), u"Courses (course.g)");
    EXPECT_FALSE(fs::exists("src/course.g.tmp"));
    // What the game reads: the new value.
    DataNode reread("course");
    ASSERT_TRUE(reread.LoadFile("src/course.g"));
    EXPECT_EQ(reread.GetInt("harbourLoop.maxLaps", 0), 5);
    DataNode old("course");
    old.ParseBuffer(before.data(), before.size());
    EXPECT_EQ(reread.GetInt("pineValley.maxLaps", 0), old.GetInt("pineValley.maxLaps", -1));
}

TEST_F(DataEditorWindowTest, AnUneditedSaveChangesNothingAndALinkIsWrittenThrough)
{
    ASSERT_TRUE(editor->OpenFile(1)) << Utf16ToUtf8(editor->GetStatus()) << log.All();
    const std::string before = ReadText("real/sound.g");
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(ReadText("real/sound.g"), before);
    // An edit: the sound's looping flag.
    Fire(Button(u"Edit"));
    ASSERT_EQ(attributes->GetEditCount(), 2);
    BoolAttribute* looping = nullptr;
    for (DataView* view : attributes->GetViews()) {
        if (auto* row = dynamic_cast<BoolAttribute*>(view))
            looping = row;
    }
    ASSERT_NE(looping, nullptr);
    EXPECT_TRUE(looping->GetCheck()->isChecked);
    looping->GetCheck()->isChecked = false;
    Fire(looping->GetCheck());
    EXPECT_TRUE(editor->Save());
    EXPECT_TRUE(fs::is_symlink("src/sound.g"));
    EXPECT_EQ(ChangedLines(before, ReadText("real/sound.g")),
              (std::vector<std::string>{"    looping true|    looping false"}));
}

// The window's own action words: "editorSave" writes the edit, "editorRevert" drops the next one,
// and the attribute editor's own traffic ends in the window.
TEST_F(DataEditorWindowTest, TheSaveAndRevertWordsReachTheirOperations)
{
    ASSERT_TRUE(editor->OpenFile(0));
    Fire(Button(u"Edit"));
    SliderAttribute* laps = Slider("maxLaps");
    ASSERT_NE(laps, nullptr);
    const std::string before = ReadText("src/course.g");
    laps->GetSlider()->value = 7.0f;
    Fire(laps->GetSlider());
    ASSERT_TRUE(editor->GetFiles()[0].modified);
    DataNode save("editorSave");
    EXPECT_TRUE(editor->HandleAction(nullptr, &save));
    EXPECT_FALSE(editor->GetFiles()[0].modified);
    EXPECT_EQ(ChangedLines(before, ReadText("src/course.g")),
              (std::vector<std::string>{"    maxLaps 3|    maxLaps 7"}));

    ASSERT_TRUE(editor->OpenFile(0));
    Fire(Button(u"Edit"));
    laps = Slider("maxLaps");
    ASSERT_NE(laps, nullptr);
    laps->GetSlider()->value = 9.0f;
    Fire(laps->GetSlider());
    ASSERT_TRUE(editor->GetFiles()[0].modified);
    DataNode revert("editorRevert");
    EXPECT_TRUE(editor->HandleAction(nullptr, &revert));
    EXPECT_FALSE(editor->GetFiles()[0].modified);

    for (const char* word : {"attrEdit", "attrSelected", "editModified"}) {
        DataNode traffic(word);
        EXPECT_TRUE(editor->HandleAction(nullptr, &traffic)) << word;
    }
}

TEST_F(DataEditorWindowTest, RevertEmptiesTheEditsFirstAndReadsTheFileAgain)
{
    ASSERT_TRUE(editor->OpenFile(0));
    Fire(Button(u"Edit"));
    SliderAttribute* laps = Slider("maxLaps");
    ASSERT_NE(laps, nullptr);
    laps->GetSlider()->value = 9.0f;
    Fire(laps->GetSlider());
    ASSERT_TRUE(editor->GetFiles()[0].modified);
    const std::string before = ReadText("src/course.g");
    EXPECT_TRUE(editor->Revert());
    EXPECT_FALSE(editor->GetFiles()[0].modified);
    EXPECT_EQ(attributes->GetEditCount(), 1);  // the old stack went with the old document
    EXPECT_EQ(editor->GetFiles()[0].document->GetInt("harbourLoop.maxLaps", 0), 3);
    EXPECT_EQ(ReadText("src/course.g"), before);
    // Switching files with edits stacked leaves nothing pointing at the other document.
    Fire(Button(u"Edit"));
    ASSERT_EQ(attributes->GetEditCount(), 2);
    ASSERT_TRUE(editor->OpenFile(1));
    EXPECT_EQ(attributes->GetEditCount(), 1);
    // A file that is not there: one line, nothing shown.
    EXPECT_FALSE(editor->OpenFile(2));
    EXPECT_EQ(attributes->GetEditCount(), 0);
    EXPECT_TRUE(log.HasPrefix("DataEditorWindow: cannot load the data file; path=src/missing.g")) << log.All();
}

TEST_F(DataEditorWindowTest, AFileChangedOnDiskSinceItWasReadIsNotOverwritten)
{
    ASSERT_TRUE(editor->OpenFile(0));
    Fire(Button(u"Edit"));
    SliderAttribute* laps = Slider("maxLaps");
    ASSERT_NE(laps, nullptr);
    laps->GetSlider()->value = 7.0f;
    Fire(laps->GetSlider());
    std::ofstream("src/course.g", std::ios::app) << "# added by someone else\n";
    const std::string theirs = ReadText("src/course.g");
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(ReadText("src/course.g"), theirs);
    EXPECT_TRUE(editor->GetFiles()[0].modified);
    EXPECT_TRUE(log.HasPrefix("DataEditorWindow: the file changed since it was read, not saved")) << log.All();
    // After a revert the file's new text is the base.
    EXPECT_TRUE(editor->Revert());
    Fire(Button(u"Edit"));
    Slider("maxLaps")->GetSlider()->value = 7.0f;
    Fire(Slider("maxLaps")->GetSlider());
    EXPECT_TRUE(editor->Save());
    EXPECT_EQ(ChangedLines(theirs, ReadText("src/course.g")), (std::vector<std::string>{"    maxLaps 3|    maxLaps 7"}));
}

TEST(DataEditorMergeTest, TheFilesOwnLinesStandWhereTheDocumentDidNotChange)
{
    // The writer would put the list on one line with other spacing and end lines with CR LF.
    const std::string original = "# head\na  ( x,y )\nb 1   # note\nc 2\n";
    const std::string formattedOld = "# head\r\na ( x, y )\r\nb 1 # note\r\nc 2\r\n";
    const std::string formattedNew = "# head\r\na ( x, y )\r\nb 1 # note\r\nc 3\r\nd 4\r\n";
    EXPECT_EQ(DataEditorWindow::MergeText(original, formattedOld, formattedNew),
              "# head\na  ( x,y )\nb 1   # note\nc 3\nd 4\n");
    // Line ends of a CR LF file stay; a removed line goes.
    EXPECT_EQ(DataEditorWindow::MergeText("a 1\r\nb 2\r\nc 3\r\n", "a 1\r\nb 2\r\nc 3\r\n", "a 1\r\nc 3\r\n"),
              "a 1\r\nc 3\r\n");
    // No final line end stays so.
    EXPECT_EQ(DataEditorWindow::MergeText("a 1\nb 2", "a 1\r\nb 2\r\n", "a 1\r\nb 5\r\n"), "a 1\nb 5");
}

}  // namespace
