// Reading the .g text format: structure, tokens, comments, the meta block and error reports.

#include "core/DataLexer.h"
#include "core/DataNode.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datatest::CaptureReports;
using datatest::Dump;
using datatest::LogCapture;

struct ParseCase {
    const char* what;
    std::string text;
    const char* tree;                  // Dump of the result
    std::vector<std::string> reports;  // "line: message", in order
};

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

const std::vector<ParseCase>& ParseCases()
{
    static const std::vector<ParseCase> cases = {
        {"chain", "a b c\r\n", "a{b{c}}", {}},
        {"group", "a ( b, c )", "a{b c}", {}},
        {"group without blanks", "a(b, c)", "a{b c}", {}},
        {"chain inside group", "a (b c, d)", "a{b{c} d}", {}},
        {"comma restarts the list", "a b, c", "a{b} c", {}},
        {"siblings then a deeper line", "a, b\n    c", "a{c} b", {}},
        {"item after a group hangs under its last item", "a (b, c) d", "a{b c{d}}", {}},
        {"group starting a line heads it with its first item", "( b, c )\n    d", "b{d} c", {}},
        {"group spanning lines", "a (b,\n  c\n)\nd", "a{b c} d", {}},
        {"indentation of 2, 4 and 3", "a\n  b\n    c\n   d\ne", "a{b{c d}} e", {}},
        {"top level indented less than the first line", "   a\nb", "a b", {}},
        {"blank and comment lines keep the nesting", "a\n\n    # note\n\n    b\n\n    c", "a{b c}", {}},
        {"CR, LF and CR LF each end a line", "a\rb\nc\r\nd", "a b c d", {}},
        {"no final line end", "a b", "a{b}", {}},
        {"quoted token with a blank", "'x y' z", "<x y>{z}", {}},
        {"empty quoted token", "k ''", "k{<>}", {}},
        {"quoted token ends at its quote", "\"ab\"cd", "ab{cd}", {}},
        {"backslash escapes", "\"a\\nb\" \"c\\\"d\" 'e\\'f' \"g\\\\\"", "a\\nb{c\"d{e'f{g\\}}}", {}},
        {"quoted line break keeps no indentation", "\"a\r\n      b\" c", "<a\\nb>{c}", {}},
        {"hash before a letter is a token", "#x y", "#x{y}", {}},
        {"hash before a quote opens a quoted token", "#'a b'", "<#a b>", {}},
        {"lone hash before a comma", "a ( #, b )", "a{# b}", {}},
        {"quotes and hashes inside bare tokens", "a\"b c#d", "a\"b{c#d}", {}},
        {"byte-order mark only", "\xef\xbb\xbf", "", {}},
        {"byte-order mark before text", "\xef\xbb\xbf" "a b", "a{b}", {}},
        {"0xFF ends the text", "a b\xff" "c d", "a{b}", {}},
        {"tab reported once, tree complete", "a\tb\n\tc\n\td", "a{b c d}", {"1: Data stream contains tabs."}},
        {"tab inside a comment", "a # x\ty\nb", "a b", {"1: Data stream contains tabs."}},
        {"line numbers count every kind of line end", "a\rb\r\nc\n\tc", "a b c{c}", {"4: Data stream contains tabs."}},
        {"token of 8,191 bytes", Repeat("x", 8191), nullptr, {}},
        {"token of 8,192 bytes", Repeat("x", 8192), nullptr, {"1: lexer token too large"}},
        {"quoted token of 9,000 bytes", "'" + Repeat("y", 9000) + "'", nullptr, {"1: lexer token too large"}},
        {"missing end quote", "a 'bc\nd", "a{<bc\\nd>}", {"2: missing end quote"}},
        {"missing closing parenthesis", "a (b", "a{b}", {"1: Syntax error.  Expecting ')'"}},
        {"unmatched closing parenthesis", "a )\nb", "a b", {"1: Syntax error.  Expecting newline, got ')'"}},
        {"control byte ends the item list", "a\fb c\nd", "a b{c} d", {"1: Syntax error.  Expecting newline, got '\f'"}},
        {"meta block below the top level", "a\n    #? v 1\n    b", "a{b}", {"2: meta data can only exist at the top level"}},
        {"meta block on the top level", "#? version 3\nx", "x", {}},
    };
    return cases;
}

TEST(DataLexerTest, TextsParseToTheirTrees)
{
    for (const ParseCase& c : ParseCases()) {
        SCOPED_TRACE(c.what);
        DataNode doc("doc");
        bool ok = true;
        auto reports = CaptureReports("doc", [&] { ok = doc.ParseBuffer(c.text.data(), c.text.size()); });
        if (c.tree) {
            EXPECT_EQ(Dump(&doc), c.tree);
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(ok, c.reports.empty());
    }
}

TEST(DataLexerTest, LongTokensKeepAtMost8191Bytes)
{
    for (int length : {8191, 8192, 20000}) {
        DataNode doc("doc");
        std::string text(static_cast<std::size_t>(length), 'x');
        CaptureReports("doc", [&] { doc.ParseBuffer(text.data(), text.size()); });
        ASSERT_NE(doc.FirstChild(), nullptr);
        EXPECT_EQ(doc.FirstChild()->NameString().size(), std::min<std::size_t>(length, 8191u));
    }
}

TEST(DataLexerTest, MetaBlockBelongsToTheRoot)
{
    DataNode doc("doc");
    ASSERT_TRUE(doc.ParseText("# about\n#? version 3\n\nx 1\n"));
    ASSERT_NE(doc.GetMeta(), nullptr);
    EXPECT_EQ(doc.GetMeta()->NameString(), "#?");
    EXPECT_EQ(Dump(doc.GetMeta()), "version{3}");
    EXPECT_EQ(doc.GetMeta()->LeadingComment(), "# about\n");
    EXPECT_EQ(Dump(&doc), "x{1}");
    EXPECT_EQ(doc.FirstChild()->LeadingComment(), "");

    // A later meta line replaces the first.
    ASSERT_TRUE(doc.ParseText("#? a\n#? b\n"));
    EXPECT_EQ(Dump(doc.GetMeta()), "b");
}

TEST(DataLexerTest, CommentsAttachWhereTheyStand)
{
    DataNode doc("doc");
    doc.SetComment("# old document comment\n");
    ASSERT_TRUE(doc.ParseText("# first\n# second\na 1 # after a\n\n# before b\nb\n    # before c\n    c # after c\n"
                              "# end one\n# end two"));
    DataNode* a = doc.FindChild("a");
    DataNode* b = doc.FindChild("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->LeadingComment(), "# first\n# second\n");
    EXPECT_EQ(a->FirstChild()->TrailingComment(), "# after a");
    EXPECT_EQ(a->TrailingComment(), "");
    EXPECT_EQ(b->LeadingComment(), "# before b\n");
    EXPECT_EQ(b->FirstChild()->LeadingComment(), "# before c\n");
    EXPECT_EQ(b->FirstChild()->TrailingComment(), "# after c");
    // Comments after the last node belong to the document, replacing what it had.
    EXPECT_EQ(doc.LeadingComment(), "# end one\n# end two\n");

    // Without closing comments the document keeps its own.
    ASSERT_TRUE(doc.ParseText("x\n"));
    EXPECT_EQ(doc.LeadingComment(), "# end one\n# end two\n");
}

TEST(DataLexerTest, OwnLineMarksNodesThatBeganIndentedLines)
{
    DataNode doc("doc");
    ASSERT_TRUE(doc.ParseText("a\n    b c\n    d, e\nf ( g )"));
    DataNode* a = doc.FindChild("a");
    EXPECT_FALSE(a->OwnLine());
    EXPECT_TRUE(a->FindChild("b")->OwnLine());
    EXPECT_FALSE(a->FindChild("b")->FirstChild()->OwnLine());
    EXPECT_TRUE(a->FindChild("d")->OwnLine());
    EXPECT_FALSE(a->FindChild("e")->OwnLine());
    EXPECT_FALSE(doc.FindChild("f")->FirstChild()->OwnLine());
}

TEST(DataLexerTest, ParseReplacesChildrenButKeepsNameAndComments)
{
    DataNode doc("keep");
    doc.SetComment("# mine\n");
    ASSERT_TRUE(doc.ParseText("#? m\nold"));
    ASSERT_TRUE(doc.ParseText("new"));
    EXPECT_EQ(Dump(&doc), "new");
    EXPECT_EQ(doc.GetMeta(), nullptr);
    EXPECT_STREQ(doc.Name(), "keep");
    EXPECT_EQ(doc.LeadingComment(), "# mine\n");
}

TEST(DataLexerTest, ParseBufferStopsAtLengthAndAtAZeroByte)
{
    LogCapture log;
    DataNode doc("doc");
    const char text[] = "a b\0c d";
    ASSERT_TRUE(doc.ParseBuffer(text, sizeof text - 1));
    EXPECT_EQ(Dump(&doc), "a{b}");
    // The stop stands, but it is said where it happened.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"DataLexer: text ends early at a 0x00 byte; file=doc line=1"});
    ASSERT_TRUE(doc.ParseBuffer("x y z", 3));
    EXPECT_EQ(Dump(&doc), "x{y}");
    ASSERT_TRUE(doc.ParseTextf("%s %d", "lap", 3));
    EXPECT_EQ(Dump(&doc), "lap{3}");
}

// A file that stops early at a zero or 0xFF byte loads what came before, logs where it stopped,
// and its report calls it damaged; a parse error is the first problem when there are both. A
// caller that takes the report says what was wrong itself: the parse then logs nothing.
TEST(DataLexerTest, LoadFileReportsWhereTheTextWasCutShort)
{
    struct Case {
        const char* what;
        std::string text;
        bool parsed;
        const char* tree;
        int line;
        const char* problem;
        std::vector<std::string> logged;  // the lexer's lines when no report is taken
    };
    const Case cases[] = {
        {"sound", "a 1\r\nb 2\r\n", true, "a{1} b{2}", 0, "", {}},
        {"0xFF on the third line", "a 1\r\nb 2\r\nc \xff 3\r\nd 4\r\n", true, "a{1} b{2} c", 3,
         "text ends early at a 0xFF byte", {"DataLexer: text ends early at a 0xFF byte; file=cut.g line=3"}},
        {"all zeros", std::string(32, '\0'), true, "", 1, "text ends early at a 0x00 byte",
         {"DataLexer: text ends early at a 0x00 byte; file=cut.g line=1"}},
        {"a parse error before the stop", std::string("a 'x\r\n\0", 7), false, nullptr, 2, "missing end quote",
         {"DataLexer: missing end quote; file=cut.g line=2", "DataLexer: text ends early at a 0x00 byte; file=cut.g line=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datatest::WriteBytes("cut.g", c.text);
        LogCapture log;
        DataNode doc;
        DataTextReport report;
        EXPECT_EQ(doc.LoadFile("cut.g", &report), c.parsed);
        if (c.tree) {
            EXPECT_EQ(Dump(&doc), c.tree);
        }
        EXPECT_EQ(report.damaged, c.line != 0);
        EXPECT_EQ(report.line, c.line);
        EXPECT_EQ(report.problem, c.problem);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{});

        DataNode plain;
        EXPECT_EQ(plain.LoadFile("cut.g"), c.parsed);
        EXPECT_EQ(Dump(&plain), Dump(&doc));
        EXPECT_EQ(log.Lines(), c.logged);
    }
}

// Nesting deeper than the parser's bounds is reported, never followed.
TEST(DataLexerTest, DeepNestingIsReportedOnce)
{
    std::string indented;
    for (int i = 0; i < 200; ++i)
        indented += std::string(static_cast<std::size_t>(i), ' ') + "n\n";
    std::string parens = Repeat("(", 1000) + "x" + Repeat(")", 1000);
    std::string chain = Repeat("c ", 300000);
    std::string metas = Repeat("#? ", 100000);

    for (const std::string* text : {&indented, &parens, &chain, &metas}) {
        DataNode doc("doc");
        bool ok = true;
        auto reports = CaptureReports("doc", [&] { ok = doc.ParseBuffer(text->data(), text->size()); });
        EXPECT_FALSE(ok);
        int deep = 0;
        for (const std::string& r : reports)
            deep += r.find("nesting too deep") != std::string::npos;
        EXPECT_EQ(deep, 1);
    }

    // Indentation stops at 127 levels; deeper lines stay at the deepest level, nothing is lost.
    DataNode doc("doc");
    CaptureReports("doc", [&] { doc.ParseText(indented.c_str()); });
    int depth = 0;
    const DataNode* n = doc.FirstChild();
    while (n && n->FirstChild()) {
        n = n->FirstChild();
        ++depth;
    }
    EXPECT_EQ(depth, 126);
    EXPECT_EQ(n->Parent()->ChildCount(), 200 - 126);

    // A chain stops at the depth bound.
    CaptureReports("doc", [&] { doc.ParseText(chain.c_str()); });
    depth = 0;
    for (n = doc.FirstChild(); n; n = n->FirstChild())
        ++depth;
    EXPECT_EQ(depth, kMaxDataDepth);
}

// A file of thousands of bad lines is seen in the log with its first few errors, each naming the
// file and the line, and one line for the rest; every bad line is still skipped, no good one lost.
TEST(DataLexerTest, ErrorsOfOneTextAreLoggedUpToABound)
{
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += "good" + std::to_string(i) + " )\n";
    LogCapture log;
    DataNode doc("broken.g");
    EXPECT_FALSE(doc.ParseBuffer(text.data(), text.size()));
    EXPECT_EQ(doc.ChildCount(), 3000);
    std::vector<std::string> expected;
    for (int i = 1; i <= DataLexer::kMaxLoggedErrors; ++i)
        expected.push_back("DataLexer: Syntax error.  Expecting newline, got ')'; file=broken.g line=" + std::to_string(i));
    expected.push_back("DataLexer: " + std::to_string(3000 - DataLexer::kMaxLoggedErrors) +
                       " more errors left out; file=broken.g lastLine=3000");
    EXPECT_EQ(log.Lines(), expected);

    // The bound is per text: the next file's errors are logged again.
    log.Clear();
    DataNode other("other.g");
    EXPECT_FALSE(other.ParseText("a (b"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"DataLexer: Syntax error.  Expecting ')'; file=other.g line=1"});

    // A caller that takes the report says what was wrong itself: nothing is logged.
    log.Clear();
    DataTextReport report;
    EXPECT_FALSE(other.ParseText("a\nb (c", &report));
    EXPECT_EQ(Dump(&other), "a b{c}");
    EXPECT_TRUE(report.damaged);
    EXPECT_EQ(report.line, 2);
    EXPECT_EQ(report.problem, "Syntax error.  Expecting ')'");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST(DataLexerTest, ManyChildrenAppendInOrder)
{
    std::string text = "list\n";
    for (int i = 0; i < 200000; ++i)
        text += "    " + std::to_string(i) + "\n";
    DataNode doc("doc");
    ASSERT_TRUE(doc.ParseBuffer(text.data(), text.size()));
    DataNode* list = doc.FindChild("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChildCount(), 200000);
    EXPECT_STREQ(list->FirstChild()->Name(), "0");
    EXPECT_STREQ(list->LastChild()->Name(), "199999");
    EXPECT_STREQ(list->LastChild()->Prev()->Name(), "199998");
}

}  // namespace
