#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class ConfigValueTest : public ::testing::Test {
protected:
    void SetUp() override { ClearConfigValues(); }
    void TearDown() override { ClearConfigValues(); }

    static void WriteFile(const char* name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const char* name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    LogCapture logs;
};

TEST_F(ConfigValueTest, FileValueSurvivesItsLaterDeclaration)
{
    WriteFile("config_a.g", "fullscreen yes\r\nwindowWidth 800\r\n");
    ASSERT_TRUE(LoadConfigFile("config_a.g"));
    ConfigValue* fullscreen = DeclareConfigBool("fullscreen", false);
    EXPECT_EQ(fullscreen->GetKind(), ConfigValue::kString);
    EXPECT_TRUE(fullscreen->GetBool());
    EXPECT_EQ(fullscreen->GetKind(), ConfigValue::kBool);
    EXPECT_EQ(DeclareConfigInt("windowWidth", 1024)->GetInt(), 800);
    EXPECT_EQ(DeclareConfigInt("windowHeight", 768)->GetInt(), 768);  // not in the file: the default

    ConfigValue* existing = GetConfigValue("count");
    existing->SetInt(5);
    EXPECT_EQ(DeclareConfigInt("count", 9)->GetInt(), 5);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(ConfigValueTest, ReadingAsAnotherKindConvertsInPlace)
{
    ConfigValue* value = GetConfigValue("v");
    EXPECT_EQ(value->GetKind(), ConfigValue::kUnset);
    EXPECT_FALSE(value->IsAssigned());
    EXPECT_STREQ(value->GetString(), "");

    value->SetFloat(0.5f);
    EXPECT_EQ(value->GetInt(), 0);
    EXPECT_EQ(value->GetKind(), ConfigValue::kInt);
    EXPECT_EQ(value->GetFloat(), 0.0f);

    value->SetFloat(-2.75f);
    EXPECT_EQ(value->GetInt(), -2);  // toward zero
    value->SetFloat(1e20f);
    EXPECT_EQ(value->GetInt(), INT_MAX);

    value->SetBool(true);
    EXPECT_STREQ(value->GetString(), "true");
    EXPECT_EQ(value->GetKind(), ConfigValue::kString);
    value->SetInt(-42);
    EXPECT_STREQ(value->GetString(), "-42");
    value->SetFloat(0.123456789f);
    EXPECT_STREQ(value->GetString(), "0.123457");
    value->SetInt(3);
    EXPECT_EQ(value->GetFloat(), 3.0f);
    EXPECT_TRUE(value->GetBool());
    EXPECT_TRUE(value->IsAssigned());
}

TEST_F(ConfigValueTest, TextConversions)
{
    struct BoolCase {
        const char* text;
        bool expected;
    } bools[] = {{"On", true}, {"yes", true}, {"TRUE", true}, {"no", false}, {"1", false}, {"", false}, {"truth", false}};
    for (const BoolCase& c : bools) {
        ConfigValue* value = GetConfigValue("b");
        value->SetString(c.text);
        EXPECT_EQ(value->GetBool(), c.expected) << c.text;
    }

    struct IntCase {
        const char* text;
        int expected;
    } ints[] = {{"12abc", 12}, {"abc", 0}, {"  -7", -7}, {"+3", 3}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"", 0},
               // A setting that was a switch and now counts ("motionBlur") keeps its meaning.
               {"true", 1}, {"On", 1}, {"false", 0}};
    for (const IntCase& c : ints) {
        ConfigValue* value = GetConfigValue("i");
        value->SetString(c.text);
        EXPECT_EQ(value->GetInt(), c.expected) << c.text;
        EXPECT_EQ(value->GetKind(), ConfigValue::kInt);
    }

    struct FloatCase {
        const char* text;
        float expected;
    } floats[] = {{"1e3", 1000.0f}, {".5x", 0.5f}, {"-2.5e-1", -0.25f}, {"3e", 3.0f}, {"inf", 0.0f},
                  {"nan", 0.0f},    {"1e999", 0.0f}, {"1e39", 0.0f}, {"abc", 0.0f}};
    for (const FloatCase& c : floats) {
        ConfigValue* value = GetConfigValue("f");
        value->SetString(c.text);
        EXPECT_EQ(value->GetFloat(), c.expected) << c.text;
    }
}

TEST_F(ConfigValueTest, SavedFileIsSortedByteWiseWithCrLfAndQuotedEmptyValues)
{
    DeclareConfigBool("a", true);
    DeclareConfigInt("B", 1);
    GetConfigValue("empty");  // never stored: written as an empty text
    DeclareConfigString("server", "Main Server");
    DeclareConfigFloat("volume", 0.5f);
    ASSERT_TRUE(SaveConfigFile("saved.g"));
    EXPECT_EQ(ReadFile("saved.g"), "B 1\r\na true\r\nempty \"\"\r\nserver \"Main Server\"\r\nvolume 0.5\r\n");
    EXPECT_NE(access("saved.g.tmp", F_OK), 0);

    EXPECT_EQ(GetConfigValue("a")->GetKind(), ConfigValue::kString);
    EXPECT_TRUE(GetConfigValue("a")->GetBool());

    ClearConfigValues();
    ASSERT_TRUE(LoadConfigFile("saved.g"));
    EXPECT_STREQ(GetConfigValue("server")->GetString(), "Main Server");
    EXPECT_STREQ(GetConfigValue("empty")->GetString(), "");
    EXPECT_EQ(GetConfigValue("volume")->GetFloat(), 0.5f);
}

// A settings file that is there but cannot be read is the player's: it is named with the reason
// and not saved over with the defaults. Run in a child as an ordinary user (the superuser reads
// every file); the child's exit code tells what it saw.
TEST_F(ConfigValueTest, UnreadableFileIsNamedAndNeverSavedOver)
{
    WriteFile("unreadable.g", "x 7\r\n");
    ASSERT_EQ(chmod("unreadable.g", 0200), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        int code = 0;
        {
            LogCapture log;
            DeclareConfigInt("x", 1);
            if (LoadConfigFile("unreadable.g"))
                code |= 1;
            if (log.Lines().size() != 1 ||
                log.Lines()[0] != "Config: settings file cannot be read, left as it is and not saved; "
                                  "file=unreadable.g reason=Permission denied")
                code |= 2;
            int error = -1;
            if (!SaveConfigFile("unreadable.g", &error) || error != 0)
                code |= 4;
            if (log.Lines().size() != 1)
                code |= 8;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 loaded, 2 not one line naming it, 4 save failed, 8 save logged";
    chmod("unreadable.g", 0644);
    EXPECT_EQ(ReadFile("unreadable.g"), "x 7\r\n");
    std::remove("unreadable.g");
}

TEST_F(ConfigValueTest, FailedSaveKeepsTheOldFile)
{
    DeclareConfigInt("x", 1);
    int error = 0;
    EXPECT_FALSE(SaveConfigFile("no/such/dir/config.g", &error));
    EXPECT_FALSE(logs.Lines().empty());
    EXPECT_EQ(error, ENOENT);  // the reason reaches the caller, who names the file

    // A name so long that no temporary name beside it fits (255 bytes a name).
    const std::string kept = std::string(250, 'k') + ".g";
    WriteFile(kept.c_str(), "x 7\r\n");
    EXPECT_FALSE(SaveConfigFile(kept.c_str(), &error));
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_EQ(ReadFile(kept.c_str()), "x 7\r\n");
    std::remove(kept.c_str());
    WriteFile("kept.g", "x 7\r\n");
    EXPECT_TRUE(SaveConfigFile("kept.g", &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadFile("kept.g"), "x 1\r\n");
}

TEST_F(ConfigValueTest, MissingEmptyAndMalformedFiles)
{
    EXPECT_FALSE(LoadConfigFile("does_not_exist.g"));
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();  // the first start has no file; that is not an error

    WriteFile("empty.g", "");
    EXPECT_TRUE(LoadConfigFile("empty.g"));

    WriteFile("bad.g", "fullscreen no\r\nlanguage 'english\r\n");
    EXPECT_FALSE(LoadConfigFile("bad.g"));
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Config: unreadable settings replaced by the defaults; file=bad.g "
                                                     "reason=line 3: missing end quote kept=bad.g.bad"});
    EXPECT_EQ(GetConfigValue("fullscreen")->GetKind(), ConfigValue::kUnset);
    EXPECT_TRUE(DeclareConfigBool("fullscreen", true)->GetBool());
    EXPECT_EQ(ReadFile("bad.g.bad"), ReadFile("bad.g"));
}

// A settings file that is damaged, however it got so, gives none of its values, is kept aside
// for the player before the defaults are saved over it, and says why in the log.
TEST_F(ConfigValueTest, ADamagedFileGivesNothingAndIsKeptAside)
{
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"what a power cut leaves", std::string(64, '\0'), "line 1: text ends early at a 0x00 byte"},
        {"a 0xFF byte inside a value", "fullscreen no\r\nlanguage kor\xffzz\r\nwindowWidth 800\r\n",
         "line 2: text ends early at a 0xFF byte"},
        {"a group left open", "fullscreen no\r\nsize (1024, 768\r\n", "line 3: Syntax error.  Expecting ')'"},
        {"a tab", "fullscreen\tno\r\n", "line 1: Data stream contains tabs."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearConfigValues();
        LogCapture log;
        std::remove("damaged.g.bad");
        WriteFile("damaged.g", c.text);
        EXPECT_FALSE(LoadConfigFile("damaged.g"));
        EXPECT_EQ(GetConfigValue("fullscreen")->GetKind(), ConfigValue::kUnset);
        EXPECT_EQ(GetConfigValue("language")->GetKind(), ConfigValue::kUnset);
        EXPECT_TRUE(log.Has(std::string("Config: unreadable settings replaced by the defaults; file=damaged.g reason=") +
                            c.reason + " kept=damaged.g.bad"))
            << log.All();
        EXPECT_EQ(ReadFile("damaged.g.bad"), c.text);
        EXPECT_EQ(ReadFile("damaged.g"), c.text);  // replaced only by the save at shut-down
    }

    // Something other than a file under the name is refused by the reader, with nothing kept.
    ClearConfigValues();
    LogCapture log;
    std::remove("fifo.g");
    ASSERT_EQ(mkfifo("fifo.g", 0644), 0);
    EXPECT_FALSE(LoadConfigFile("fifo.g"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"FileSystem: not a regular file, refused; path=fifo.g"});
    EXPECT_NE(access("fifo.g.bad", F_OK), 0);
    std::remove("fifo.g");
}

TEST_F(ConfigValueTest, LoadFromNodeTakesTopLevelValuesOnly)
{
    DataNode root;
    ASSERT_TRUE(root.ParseText("a 1\nb\nc 2\n    d 3\na 4\n"));
    LoadConfigFromNode(&root);
    EXPECT_STREQ(GetConfigValue("a")->GetString(), "4");  // the later entry wins
    EXPECT_EQ(GetConfigValue("b")->GetKind(), ConfigValue::kUnset);
    EXPECT_STREQ(GetConfigValue("c")->GetString(), "2");
    EXPECT_EQ(GetConfigValue("d")->GetKind(), ConfigValue::kUnset);
}

}  // namespace
