// The node cache's rule with readers of the test's own: what is read, when, and what is kept.
#include "render/NodeCache.h"

#include "core/Error.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "render/Node.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A node that remembers where its contents came from.
class TestNode : public Node {
public:
    std::string contents;
    bool placeholder = false;
    // The fixture compares this with zero after clearing the cache, so a node leaked by any test
    // fails that test.
    static int alive;
    TestNode() { ++alive; }
    ~TestNode() override { --alive; }
};
int TestNode::alive = 0;

// Each reader tags what it stores with "packed:", "text:" or "cube", so a test can tell from the
// contents alone which one ran.
class Readers final : public NodeFileReaders {
public:
    Node* CreateInstance(Node&) override { return new TestNode; }
    void CopyFrom(Node& node, Node& master) override
    {
        Of(node).contents = Of(master).contents;
        Of(node).placeholder = Of(master).placeholder;
    }
    void ReadNodeFile(Node& master, const MappedView& file) override
    {
        ++reads;
        Of(master).contents = "packed:" + std::string(reinterpret_cast<const char*>(file.data), file.size);
    }
    void ReadTextNodeFile(Node& master, const MappedView& file) override
    {
        // Counted before parsing, so an attempt that ends in an exception counts too.
        ++reads;
        std::string text(reinterpret_cast<const char*>(file.data), file.size);
        // Thrown before the master's contents are set, to imitate a parser that gives up halfway
        // through a load.
        if (text == "bad")
            throw Error("malformed node text");
        Of(master).contents = "text:" + text;
    }
    void MakePlaceholder(Node& master) override
    {
        Of(master).contents = "cube";
        Of(master).placeholder = true;
    }
    int reads = 0;

private:
    // The unchecked cast holds because CreateInstance makes nothing but TestNode and the tests
    // pass in only TestNode requesters.
    static TestNode& Of(Node& node) { return static_cast<TestNode&>(node); }
};

class NodeCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files left by an earlier run would otherwise still be found, so the directory is built
        // afresh for each test.
        fs::remove_all("node_cache");
        fs::create_directories("node_cache/Model");
        std::ofstream("node_cache/Model/cone.nod") << "CONE";
        std::ofstream("node_cache/Model/tree.txt") << "TREE";
        std::ofstream("node_cache/Model/bad.txt") << "bad";
        std::ofstream("node_cache/Model/upper.NOD") << "UPPER";
        CreateResourceManager("node_cache");
    }
    void TearDown() override
    {
        // The cache holds its masters alive, so it has to be emptied before the live count can
        // reach zero.
        cache.Clear();
        DestroyResourceManager();
        EXPECT_EQ(TestNode::alive, 0);
    }
    // The requester is a local that dies on return, so afterwards only the cached master is left
    // and its reference count can be checked.
    std::string Load(const char* path)
    {
        TestNode node;
        LoadNodeThroughCache(cache, node, path, readers);
        return node.contents;
    }
    ResourceCache<Node> cache;
    Readers readers;
    LogCapture log;
};

TEST_F(NodeCacheTest, FileIsReadOnceAndEveryRequestGetsACopy)
{
    EXPECT_EQ(Load("Model/cone.nod"), "packed:CONE");
    EXPECT_EQ(Load("Model/cone.nod"), "packed:CONE");
    EXPECT_EQ(readers.reads, 1);
    ASSERT_NE(cache.Find("Model/cone.nod"), nullptr);
    EXPECT_EQ(cache.Find("Model/cone.nod")->RefCount(), 1);  // the master is the cache's alone
    // Nobody but the cache holds the master, so the sweep drops that one entry and the next
    // request has to read the file again.
    EXPECT_EQ(cache.Sweep(), 1);
    EXPECT_EQ(Load("Model/cone.nod"), "packed:CONE");  // read again after a sweep
    EXPECT_EQ(readers.reads, 2);
}

TEST_F(NodeCacheTest, ExtensionChoosesTheReader)
{
    EXPECT_EQ(Load("Model/tree.txt"), "text:TREE");
    EXPECT_EQ(Load("Model/upper.NOD"), "text:UPPER");  // exactly "nod" only
}

TEST_F(NodeCacheTest, MissingFileGivesTheCachedPlaceholder)
{
    TestNode node;
    LoadNodeThroughCache(cache, node, "Model/none.nod", readers);
    EXPECT_TRUE(node.placeholder);
    EXPECT_EQ(node.contents, "cube");
    // Kept as a snapshot: the second request below must leave the log exactly as it is here.
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "failed to load node: Model/none.nod");
    EXPECT_EQ(Load("Model/none.nod"), "cube");
    EXPECT_EQ(log.Lines(), lines);  // the placeholder is cached: no second attempt
}

TEST_F(NodeCacheTest, MalformedTextThrowsAndLeavesNothingBehind)
{
    TestNode node;
    // The reader's exception must pass through the cache to the caller, and the half-loaded master
    // must be neither kept nor leaked.
    EXPECT_THROW(LoadNodeThroughCache(cache, node, "Model/bad.txt", readers), Error);
    EXPECT_EQ(cache.Find("Model/bad.txt"), nullptr);
    EXPECT_EQ(TestNode::alive, 1);  // only the requester's node
}

}  // namespace
