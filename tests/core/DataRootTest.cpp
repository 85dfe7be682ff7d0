// The data root built from a directory tree of .g files.

#include "core/DataNode.h"
#include "core/DataRoot.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using datatest::CaptureReports;
using datatest::Dump;
using datatest::FixturePath;
using datatest::LogCapture;
using datatest::WriteBytes;

std::string Names(const DataNode* node)
{
    std::string out;
    for (const DataNode* c = node->FirstChild(); c; c = c->Next())
        out += (out.empty() ? "" : " ") + c->NameString();
    return out;
}

TEST(DataRootTest, MirrorsTheDirectoryTree)
{
    LogCapture logs;
    const std::string directory = FixturePath("root");
    DataNode* root = nullptr;
    root = CreateDataRoot(directory.c_str());
    const std::vector<std::string> reports = datatest::Reports(logs, "root/broken.g");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetDataRoot(), root);
    EXPECT_EQ(root->NameString(), directory);

    // Directories first, then files, each in byte order; the hidden folder, readme.txt, notes.G
    // and the empty file (which cannot be mapped) are not there.
    EXPECT_EQ(Names(root), "car string broken reward");
    EXPECT_EQ(Names(root->FindChild("car")), "a.b gt");
    EXPECT_FLOAT_EQ(root->GetFloat("reward.refundRatio", 0), 0.75f);
    EXPECT_STREQ(root->FindPath("reward.points.[2]")->Name(), "6");
    EXPECT_STREQ(root->GetString("string.english.str_hello", ""), "Hello");
    EXPECT_STREQ(root->GetString("car.'a.b'.key", ""), "dotted");
    EXPECT_FLOAT_EQ(root->GetFloat("car.gt.wheel.radius", 0), 0.33f);

    // The file with a syntax error is there with what could be read, reported under its path.
    EXPECT_EQ(Dump(root->FindChild("broken")), "good{1} bad after{2}");
    EXPECT_EQ(reports, (std::vector<std::string>{"2: Syntax error.  Expecting newline, got ')'"}));
    EXPECT_TRUE(logs.Contains("Failed to open memory map for '" + directory + "/empty.g'"));

    // Data files are found by their paths, from the data directory or from the sources.
    DataNode* gt = root->FindPath("car.gt");
    EXPECT_EQ(root->FindFileNode((directory + "/car/gt.g").c_str()), gt);
    EXPECT_EQ(root->FindFileNode("../Asset/Data/car/gt.g"), gt);
    EXPECT_EQ(root->FindFileNode("car\\gt.g"), gt);
    EXPECT_EQ(root->FindFileNode("car/none.g"), nullptr);
    EXPECT_EQ(root->FindFileNode(""), nullptr);

    DestroyDataRoot();
    EXPECT_EQ(GetDataRoot(), nullptr);
}

TEST(DataRootTest, RootBuiltOnAThreadIsTheSameTree)
{
    const std::string directory = FixturePath("root");
    std::string direct;
    CaptureReports("root/broken.g", [&] { direct = Dump(CreateDataRoot(directory.c_str())); });

    // The old root goes at once, the new one only when the build is waited for; a second start
    // while one runs changes nothing; the file's errors are still reported under its path.
    DataNode* root = nullptr;
    const std::vector<std::string> reports = CaptureReports("root/broken.g", [&] {
        BeginDataRootLoad(directory.c_str());
        EXPECT_EQ(GetDataRoot(), nullptr);
        BeginDataRootLoad(FixturePath("none").c_str());
        root = FinishDataRootLoad(directory.c_str());
    });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetDataRoot(), root);
    EXPECT_EQ(root->NameString(), directory);
    EXPECT_EQ(Dump(root), direct);
    EXPECT_FLOAT_EQ(root->GetFloat("car.gt.wheel.radius", 0), 0.33f);
    EXPECT_EQ(reports, (std::vector<std::string>{"2: Syntax error.  Expecting newline, got ')'"}));

    // Nodes made on the loader thread are freed on this one; without a start, the build is done
    // in place.
    DestroyDataRoot();
    CaptureReports("root/broken.g", [&] { root = FinishDataRootLoad(directory.c_str()); });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Dump(root), direct);

    // Freeing the root while a build runs waits for it and frees that too.
    CaptureReports("root/broken.g", [&] {
        BeginDataRootLoad(directory.c_str());
        DestroyDataRoot();
    });
    EXPECT_EQ(GetDataRoot(), nullptr);
}

TEST(DataRootTest, ReloadFileReadsTheSourceData)
{
    ASSERT_EQ(std::system("rm -rf ../Asset && mkdir -p ../Asset/Data/car"), 0);
    WriteBytes("../Asset/Data/car/gt.g", "speed 300\r\n");
    DataNode* root = nullptr;
    CaptureReports("root/broken.g", [&] { root = CreateDataRoot(FixturePath("root").c_str()); });
    EXPECT_FALSE(DataNode::IsDataReloadEnabled());
    root->ReloadFile("car/gt.g");
    EXPECT_EQ(root->GetInt("car.gt.speed", 0), 300);
    EXPECT_EQ(root->FindPath("car.gt.wheel"), nullptr);
    EXPECT_STREQ(root->FindPath("car.gt")->Name(), "gt");
    root->ReloadFile("car/none.g");
    DestroyDataRoot();
}

TEST(DataRootTest, DirectoryLoopsAreSkipped)
{
    LogCapture logs;
    ASSERT_EQ(std::system("rm -rf looped && mkdir -p looped/sub"), 0);
    WriteBytes("looped/sub/x.g", "x 1\r\n");
    ASSERT_EQ(symlink("..", "looped/sub/up"), 0);
    DataNode root("looped");
    root.LoadDirectory();
    EXPECT_EQ(root.GetInt("sub.x.x", 0), 1);
    EXPECT_EQ(Names(root.FindPath("sub")), "up x");
    EXPECT_EQ(Names(root.FindPath("sub.up")), "");
    EXPECT_TRUE(logs.Contains("DataRoot: directory loop skipped; path=looped/sub/up"));
}

}  // namespace
