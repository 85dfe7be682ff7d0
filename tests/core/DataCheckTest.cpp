// The check line of built data files: what the readers make of a text that is still what the
// build wrote, and of one cut, grown, changed or with a broken check line; and the data root's
// record of the damaged files.

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

using datatest::Dump;
using datatest::LogCapture;
using datatest::WriteBytes;

const std::string kText = "licence\r\n    beginner ( moving, stopping )\r\n    class B\r\n";

std::string Built(const std::string& text)
{
    return MakeDataCheckLine(text) + text;
}

TEST(DataCheckTest, TheLineHoldsTheLengthAndDigestOfTheText)
{
    EXPECT_EQ(MakeDataCheckLine(""), "# data check; bytes=0 md5=d41d8cd98f00b204e9800998ecf8427e\r\n");
    EXPECT_EQ(MakeDataCheckLine("abc"), "# data check; bytes=3 md5=900150983cd24fb0d6963f7d28e17f72\r\n");
}

struct CheckCase {
    const char* name;
    std::string bytes;
    DataCheckResult result;
    const char* problem;
    bool cut;
};

const std::string kBuilt = Built(kText);
const std::string kLine = MakeDataCheckLine(kText);

const CheckCase kCases[] = {
    {"as built", kBuilt, DataCheckResult::Intact, "", false},
    {"no check line", kText, DataCheckResult::Unchecked, "", false},
    {"a comment that only looks alike", "# data checked by hand\r\n" + kText, DataCheckResult::Unchecked, "", false},
    {"cut mid-word", kBuilt.substr(0, kBuilt.size() - 5), DataCheckResult::Damaged, "cut short: 52 of 57 bytes", true},
    {"cut to the line", kLine, DataCheckResult::Damaged, "cut short: 0 of 57 bytes", true},
    {"grown", kBuilt + "extra\r\n", DataCheckResult::Damaged, "longer than built: 64 bytes, not 57", false},
    {"one byte flipped", kLine + "licencf" + kText.substr(7), DataCheckResult::Damaged, "changed since it was built",
     false},
    {"cut in the check line", kLine.substr(0, 20), DataCheckResult::Damaged, "check line unreadable", false},
    {"a digest too short", "# data check; bytes=57 md5=abc\r\n" + kText, DataCheckResult::Damaged,
     "check line unreadable", false},
    {"a length of 20 digits", "# data check; bytes=99999999999999999999 md5=" + std::string(32, '0') + "\r\n",
     DataCheckResult::Damaged, "check line unreadable", false},
    {"a lone LF ends the line", kLine.substr(0, kLine.size() - 2) + "\n" + kText, DataCheckResult::Intact, "", false},
};

class DataCheckCaseTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DataCheckCaseTest, TellsTheTextFromWhatWasBuilt)
{
    const CheckCase& c = GetParam();
    const DataCheck check = CheckBuiltData(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(check.result, c.result);
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_EQ(check.cut, c.cut);
    if (c.result == DataCheckResult::Unchecked)
        EXPECT_EQ(check.lineLength, 0u);
    else
        EXPECT_LE(check.lineLength, c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataCheckCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The readers take the line off: a built text gives the tree of its text, with no trace of the
// line (no comment, nothing logged).
TEST(DataCheckTest, TheReadersTakeTheLineOff)
{
    LogCapture log;
    DataNode plain("plain");
    ASSERT_TRUE(plain.ParseBuffer(kText.data(), kText.size()));
    DataNode built("Resource/Data/license.g");
    ASSERT_TRUE(built.ParseBuffer(kBuilt.data(), kBuilt.size()));
    EXPECT_EQ(Dump(&built), Dump(&plain));
    EXPECT_TRUE(built.FirstChild()->LeadingComment().empty());
    WriteBytes("data_check_built.g", kBuilt);
    DataNode loaded;
    ASSERT_TRUE(loaded.LoadFile("data_check_built.g"));
    EXPECT_EQ(Dump(&loaded), Dump(&plain));
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// A text cut short is named in one line and the tree holds what was read; its syntax errors,
// which are only the cut's, are not logged. A changed text is named too, and its errors still
// point to the lines.
TEST(DataCheckTest, ADamagedTextIsNamedInOneLineAndReadAsFarAsItGoes)
{
    {
        LogCapture log;
        const std::string cut = kBuilt.substr(0, kLine.size() + 28);   // in the middle of "moving"
        DataNode node("Resource/Data/license.g");
        EXPECT_FALSE(node.ParseBuffer(cut.data(), cut.size()));
        EXPECT_EQ(Dump(&node), "licence{beginner{movi}}");
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                   "DataLexer: data file damaged since it was built, read as far as it goes; "
                                   "file=Resource/Data/license.g reason=cut short: 28 of 57 bytes"}));
    }
    {
        LogCapture log;
        std::string changed = kBuilt;
        changed[changed.find("class")] = ')';
        DataNode node("Resource/Data/license.g");
        EXPECT_FALSE(node.ParseBuffer(changed.data(), changed.size()));
        ASSERT_EQ(log.Lines().size(), 2u) << log.All();
        EXPECT_EQ(log.Lines()[0], "DataLexer: data file damaged since it was built, read as far as it goes; "
                                  "file=Resource/Data/license.g reason=changed since it was built");
        EXPECT_NE(log.Lines()[1].find("line=3"), std::string::npos) << log.Lines()[1];
    }
    {
        // A caller that takes a report hears of it there, and nothing is logged.
        LogCapture log;
        const std::string cut = kBuilt.substr(0, kBuilt.size() - 1);
        DataNode node("mine");
        DataTextReport report;
        EXPECT_TRUE(node.ParseBuffer(cut.data(), cut.size(), &report));
        EXPECT_TRUE(report.damaged);
        EXPECT_EQ(report.problem, "not the data that was built (cut short: 56 of 57 bytes)");
        EXPECT_TRUE(log.Lines().empty()) << log.All();
    }
}

// The data root keeps a damaged file with what could be read and tells which ones are damaged.
TEST(DataCheckTest, TheDataRootRemembersTheDamagedFiles)
{
    namespace fs = std::filesystem;
    const fs::path directory = fs::absolute("data_check_root");
    fs::remove_all(directory);
    fs::create_directories(directory / "part");
    WriteBytes((directory / "license.g").string(), kBuilt.substr(0, kBuilt.size() - 3));
    WriteBytes((directory / "reward.g").string(), kBuilt);
    WriteBytes((directory / "plain.g").string(), kText);
    std::string engine = Built("sampleEngine\r\n    idleRPM 900\r\n");
    engine[engine.find("900")] = '8';
    WriteBytes((directory / "part" / "engine.g").string(), engine);

    LogCapture log;
    DataNode* root = CreateDataRoot(directory.c_str());
    EXPECT_TRUE(IsDataFileDamaged("license.g"));
    EXPECT_TRUE(IsDataFileDamaged("part/engine.g"));
    EXPECT_FALSE(IsDataFileDamaged("reward.g"));
    EXPECT_FALSE(IsDataFileDamaged("plain.g"));
    EXPECT_FALSE(IsDataFileDamaged("missing.g"));
    EXPECT_EQ(DamagedDataFileList(), (directory / "part" / "engine.g").string() + "," + (directory / "license.g").string());
    EXPECT_EQ(root->GetInt("part.engine.sampleEngine.idleRPM", 0), 800);   // read as it is
    EXPECT_EQ(log.Errors().size(), 2u) << log.All();

    DestroyDataRoot();
    EXPECT_FALSE(IsDataFileDamaged("license.g"));
    EXPECT_EQ(DamagedDataFileList(), "none");
}

}  // namespace
