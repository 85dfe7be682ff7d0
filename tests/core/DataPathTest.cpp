// Dotted paths: resolution, typed getters and naming nodes by path.

#include "core/DataNode.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kTree[] =
    "a\n"
    "    b 1\n"
    "    other 2\n"
    "    b 3\n"
    "a\n"
    "    b 4\n"
    "    c 5\n"
    "a\n"
    "    c 6\n"
    "'x.y'\n"
    "    z 7\n"
    "{brace 8\n"
    "values\n"
    "    yes Yes\n"
    "    true TRUE\n"
    "    no no\n"
    "    one 1\n"
    "    on on\n"
    "    int 12abc\n"
    "    word abc\n"
    "    negative \" -42\"\n"
    "    float 1e3\n"
    "    leaf\n";

class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.ParseText(kTree)); }

    // The value of the node a path selects, "-" when it selects nothing.
    std::string At(const char* path) const
    {
        DataNode* node = doc.FindPath(path);
        return node ? node->Value("(leaf)") : "-";
    }

    DataNode doc{"doc"};
};

TEST_F(DataPathTest, PathsSelectTheirNodes)
{
    struct Case {
        const char* path;
        const char* value;  // the selected node's value, "-" for nothing
    };
    const Case cases[] = {
        {"a.b", "1"},
        {"a[0].b", "1"},
        {"a[1].b", "4"},
        {"a[1]", "b"},
        {"a[2].c", "6"},
        {"a[3]", "-"},
        {"a[5]", "-"},
        {"a.[0]", "1"},
        {"a.[1]", "2"},
        {"a.[2]", "3"},
        {"a.[3]", "-"},
        {"a.b[1]", "3"},
        {"a.b[2]", "-"},
        {"[0]", "b"},
        {"[0].[1]", "2"},
        {"a..b", "1"},
        {"'x.y'.z", "7"},
        {"\"x.y\".z", "7"},
        {"{brace}", "8"},
        {"a[x]", "-"},
        {"a[-1]", "-"},
        {"a[1x]", "-"},
        {"a[99999999999999999999]", "-"},
        {"[]", "-"},
        {"a.missing", "-"},
        {"a;b", "-"},
        {"a(b)", "-"},
        {"values.one", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(At(c.path), c.value);
    }
    EXPECT_EQ(doc.FindPath(""), &doc);
    EXPECT_EQ(doc.FindPath("a[0]"), doc.FindPath("a"));
    EXPECT_EQ(doc.Find(""), nullptr);
    EXPECT_EQ(doc.Find(nullptr), nullptr);
    EXPECT_EQ(doc.Find("a.b"), doc.FindPath("a.b"));
    EXPECT_EQ(doc.FindPathf("a[%d].%s", 1, "c"), doc.FindPath("a[1].c"));
    EXPECT_EQ(doc.FindPathf("%s", ""), nullptr);
    EXPECT_STREQ(doc.FindFirstChildAt("a[1].c")->Name(), "5");
    EXPECT_EQ(doc.FindFirstChildAt("values.leaf"), nullptr);
}

TEST_F(DataPathTest, EmptyBracketsSelectEveryNodeOfAName)
{
    std::vector<DataNode*> all = doc.FindAll("a[]");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2], doc.FindPath("a[2]"));
    // What follows "[]" is ignored by FindAll...
    EXPECT_EQ(doc.FindAll("a[].c").size(), 3u);
    EXPECT_EQ(doc.FindAll("a.b[]").size(), 2u);
    EXPECT_EQ(doc.FindAll("a.b").size(), 1u);
    EXPECT_TRUE(doc.FindAll("nothing[]").empty());
    EXPECT_TRUE(doc.FindAll("nothing").empty());
    // ...while the strict resolver tries each a in turn.
    EXPECT_EQ(doc.FindPathStrict("a[].c"), doc.FindPath("a[1].c"));
    EXPECT_EQ(doc.FindPathStrict("a[].b[1]"), doc.FindPath("a[0].b[1]"));
    EXPECT_EQ(doc.FindPathStrict("a[]"), doc.FindPath("a"));
    EXPECT_EQ(doc.FindPathStrict("a[].missing"), nullptr);
}

TEST_F(DataPathTest, TypedGettersReadValues)
{
    EXPECT_TRUE(doc.GetBool("values.yes", false));
    EXPECT_TRUE(doc.GetBool("values.true", false));
    EXPECT_FALSE(doc.GetBool("values.no", true));
    EXPECT_FALSE(doc.GetBool("values.one", true));
    EXPECT_FALSE(doc.GetBool("values.on", true));
    EXPECT_EQ(doc.GetInt("values.int", -1), 12);
    EXPECT_EQ(doc.GetInt("values.word", -1), 0);
    EXPECT_EQ(doc.GetInt("values.negative", 0), -42);
    EXPECT_FLOAT_EQ(doc.GetFloat("values.float", 0), 1000.0f);
    EXPECT_STREQ(doc.GetString("values.word", nullptr), "abc");

    // A key without a value gives every default, although it exists.
    EXPECT_EQ(doc.GetInt("values.leaf", 9), 9);
    EXPECT_FLOAT_EQ(doc.GetFloat("values.leaf", 2.5f), 2.5f);
    EXPECT_STREQ(doc.GetString("values.leaf", "d"), "d");
    EXPECT_TRUE(doc.GetBool("values.leaf", true));
    EXPECT_EQ(doc.GetInt("values.missing", 7), 7);

    // The empty path reads the start node's own value.
    DataNode* one = doc.FindPath("values.one");
    EXPECT_EQ(one->GetInt("", 0), 1);
}

TEST_F(DataPathTest, PathNamesResolveBackToTheirNodes)
{
    DataNode* second = doc.FindPath("a[1]");
    EXPECT_EQ(second->PathComponent(), "a[1]");
    EXPECT_EQ(doc.FindPath("a[1].c")->PathName(), "a[1].c");
    EXPECT_EQ(doc.FindPath("a.b[1]")->PathName(), "a.b[1]");
    EXPECT_EQ(doc.FindPath("'x.y'")->PathComponent(), "'x.y'");
    EXPECT_EQ(doc.FindPath("'x.y'.z")->PathName(), "'x.y'.z");
    EXPECT_EQ(doc.PathName(), "doc");

    // Every node of the document, named and found again.
    std::vector<DataNode*> pending{&doc};
    int checked = 0;
    while (!pending.empty()) {
        DataNode* node = pending.back();
        pending.pop_back();
        for (DataNode* c = node->FirstChild(); c; c = c->Next()) {
            pending.push_back(c);
            // Names holding a quote, a blank or a brace cannot be written as a path.
            if (c->PathName().find_first_of("\" {") != std::string::npos)
                continue;
            EXPECT_EQ(doc.FindPath(c->PathName().c_str()), c) << c->PathName();
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);

    // Many siblings of one name.
    DataNode wheels("car");
    for (int i = 0; i < 4; ++i)
        wheels.SetValue("other", new DataNode("x"));
    for (int i = 0; i < 4; ++i)
        wheels.AppendChild(new DataNode("wheel"));
    EXPECT_EQ(wheels.FindPath("wheel[3]")->PathName(), "wheel[3]");
    EXPECT_EQ(wheels.FindPath("wheel[3]"), wheels.LastChild());
}

}  // namespace
