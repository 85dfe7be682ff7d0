// The ID catalog: loading "Data/id.g" and looking items up both ways.

#include "core/IdCatalog.h"
#include "core/ResourceManager.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using datatest::LogCapture;
using datatest::WriteBytes;

// Each test starts from a freshly written data directory and an empty catalog. The catalog is
// reached through static calls and so outlives a test, which is why it is cleared both before and
// after. Nothing is loaded here: a test calls Load itself, so it can start its log capture first
// or check the catalog while it is still empty.
class IdCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(std::system("rm -rf catalog && mkdir -p catalog/Data"), 0);
        // Types stand at the start of a line, their items are indented by four spaces. The data
        // holds the edge cases: an id without a name (2), one name under two ids (zed as 1 and 4),
        // a type with negative ids alone, and a type with no items.
        WriteBytes("catalog/Data/id.g",
                   "course\r\n"
                   "    12 someCourseName\r\n"
                   "    13 otherCourseName\r\n"
                   "    7 alpha\r\n"
                   "sponsor\r\n"
                   "    1 zed\r\n"
                   "    2\r\n"
                   "    3 ace\r\n"
                   "    4 zed\r\n"
                   "ai\r\n"
                   "    -3 low\r\n"
                   "    -1 lower\r\n"
                   "empty\r\n");
        // The manager is rooted at "catalog", so Load("Data/id.g") reads the catalog/Data/id.g
        // written above.
        CreateResourceManager("catalog");
        IdCatalog::Clear();
    }
    void TearDown() override
    {
        IdCatalog::Clear();
        DestroyResourceManager();
    }
};

TEST_F(IdCatalogTest, LooksItemsUpBothWays)
{
    // Capturing starts before Load because the bad sponsor line is reported while the file is
    // being read.
    LogCapture logs;
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    EXPECT_EQ(IdCatalog::IdOf("course", "someCourseName"), 12);
    EXPECT_EQ(IdCatalog::IdOf("course", "unknown"), -1);
    EXPECT_STREQ(IdCatalog::NameOf("course", 13), "otherCourseName");
    EXPECT_EQ(IdCatalog::NameOf("course", 14), nullptr);
    EXPECT_EQ(IdCatalog::MaxId("course"), 13);
    // The highest id in "ai" is -1, yet the answer is 0, the same as for a type without items: 0
    // does not prove that an id exists.
    EXPECT_EQ(IdCatalog::MaxId("ai"), 0);
    EXPECT_EQ(IdCatalog::MaxId("empty"), 0);

    std::vector<int> ids;
    IdCatalog::GetIds("course", ids);
    EXPECT_EQ(ids, (std::vector<int>{7, 13, 12}));  // alpha, otherCourseName, someCourseName
    std::vector<std::string> names;
    IdCatalog::GetNames("course", names);
    // Names come in the order of their ids (7, 12, 13), whereas the ids above come in the order of
    // their names.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "someCourseName", "otherCourseName"}));

    // An item without a name is logged and skipped; the rest of its type loads.
    EXPECT_TRUE(logs.Contains("Bad mapping in sponsor: 2"));
    EXPECT_STREQ(IdCatalog::NameOf("sponsor", 3), "ace");
    // The same name under two ids: the later id wins, both ids keep the name.
    EXPECT_EQ(IdCatalog::IdOf("sponsor", "zed"), 4);
    EXPECT_STREQ(IdCatalog::NameOf("sponsor", 1), "zed");
    EXPECT_STREQ(IdCatalog::NameOf("sponsor", 4), "zed");
}

TEST_F(IdCatalogTest, UnknownTypesAnswerQuietlyExceptForTheirLists)
{
    LogCapture logs;
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    // Loading has already logged the bad sponsor line, which would spoil the check for silence
    // below.
    logs.Clear();
    EXPECT_EQ(IdCatalog::IdOf("nothing", "x"), -1);
    EXPECT_EQ(IdCatalog::NameOf("nothing", 1), nullptr);
    EXPECT_TRUE(logs.Lines().empty());
    EXPECT_EQ(IdCatalog::MaxId("nothing"), 0);
    // The 99 put in beforehand shows that an unknown type leaves the caller's list untouched
    // instead of emptying it.
    std::vector<int> ids{99};
    IdCatalog::GetIds("nothing", ids);
    std::vector<std::string> names;
    IdCatalog::GetNames("nothing", names);
    EXPECT_EQ(ids, (std::vector<int>{99}));
    EXPECT_TRUE(names.empty());
    // One line each from MaxId, GetIds and GetNames; IdOf and NameOf were already shown to log
    // nothing.
    EXPECT_EQ(logs.Lines(), (std::vector<std::string>{"No such type 'nothing' in ID catalog.",
                                                        "No such type 'nothing' in ID catalog.",
                                                        "No such type 'nothing' in ID catalog."}));
    logs.Clear();
    // A null type or name gets the same answer as an unknown one but is not logged, even by MaxId
    // and GetIds, which do log an unknown type.
    EXPECT_EQ(IdCatalog::IdOf(nullptr, "x"), -1);
    EXPECT_EQ(IdCatalog::IdOf("course", nullptr), -1);
    EXPECT_EQ(IdCatalog::MaxId(nullptr), 0);
    IdCatalog::GetIds(nullptr, ids);
    EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(IdCatalogTest, FailedLoadsLeaveTheCatalogAsItWas)
{
    LogCapture logs;
    EXPECT_FALSE(IdCatalog::Load("Data/missing.g"));
    EXPECT_TRUE(logs.Contains("Cannot load ID mapping. Memory map cannot be acquired."));

    // The item is indented with a tab instead of spaces, which fails the load as a whole.
    WriteBytes("catalog/Data/bad.g", "course\r\n\t1 tabbed\r\n");
    // Standard output is captured and thrown away, so whatever the failing parse prints stays out
    // of the test's own output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(IdCatalog::Load("Data/bad.g"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(logs.Contains("Cannot load ID mapping. Parsing error."));
    EXPECT_EQ(IdCatalog::IdOf("course", "tabbed"), -1);

    // A second load adds to and overrides the first; names handed out stay valid.
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    // Taken before the second load renames id 12, so that the old text can be read through it
    // afterwards.
    const char* before = IdCatalog::NameOf("course", 12);
    WriteBytes("catalog/Data/more.g", "course\r\n    12 renamed\r\n    20 added\r\n");
    ASSERT_TRUE(IdCatalog::Load("Data/more.g"));
    EXPECT_STREQ(IdCatalog::NameOf("course", 12), "renamed");
    EXPECT_STREQ(before, "someCourseName");
    EXPECT_EQ(IdCatalog::IdOf("course", "added"), 20);
    EXPECT_EQ(IdCatalog::IdOf("course", "otherCourseName"), 13);
    EXPECT_EQ(IdCatalog::MaxId("course"), 20);
}

}  // namespace
