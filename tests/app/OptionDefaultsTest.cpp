/*
 * Exercises the start-up rules for user and graphics options: their declared defaults, the reset
 * of user options, and the graphics profile picked by renderer name. All of it works on one
 * process-wide registry of configuration values, which the option handles point into. Values come
 * first from a saved configuration file or, failing that, from a profile; registration then fills
 * in defaults around them, so that order matters. Two tables drive the profiles: glRenderer.g
 * leads from a renderer to a profile name, and gfxProfile.g holds the settings under that name.
 * The last test runs the same checks on the game's own tables.
 */
#include "app/OptionDefaults.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Small tables kept with the tests, so the numbers expected below do not move when the game's own
// profiles are tuned.
constexpr const char* kProfiles = TEST_SOURCE_DIR "/profiles";

// googletest builds a new fixture for each test, but the registry outlives them all, so it has to
// be emptied by hand on both sides of a test.
class OptionDefaultsTest : public ::testing::Test {
protected:
    // Clearing beforehand matters as well: a value left by another fixture in the same process
    // would survive registration and be taken for a default.
    void SetUp() override { ClearConfigValues(); }
    void TearDown() override { ClearConfigValues(); }

    // The start-up sequence of the options.
    void Start(const char* configFile, const char* renderer)
    {
        // The profile is only a fallback. Once a configuration file loads, the renderer name has
        // no influence.
        if (!LoadConfigFile(configFile))
            ApplyGraphicsProfile(renderer, kProfiles);
        // Registration comes last because it keeps values that are already there: with windowWidth
        // 800 from a profile the option stays 800, and only without one does it become 1024.
        RegisterUserOptions();
        RegisterGraphicsOptions();
    }

    // Capturing starts with the fixture's construction, so an empty log means that nothing was
    // reported since the test began.
    LogCapture logs;
};

TEST_F(OptionDefaultsTest, EveryOptionExistsWithItsDefault)
{
    // On a cleared registry with no file and no profile, what registration leaves behind is purely
    // the declared defaults.
    RegisterUserOptions();
    RegisterGraphicsOptions();
    // Kind and text are both needed, since the text alone is ambiguous: "1" is the default of
    // masterVolume, a float, and of tractionControl, an integer.
    struct Expected {
        const char* key;
        ConfigValue::Kind kind;
        const char* text;  // the default as GetString gives it
    } expected[] = {
        {"masterVolume", ConfigValue::kFloat, "1"},      {"musicVolume", ConfigValue::kFloat, "1"},
        {"effectVolume", ConfigValue::kFloat, "1"},      {"maxAudioChannels", ConfigValue::kInt, "16"},
        {"directionSign", ConfigValue::kBool, "true"},   {"beginnerSteering", ConfigValue::kBool, "true"},
        {"steerSensitivity", ConfigValue::kFloat, "2"},  {"autoshift", ConfigValue::kBool, "true"},
        {"tractionControl", ConfigValue::kInt, "1"},     {"stabilityControl", ConfigValue::kBool, "false"},
        {"autoReverse", ConfigValue::kBool, "true"},     {"axisControl", ConfigValue::kString, "unknown"},
        {"language", ConfigValue::kString, "korean"},    {"defaultServer", ConfigValue::kString, "Main Server"},
        {"useUDP", ConfigValue::kBool, "true"},          {"udpPort", ConfigValue::kInt, "0"},
        {"showReplayDash", ConfigValue::kBool, "true"},  {"showReplayMiniMap", ConfigValue::kBool, "true"},
        {"showReplayInput", ConfigValue::kBool, "true"}, {"showReplayChat", ConfigValue::kBool, "true"},
        {"showReplayNameTags", ConfigValue::kBool, "true"}, {"showReplayLaps", ConfigValue::kBool, "true"},
        {"showReplayControl", ConfigValue::kBool, "true"}, {"showReplayIndicators", ConfigValue::kBool, "true"},
        {"showReplayDrift", ConfigValue::kBool, "true"}, {"ghostCarType", ConfigValue::kInt, "2"},
        {"startScene", ConfigValue::kString, "login"},   {"headTiltFactor", ConfigValue::kFloat, "0.2"},
        {"clampMethod", ConfigValue::kString, "B"},      {"collisionShape", ConfigValue::kString, "mesh"},
        {"customSteerOverride", ConfigValue::kBool, "false"}, {"steerRate", ConfigValue::kString, "B"},
        {"steerSmooth1", ConfigValue::kInt, "3"},        {"steerSmooth2", ConfigValue::kInt, "5"},
        {"steerExp", ConfigValue::kInt, "1"},            {"cameraMode", ConfigValue::kInt, "2"},
        {"showGuide", ConfigValue::kBool, "true"},       {"guideState", ConfigValue::kString, ""},
        {"noticeRev", ConfigValue::kString, "0"},        {"steerAid", ConfigValue::kInt, "1"},
        {"abs", ConfigValue::kBool, "true"},             {"itemSlot1", ConfigValue::kString, "N0"},
        {"itemSlot2", ConfigValue::kString, "N0"},       {"backgroundMusic", ConfigValue::kInt, "0"},
        {"basicCarFilter", ConfigValue::kBool, "true"},  {"classFilter1", ConfigValue::kBool, "true"},
        {"classFilter2", ConfigValue::kBool, "true"},    {"classFilter3", ConfigValue::kBool, "true"},
        {"classFilter4", ConfigValue::kBool, "true"},    {"classFilter5", ConfigValue::kBool, "true"},
        {"classFilter6", ConfigValue::kBool, "true"},    {"extraCarFilter", ConfigValue::kBool, "true"},
        {"windowWidth", ConfigValue::kInt, "1024"},      {"windowHeight", ConfigValue::kInt, "768"},
        {"displayFrequency", ConfigValue::kInt, "60"},   {"fullscreen", ConfigValue::kBool, "true"},
        {"vsync", ConfigValue::kBool, "false"},          {"graphicDetail", ConfigValue::kInt, "1"},
        {"reflectionLevel", ConfigValue::kInt, "1"},     {"shadowLevel", ConfigValue::kInt, "1"},
        {"bumpMapping", ConfigValue::kBool, "true"},     {"fsaa", ConfigValue::kInt, "0"},
        {"motionBlur", ConfigValue::kBool, "false"},     {"screenGlow", ConfigValue::kBool, "false"},
        {"roomMirrorDetail", ConfigValue::kInt, "1"},    {"roomMirrorRange", ConfigValue::kFloat, "0.5"},
        {"roomMirror", ConfigValue::kBool, "true"},      {"racingViewRange", ConfigValue::kFloat, "0.5"},
        {"useShaders", ConfigValue::kBool, "true"},      {"perPixelLighting", ConfigValue::kBool, "false"},
        {"trilinearFiltering", ConfigValue::kBool, "true"}, {"textureQuality", ConfigValue::kInt, "1"},
    };
    for (const Expected& e : expected) {
        ConfigValue* value = GetConfigValue(e.key);
        EXPECT_EQ(value->GetKind(), e.kind) << e.key;
        // Compares characters, not pointers; the key is printed because the loop gives no other
        // hint of which row failed.
        EXPECT_STREQ(value->GetString(), e.text) << e.key;
    }
    // Every handle is the registry's value of its key.
    for (int i = 0; i < kUserOptionCount; ++i)
        EXPECT_EQ(GetUserOption(static_cast<UserOptionId>(i)), GetConfigValue(UserOptionKey(static_cast<UserOptionId>(i))));
    // This compares pointers, not contents: a handle must be the very object in the registry, so
    // that a change through one is seen through the other.
    for (int i = 0; i < kGraphicsOptionCount; ++i)
        EXPECT_EQ(GetGraphicsOption(static_cast<GraphicsOptionId>(i)),
                  GetConfigValue(GraphicsOptionKey(static_cast<GraphicsOptionId>(i))));
    // The loops above use the same id on both sides and would not notice keys shifted against
    // their ids. Tying two ids to literal names does.
    EXPECT_STREQ(UserOptionKey(kOptionClassFilter6), "classFilter6");
    EXPECT_STREQ(GraphicsOptionKey(kOptionTextureQuality), "textureQuality");
}

TEST_F(OptionDefaultsTest, ResetSparesTheNoticeAndTheCarFilters)
{
    RegisterUserOptions();
    // Values are moved off their defaults before the reset; otherwise an option that was reset
    // could not be told from one that was spared.
    GetUserOption(kOptionLanguage)->SetString("english");
    GetUserOption(kOptionMasterVolume)->SetFloat(0.1f);
    GetUserOption(kOptionGuideState)->SetString("AAAA");
    GetUserOption(kOptionNoticeRev)->SetString("17");
    GetUserOption(kOptionBasicCarFilter)->SetBool(false);
    GetUserOption(kOptionClassFilter3)->SetBool(false);
    GetUserOption(kOptionExtraCarFilter)->SetBool(false);
    ResetUserOptions();
    // These three must be back at their declared defaults: "korean", 1 and the empty string.
    EXPECT_STREQ(GetUserOption(kOptionLanguage)->GetString(), "korean");
    EXPECT_EQ(GetUserOption(kOptionMasterVolume)->GetFloat(), 1.0f);
    EXPECT_STREQ(GetUserOption(kOptionGuideState)->GetString(), "");
    // The notice revision and the filters must keep what was set. Their defaults are "0" and true,
    // so "17" and false can only be the values from before the reset.
    EXPECT_STREQ(GetUserOption(kOptionNoticeRev)->GetString(), "17");
    EXPECT_FALSE(GetUserOption(kOptionBasicCarFilter)->GetBool());
    EXPECT_FALSE(GetUserOption(kOptionClassFilter3)->GetBool());
    EXPECT_FALSE(GetUserOption(kOptionExtraCarFilter)->GetBool());
}

TEST_F(OptionDefaultsTest, FirstStartAppliesTheMatchingProfileAndSavesEverything)
{
    // A file left by an earlier run would load, and the profile under test would then never be
    // applied.
    std::remove("clientconfig.g");
    Start("clientconfig.g", "llvmpipe (LLVM 15.0.6, 256 bits)");  // the third entry, not the first two
    // The declared defaults are 1024, 768 and true, so 800, 600 and false show that the profile
    // arrived and that registration did not overwrite it.
    EXPECT_EQ(GetGraphicsOption(kOptionWindowWidth)->GetInt(), 800);
    EXPECT_EQ(GetGraphicsOption(kOptionWindowHeight)->GetInt(), 600);
    EXPECT_FALSE(GetGraphicsOption(kOptionFullscreen)->GetBool());
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 0);
    EXPECT_FALSE(GetGraphicsOption(kOptionUseShaders)->GetBool());
    // Exact comparison is fine here, because 0.25 has an exact binary form.
    EXPECT_EQ(GetGraphicsOption(kOptionRoomMirrorRange)->GetFloat(), 0.25f);
    EXPECT_EQ(GetGraphicsOption(kOptionFsaa)->GetInt(), 0);  // the "high" profile was not applied
    EXPECT_EQ(GetGraphicsOption(kOptionDisplayFrequency)->GetInt(), 60);
    // A first start is an ordinary case: neither the absent configuration file nor the applied
    // profile may leave a line in the log.
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();

    // Shut-down writes every declared value.
    ASSERT_TRUE(SaveConfigFile("clientconfig.g"));
    // Binary mode keeps the line ends as they were written; text mode on Windows would turn "\r\n"
    // into "\n" and the searches below would fail.
    std::ifstream in("clientconfig.g", std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    std::string text = saved.str();
    // The space after the key keeps a longer key from standing in for a shorter one:
    // "roomMirrorDetail 1" does not contain "roomMirror ".
    for (int i = 0; i < kUserOptionCount; ++i)
        EXPECT_NE(text.find(std::string(UserOptionKey(static_cast<UserOptionId>(i))) + " "), std::string::npos) << i;
    for (int i = 0; i < kGraphicsOptionCount; ++i)
        EXPECT_NE(text.find(std::string(GraphicsOptionKey(static_cast<GraphicsOptionId>(i))) + " "), std::string::npos) << i;
    EXPECT_NE(text.find("windowWidth 800\r\n"), std::string::npos);
    // An empty string is written as a pair of quotes, so its key still has a value on the line.
    EXPECT_NE(text.find("guideState \"\"\r\n"), std::string::npos);

    // The next start reads the file and applies no profile, whatever the renderer.
    ClearConfigValues();
    Start("clientconfig.g", "GeForce GTX");
    // The default is 1, so 0 after the registry was cleared must have come from the saved file.
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 0);
    EXPECT_EQ(GetGraphicsOption(kOptionWindowWidth)->GetInt(), 800);
    std::remove("clientconfig.g");
}

TEST_F(OptionDefaultsTest, SavedSettingBeatsTheDeclaration)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Start reads it.
    std::ofstream("saved_config.g", std::ios::binary) << "fullscreen false\r\n";
    Start("saved_config.g", "GeForce GTX");
    // The declared default is true, so false shows that the saved value survived registration.
    EXPECT_FALSE(GetGraphicsOption(kOptionFullscreen)->GetBool());
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 1);  // no profile: the default
    std::remove("saved_config.g");
}

TEST_F(OptionDefaultsTest, NoMatchMissingProfileAndMissingFiles)
{
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail), nullptr);  // not declared since the last clear
    // Set by key through the registry, because the option handles are still null. Both values
    // differ from their defaults of 1 and 1024, so leftovers would show.
    GetConfigValue("graphicDetail")->SetInt(3);
    GetConfigValue("windowWidth")->SetInt(640);
    ApplyGraphicsProfile("Some Unknown Adapter", kProfiles);
    RegisterGraphicsOptions();
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 1);  // back to the defaults
    EXPECT_EQ(GetGraphicsOption(kOptionWindowWidth)->GetInt(), 1024);
    // A renderer that matches no entry is not an error and is not logged.
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();

    // This renderer does have an entry, but it names a profile that gfxProfile.g lacks. That is
    // reported in one line, and the declared values stand.
    ApplyGraphicsProfile("softpipe", kProfiles);
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"No such profile in gfxProfile.g: missing"});
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 1);

    // Drops the line checked above, so that what follows is judged on its own messages.
    logs.Clear();
    ApplyGraphicsProfile("llvmpipe", TEST_SOURCE_DIR "/no-such-directory");
    EXPECT_EQ(GetGraphicsOption(kOptionWindowWidth)->GetInt(), 1024);
    const std::vector<std::string> lines = logs.Lines();
    ASSERT_FALSE(lines.empty());  // after the resource layer's own report of the file
    EXPECT_EQ(lines.back(), "ApplyGraphicsProfile: cannot load " TEST_SOURCE_DIR "/no-such-directory/glRenderer.g");
}

// Guards the game's data: a mistyped profile name or setting key in the shipped tables fails here.
TEST_F(OptionDefaultsTest, ShippedProfilesNameOnlyGraphicsOptions)
{
    constexpr const char* kShipped = GAME_SOURCE_DIR "/Asset/Data";
    DataNode renderers, profiles;
    ASSERT_TRUE(renderers.LoadFile(GAME_SOURCE_DIR "/Asset/Data/glRenderer.g"));
    ASSERT_TRUE(profiles.LoadFile(GAME_SOURCE_DIR "/Asset/Data/gfxProfile.g"));
    for (const DataNode* entry = renderers.FirstChild(); entry; entry = entry->Next()) {
        // Stops the test on an entry without a value, since the next check looks a profile up by
        // that value.
        ASSERT_NE(entry->Value(nullptr), nullptr) << entry->Name();
        EXPECT_NE(profiles.FindChild(entry->Value(nullptr)), nullptr) << entry->Name();
    }
    for (const DataNode* profile = profiles.FirstChild(); profile; profile = profile->Next()) {
        for (const DataNode* setting = profile->FirstChild(); setting; setting = setting->Next()) {
            bool known = false;
            // The key is compared as text with the graphics options alone, so a user option such
            // as "language" inside a profile would also fail.
            for (int i = 0; i < kGraphicsOptionCount; ++i)
                known = known || std::string(GraphicsOptionKey(static_cast<GraphicsOptionId>(i))) == setting->Name();
            EXPECT_TRUE(known) << profile->Name() << "." << setting->Name();
        }
    }

    ApplyGraphicsProfile("llvmpipe (LLVM 15.0.6, 256 bits)", kShipped);
    RegisterGraphicsOptions();
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 0);
    EXPECT_FALSE(GetGraphicsOption(kOptionFullscreen)->GetBool());
    // Applied after registration and without registering again: detail goes from 0 to 1 and
    // fullscreen from false to true, so options already declared change too, through the same
    // handles.
    ApplyGraphicsProfile("Mesa Intel(R) UHD Graphics 620 (KBL GT2)", kShipped);
    EXPECT_EQ(GetGraphicsOption(kOptionGraphicDetail)->GetInt(), 1);
    EXPECT_TRUE(GetGraphicsOption(kOptionFullscreen)->GetBool());
    // Covers both renderers: neither may cause a report with the shipped tables.
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

}  // namespace
