/*
 * Checks which asset directory RegisterResourceBuilders chooses and what it hands to the installed
 * builder. RecordBuild stands in as that builder and copies its arguments into gCalls, which the
 * tests then inspect. The current directory and the installed builder are shared by the whole
 * process, so the fixture sets both up before a test and puts them back after it.
 */
#include "device/ResourceBuild.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct BuildCall {
    std::string assetRoot;
    std::string targetRoot;
    std::vector<std::string> kinds;
};
std::vector<BuildCall> gCalls;

// Copies the strings, so the record does not depend on the caller's memory after the call.
void RecordBuild(const char* assetRoot, const char* targetRoot, const ResourceBuildCommand* commands, int count)
{
    BuildCall call{assetRoot, targetRoot, {}};
    for (int i = 0; i < count; ++i)
        call.kinds.push_back(commands[i].kind);
    gCalls.push_back(call);
}

// Runs each test in a run directory of its own, with "../Asset" and "mod" as the test makes them.
class ResourceBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the directory changes; the relative paths below start from here, and the
        // old tree, "../Asset" included, is wiped.
        home = fs::current_path();
        fs::remove_all("resource_build");
        fs::create_directories("resource_build/run");
        fs::current_path("resource_build/run");
        gCalls.clear();
        SetResourceBuilder(&RecordBuild);
    }
    void TearDown() override
    {
        SetResourceBuilder(nullptr);
        fs::current_path(home);
    }
    fs::path home;
};

TEST_F(ResourceBuildTest, BuildsFromTheAssetDirectoryBesideTheRunDirectory)
{
    fs::create_directories("../Asset");
    // Both directories exist, so this also shows that "../Asset" wins over "mod".
    fs::create_directories("mod");
    EXPECT_TRUE(RegisterResourceBuilders(true));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].assetRoot, "../Asset");
    EXPECT_EQ(gCalls[0].targetRoot, "Resource");
    const std::vector<std::string> order = {"file", "animation", "cubeTexture", "data",
                                            "mesh", "texture",   "movie",       "sound"};
    EXPECT_EQ(gCalls[0].kinds, order);
    // The std::string makes this compare text and not pointers. Entry 3 is "data" in the order
    // above.
    EXPECT_EQ(kResourceBuildCommands[3].sourceExtension, std::string("g"));
    EXPECT_EQ(kResourceBuildCommands[0].sourceExtension, nullptr);
}

TEST_F(ResourceBuildTest, ModDirectoryWhenThereIsNoAssetDirectory)
{
    fs::create_directories("mod");
    EXPECT_TRUE(RegisterResourceBuilders(true));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].assetRoot, "mod");
}

TEST_F(ResourceBuildTest, NothingToBuildFromGoesOnWithoutBuilding)
{
    EXPECT_FALSE(RegisterResourceBuilders(true));
    EXPECT_TRUE(gCalls.empty());
    // Not required: the builder is asked anyway and finds nothing under "mod".
    EXPECT_TRUE(RegisterResourceBuilders(false));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].assetRoot, "mod");
}

TEST_F(ResourceBuildTest, WithoutTheToolsNothingIsBuilt)
{
    fs::create_directories("../Asset");
    // Removes the recorder from SetUp; the assets exist, so only the absent builder can cause the
    // failure.
    SetResourceBuilder(nullptr);
    LogCapture log;
    EXPECT_FALSE(RegisterResourceBuilders(true));
    EXPECT_EQ(log.Count("Resource build is not part of this program; assets=../Asset"), 1);
}

}  // namespace
