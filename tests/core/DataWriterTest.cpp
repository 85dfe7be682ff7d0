// Writing the .g text format: the layout, quoting, fixtures that round-trip byte for byte, the
// scramble, and saves that fail without touching the previous file.

#include "core/DataNode.h"
#include "core/DataScramble.h"

#include "DataTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using datatest::CaptureReports;
using datatest::Dump;
using datatest::FixturePath;
using datatest::ReadBytes;
using datatest::WriteBytes;

DataNode* Leaf(const char* name)
{
    return new DataNode(name);
}

DataNode* With(DataNode* node, std::initializer_list<DataNode*> children)
{
    for (DataNode* c : children)
        node->AppendChild(c);
    return node;
}

std::string Written(DataNode* root)
{
    std::string text = FormatDocument(root);
    delete root;
    return text;
}

TEST(DataWriterTest, NodesTakeTheirLayout)
{
    // A key with its value, and a node with short leaf children, each on one line.
    EXPECT_EQ(Written(With(new DataNode("doc"), {With(Leaf("name"), {Leaf("value")})})), "name value\r\n");
    EXPECT_EQ(Written(With(new DataNode("doc"), {With(Leaf("name"), {Leaf("a"), Leaf("b"), Leaf("c")})})),
              "name ( a, b, c )\r\n");

    // Deeper structure on one line: a chain inside a group.
    EXPECT_EQ(Written(With(new DataNode("doc"),
                           {With(Leaf("n"), {With(Leaf("a"), {Leaf("b")}), With(Leaf("c"), {Leaf("d"), Leaf("e")})})})),
              "n ( a b, c ( d, e ) )\r\n");

    // A trailing comment puts the node in the long form, the comment after one blank.
    DataNode* commented = With(Leaf("speed"), {Leaf("120")});
    commented->SetTrailingComment("# km/h");
    EXPECT_EQ(Written(With(new DataNode("doc"), {commented})), "speed # km/h\r\n    120\r\n");

    // A leading comment goes before the line, at the start of the line, whatever the depth.
    DataNode* inner = With(Leaf("inner"), {Leaf("1")});
    inner->SetComment("# about inner\n");
    DataNode* outer = With(Leaf("outer"), {inner});
    outer->SetTrailingComment("# long");
    EXPECT_EQ(Written(With(new DataNode("doc"), {outer})), "outer # long\r\n# about inner\r\n    inner 1\r\n");
}

// A line shorter than 150 columns, indentation included, stays whole; one of 150 does not.
TEST(DataWriterTest, OneLineFormStopsAt150Columns)
{
    for (int width : {149, 150}) {
        SCOPED_TRACE(width);
        // "    key ( " + name + ", b )" at depth 1: 10 + n + 5 = width.
        std::string name(static_cast<std::size_t>(width - 15), 'x');
        DataNode* key = With(Leaf("key"), {Leaf(name.c_str()), Leaf("b")});
        std::string text = Written(With(new DataNode("doc"), {With(Leaf("top"), {key, Leaf("z")})}));
        std::string oneLine = "    key ( " + name + ", b )\r\n";
        if (width == 149) {
            EXPECT_EQ(text, "top\r\n" + oneLine + "    z\r\n");
        } else {
            EXPECT_EQ(text, "top\r\n    key\r\n        " + name + "\r\n        b\r\n    z\r\n");
        }
    }
}

TEST(DataWriterTest, NamesAreQuotedWhenTheyMustBe)
{
    struct Case {
        const char* name;
        const char* written;  // the one-line form of "k <name>"
    };
    const Case cases[] = {
        {"plain", "k plain\r\n"},
        {"", "k \"\"\r\n"},
        {"a b", "k \"a b\"\r\n"},
        {"a,b", "k \"a,b\"\r\n"},
        {"(x", "k \"(x\"\r\n"},
        {"say \"hi\"", "k \"say \\\"hi\\\"\"\r\n"},
        {"ends in \\", "k \"ends in \\\\\"\r\n"},
        {"bare\\path", "k bare\\path\r\n"},
        {"a b\\c", "k \"a b\\c\"\r\n"},
        {"a b\\'c", "k \"a b\\\\'c\"\r\n"},
        {"it's", "k it's\r\n"},
        // Bare, these would read back as a quoted token, a comment or a meta block.
        {"'q'", "k \"'q'\"\r\n"},
        {"\"q", "k \"\\\"q\"\r\n"},
        {"#", "k \"#\"\r\n"},
        {"#?m", "k \"#?m\"\r\n"},
        {"#'x'", "k \"#'x'\"\r\n"},
        {"#x", "k #x\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Written(With(new DataNode("doc"), {With(Leaf("k"), {Leaf(c.name)})}));
        EXPECT_EQ(text, c.written);
        DataNode back("back");
        ASSERT_TRUE(back.ParseText(text.c_str()));
        ASSERT_NE(back.FindChild("k"), nullptr);
        EXPECT_STREQ(back.FindChild("k")->Value(), c.name);
    }
}

// A plain file must not begin with what a reader takes for a scramble tag or a byte-order mark.
TEST(DataWriterTest, FirstNameIsQuotedWhenItLooksLikeATagOrAMark)
{
    for (const char* first : {"ecdysis", "\xef\xbb\xbfmarked"}) {
        SCOPED_TRACE(first);
        DataNode doc("doc");
        doc.SetString(first, "1");
        doc.SetString("ecd", "2");
        std::string text = FormatDocument(&doc);
        EXPECT_EQ(text, "\"" + std::string(first) + "\" 1\r\necd 2\r\n");
        for (bool scramble : {false, true}) {
            ASSERT_TRUE(doc.SaveFile("tag.g", scramble));
            DataNode back("back");
            ASSERT_TRUE(back.LoadFile("tag.g"));
            EXPECT_EQ(Dump(&back), Dump(&doc));
        }
        EXPECT_EQ(FormatNodeInline(doc.FirstChild()), std::string(first) + " 1");
    }
}

TEST(DataWriterTest, LineBreaksInNamesSurviveALongFormLine)
{
    DataNode* key = With(Leaf("key"), {Leaf("line one\nline two")});
    std::string text = Written(With(new DataNode("doc"), {With(Leaf("top"), {key})}));
    EXPECT_EQ(text, "top\r\n    key\r\n        \"line one\r\n         line two\"\r\n");
    DataNode back("back");
    ASSERT_TRUE(back.ParseText(text.c_str()));
    EXPECT_STREQ(back.GetString("top.key", ""), "line one\nline two");
}

TEST(DataWriterTest, ChildrenThatStoodOnTheirOwnLinesStayThere)
{
    DataNode doc("doc");
    ASSERT_TRUE(doc.ParseText("a\n    b\n    c\nd ( e, f )\n"));
    EXPECT_EQ(FormatDocument(&doc), "a\r\n    b\r\n    c\r\nd ( e, f )\r\n");
}

// A comment on a child that would go on its parent's line keeps the parent in the long form,
// so that saving never drops it.
TEST(DataWriterTest, CommentsOfChildrenAreNeverDropped)
{
    DataNode doc("doc");
    ASSERT_TRUE(doc.ParseText("a (\n# about b\nb, c )\n"));
    ASSERT_EQ(doc.FindPath("a.b")->LeadingComment(), "# about b\n");
    std::string text = FormatDocument(&doc);
    EXPECT_EQ(text, "a\r\n# about b\r\n    b\r\n    c\r\n");

    DataNode made("made");
    made.SetString("key", "value");
    made.FindChild("key")->FirstChild()->SetComment("# no line end");
    EXPECT_EQ(FormatDocument(&made), "key\r\n# no line end\r\n    value\r\n");
}

TEST(DataWriterTest, MetaBlockAndDocumentComment)
{
    DataNode doc("doc");
    ASSERT_TRUE(doc.ParseText("# head\n#? version 3\n\nx 1\n# tail\n"));
    EXPECT_EQ(FormatDocument(&doc), "# head\r\n#? version 3\r\n\r\nx 1\r\n# tail\r\n");
    // The block is written as "#?" whatever the meta node's own name.
    DataNode made("made");
    made.SetMeta(With(Leaf("meta"), {Leaf("a"), Leaf("b")}));
    EXPECT_EQ(FormatDocument(&made), "#?(a, b)\r\n\r\n");
}

TEST(DataWriterTest, InlineFormsJoinChildren)
{
    DataNode* node = With(Leaf("n"), {With(Leaf("a"), {Leaf("b")}), With(Leaf("c"), {Leaf("d"), Leaf("e f")})});
    EXPECT_EQ(FormatNodeInline(node), "n(a b, c(d, \"e f\"))");
    EXPECT_EQ(JoinChildrenText(node), "a b, c(d, \"e f\")");
    delete node;
}

// Below 126 levels of lines nothing would read back at its level: the rest stays on one line.
TEST(DataWriterTest, DeepTreesReadBackAsWritten)
{
    DataNode doc("doc");
    DataNode* n = &doc;
    for (int depth = 0; depth < 300; ++depth) {
        auto* child = new DataNode("level " + std::to_string(depth));
        n->AppendChild(child);
        if (depth % 7 == 0)
            n->AppendChild(new DataNode("side"));
        n = child;
    }
    std::string text = FormatDocument(&doc);
    DataNode back("back");
    ASSERT_TRUE(back.ParseBuffer(text.data(), text.size()));
    EXPECT_EQ(Dump(&back), Dump(&doc));
}

class DataFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DataFixtureTest, LoadsAndSavesBackByteIdentical)
{
    std::string path = FixturePath(std::string("format/") + GetParam());
    std::string original = ReadBytes(path);
    ASSERT_FALSE(original.empty());
    DataNode doc("doc");
    ASSERT_TRUE(doc.LoadFile(path.c_str()));
    EXPECT_EQ(FormatDocument(&doc), original);

    std::string copy = std::string("fixture-") + GetParam();
    ASSERT_TRUE(doc.SaveFile(copy.c_str()));
    EXPECT_EQ(ReadBytes(copy), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DataFixtureTest, ::testing::Values("car.g", "quoting.g", "comments.g"));

TEST(DataWriterTest, FixturesHoldWhatTheySay)
{
    DataNode car("car");
    ASSERT_TRUE(car.LoadFile(FixturePath("format/car.g").c_str()));
    EXPECT_EQ(car.GetInt("car.speed", 0), 120);
    EXPECT_STREQ(car.GetString("car.name", ""), "Tarvenne GT");
    EXPECT_FLOAT_EQ(car.GetFloat("car.wheel[1].width", 0), 0.21f);
    EXPECT_STREQ(car.GetString("car.''", ""), "empty");
    EXPECT_EQ(car.GetInt("engine.torque", 0), 400);
    EXPECT_EQ(car.FindPath("engine.torque")->TrailingComment(), "# N m at peak");
    EXPECT_EQ(car.FindPath("engine.power.300")->TrailingComment(), "# kW");
    EXPECT_EQ(Dump(car.GetMeta()), "version{3}");
    EXPECT_EQ(car.LeadingComment(), "# document comment\n");

    DataNode quoting("quoting");
    ASSERT_TRUE(quoting.LoadFile(FixturePath("format/quoting.g").c_str()));
    std::vector<std::string> names;
    for (DataNode* c = quoting.FindPath("quoting")->FirstChild(); c; c = c->Next())
        names.push_back(c->NameString());
    std::vector<std::string> expected = {"a b",    "line one\nline two", "deeper",       "ends in backslash\\",
                                         "bare\\path", "back\\\"slash",  "say \"hi\"",    "#",
                                         "#?x",    "#'q'",               "'single'",     "it's",
                                         "comma,inside", "(paren",       "#hash",        "key"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(quoting.GetString("quoting.deeper", ""), "three\nlines\nhere");
    EXPECT_EQ(Dump(quoting.GetMeta()), "format{2} author{<a b>}");
}

TEST(DataWriterTest, ScrambledSaveLoadsBackAndParseBufferLeavesItScrambled)
{
    DataNode doc("doc");
    ASSERT_TRUE(doc.LoadFile(FixturePath("format/car.g").c_str()));
    ASSERT_TRUE(doc.SaveFile("plain.g", false));
    ASSERT_TRUE(doc.SaveFile("scrambled.g", true));
    std::string plain = ReadBytes("plain.g");
    std::string scrambled = ReadBytes("scrambled.g");
    ASSERT_EQ(scrambled.size(), plain.size() + 3);
    EXPECT_EQ(scrambled.substr(0, 3), "ecd");
    EXPECT_NE(scrambled.substr(3), plain);

    DataNode back("back");
    ASSERT_TRUE(back.LoadFile("scrambled.g"));
    EXPECT_EQ(Dump(&back), Dump(&doc));
    EXPECT_EQ(FormatDocument(&back), plain);

    DataNode raw("raw");
    CaptureReports("raw", [&] { raw.ParseBuffer(scrambled.data(), scrambled.size()); });
    EXPECT_NE(Dump(&raw), Dump(&doc));

    // A byte-order mark under the scramble is skipped as well.
    std::string marked = "\xef\xbb\xbf" "key value\r\n";
    std::string image = "ecd" + marked;
    ScrambleBytes(reinterpret_cast<unsigned char*>(image.data()) + 3, marked.size());
    WriteBytes("marked.g", image);
    ASSERT_TRUE(back.LoadFile("marked.g"));
    EXPECT_EQ(Dump(&back), "key{value}");
}

// A large document reaches the file in pieces: every piece carries on the scramble where the
// last one stopped, and a save after a larger one writes only its own text.
TEST(DataWriterTest, LargeSavesMatchTheirTextPlainAndScrambled)
{
    DataNode big("big");
    for (int i = 0; i < 20000; ++i) {
        DataNode* car = With(Leaf("car"), {With(Leaf("name"), {Leaf(("model " + std::to_string(i)).c_str())}),
                                           With(Leaf("speed"), {Leaf(std::to_string(i * 7 % 311).c_str())})});
        if (i % 1000 == 0)
            car->SetComment("# a group\n");
        big.AppendChild(car);
    }
    const std::string text = FormatDocument(&big);
    ASSERT_GT(text.size(), 500000u);
    ASSERT_TRUE(big.SaveFile("big.g", false));
    EXPECT_EQ(ReadBytes("big.g"), text);
    ASSERT_TRUE(big.SaveFile("big.g", true));
    std::string image = text;
    ScrambleBytes(reinterpret_cast<unsigned char*>(image.data()), image.size());
    EXPECT_EQ(ReadBytes("big.g"), "ecd" + image);

    DataNode small("small");
    small.AppendChild(With(Leaf("key"), {Leaf("value")}));
    ASSERT_TRUE(small.SaveFile("big.g", false));
    EXPECT_EQ(ReadBytes("big.g"), "key value\r\n");
}

TEST(DataWriterTest, ScrambleKeyIsASetting)
{
    DataNode doc("doc");
    doc.SetString("key", "value");
    ASSERT_TRUE(doc.SaveFile("default-key.g", true));
    SetScrambleKey({1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(doc.SaveFile("other-key.g", true));
    DataNode back("back");
    EXPECT_TRUE(back.LoadFile("other-key.g"));
    EXPECT_EQ(Dump(&back), "key{value}");
    SetScrambleKey(kDefaultScrambleKey);
    EXPECT_NE(ReadBytes("default-key.g"), ReadBytes("other-key.g"));
    ASSERT_TRUE(back.LoadFile("default-key.g"));
    EXPECT_EQ(Dump(&back), "key{value}");
}

TEST(DataWriterTest, LoadFileNamesTheNodeKeepsChildrenWhenTheFileIsMissingAndReadsAnEmptyFileAsEmpty)
{
    datatest::LogCapture logs;
    DataNode doc("doc");
    doc.SetString("kept", "yes");
    EXPECT_FALSE(doc.LoadFile("no-such-file.g"));
    EXPECT_STREQ(doc.Name(), "no-such-file.g");
    EXPECT_EQ(Dump(&doc), "kept{yes}");
    EXPECT_TRUE(logs.Contains("Failed to open memory map for 'no-such-file.g'"));

    // An empty file is an empty document, read without a word.
    logs.Clear();
    WriteBytes("empty.g", "");
    EXPECT_TRUE(doc.LoadFile("empty.g"));
    EXPECT_EQ(Dump(&doc), "");
    EXPECT_EQ(logs.All(), "");
}

// --- Saves that cannot complete leave the previous file as it was --------------------------

const char kPrevious[] = "previous contents\r\n";

DataNode* SampleDocument()
{
    auto* doc = new DataNode("doc");
    doc->SetInt("laps", 5);
    return doc;
}

bool NoTemporaryLeft(const std::string& directory)
{
    return access((directory + "/save.g.tmp").c_str(), F_OK) != 0;
}

TEST(DataWriterTest, SaveIntoAReadOnlyDirectoryFailsAndKeepsTheOldFile)
{
    const std::string directory = "readonly";
    mkdir(directory.c_str(), 0755);
    chmod(directory.c_str(), 0755);
    const std::string target = directory + "/save.g";
    WriteBytes(target, kPrevious);
    ASSERT_EQ(chmod(directory.c_str(), 0555), 0);

    // The superuser writes anywhere: the save runs as an ordinary user in a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        DataNode* doc = SampleDocument();
        bool saved = doc->SaveFile(target.c_str(), false) || doc->SaveFile(target.c_str(), true);
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(directory.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(target), kPrevious);
    EXPECT_TRUE(NoTemporaryLeft(directory));
}

TEST(DataWriterTest, SaveThatCannotWriteItsDataFailsAndKeepsTheOldFile)
{
    datatest::LogCapture logs;
    const std::string directory = "full";
    mkdir(directory.c_str(), 0755);
    const std::string target = directory + "/save.g";
    WriteBytes(target, kPrevious);
    // Every write into the temporary file fails as on a full disk.
    unlink((target + ".tmp").c_str());
    std::unique_ptr<DataNode> doc(SampleDocument());
    {
        FileSizeLimit full;
        EXPECT_FALSE(doc->SaveFile(target.c_str(), true));
    }
    EXPECT_EQ(ReadBytes(target), kPrevious);
    EXPECT_TRUE(NoTemporaryLeft(directory));
    EXPECT_TRUE(logs.Contains("Cannot write file full/save.g.tmp"));
}

TEST(DataWriterTest, SaveThatCannotOpenItsTemporaryFileFailsAndKeepsTheOldFile)
{
    datatest::LogCapture logs;
    const std::string directory = "blocked";
    mkdir(directory.c_str(), 0755);
    // A name so long (252 bytes) that no temporary name beside it fits in the 255 bytes a name may have.
    const std::string target = directory + "/" + std::string(250, 's') + ".g";
    WriteBytes(target, kPrevious);
    std::unique_ptr<DataNode> doc(SampleDocument());
    EXPECT_FALSE(doc->SaveFile(target.c_str()));
    EXPECT_EQ(ReadBytes(target), kPrevious);
    EXPECT_TRUE(logs.Contains("Cannot open file " + target + ".tmp for writing")) << logs.All();
    EXPECT_TRUE(NoTemporaryLeft(directory));

    // A folder in the way of the temporary name is left alone: the save takes a fresh name.
    const std::string shorter = directory + "/save.g";
    WriteBytes(shorter, kPrevious);
    mkdir((shorter + ".tmp").c_str(), 0755);
    EXPECT_TRUE(doc->SaveFile(shorter.c_str()));
    EXPECT_EQ(ReadBytes(shorter), "laps 5\r\n");
    rmdir((shorter + ".tmp").c_str());
    EXPECT_TRUE(NoTemporaryLeft(directory));
}

}  // namespace
