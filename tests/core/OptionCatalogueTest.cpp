#include "core/OptionCatalogue.h"
#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kProfiles = TestSourcePath("/profiles");

class OptionCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { ClearConfigValues(); }
    void TearDown() override { ClearConfigValues(); }

    // The start-up sequence of the options.
    void Start(const char* configFile, const char* renderer)
    {
        if (!LoadConfigFile(configFile))
            ApplyGraphicsProfile(renderer, kProfiles);
        RegisterUserOptions();
        RegisterGraphicsOptions();
    }

    LogCapture logs;
};

TEST_F(OptionCatalogueTest, EveryOptionExistsWithItsDefault)
{
    RegisterUserOptions();
    RegisterGraphicsOptions();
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
        {"motionBlur", ConfigValue::kInt, "0"},     {"screenGlow", ConfigValue::kBool, "false"},
        {"roomMirrorDetail", ConfigValue::kInt, "1"},    {"roomMirrorRange", ConfigValue::kFloat, "0.5"},
        {"roomMirror", ConfigValue::kBool, "true"},      {"racingViewRange", ConfigValue::kFloat, "0.5"},
        {"useShaders", ConfigValue::kBool, "true"},      {"perPixelLighting", ConfigValue::kBool, "false"},
        {"trilinearFiltering", ConfigValue::kBool, "true"}, {"textureQuality", ConfigValue::kInt, "1"},
    };
    for (const Expected& e : expected) {
        ConfigValue* value = GetConfigValue(e.key);
        EXPECT_EQ(value->GetKind(), e.kind) << e.key;
        EXPECT_STREQ(value->GetString(), e.text) << e.key;
    }
    // Every handle is the registry's value of its key, and the table declares exactly these at
    // start-up, in this order.
    std::size_t declared = 0;
    for (std::size_t i = 0; i < OptionTable().size(); ++i) {
        const OptionInfo& option = OptionTable()[i];
        if (option.group == OptionGroup::kOther)
            continue;
        ASSERT_LT(declared, std::size(expected));
        EXPECT_STREQ(option.key, expected[declared++].key);
        EXPECT_EQ(OptionValue(static_cast<int>(i)), GetConfigValue(option.key)) << option.key;
    }
    EXPECT_EQ(declared, std::size(expected));
    EXPECT_STREQ(GetOptionInfo(kOptionClassFilter6).key, "classFilter6");
    EXPECT_STREQ(GetOptionInfo(kOptionTextureQuality).key, "textureQuality");
}

TEST_F(OptionCatalogueTest, ResetSparesTheNoticeAndTheCarFilters)
{
    RegisterUserOptions();
    OptionValue(kOptionLanguage)->SetString("english");
    OptionValue(kOptionMasterVolume)->SetFloat(0.1f);
    OptionValue(kOptionGuideState)->SetString("AAAA");
    OptionValue(kOptionNoticeRev)->SetString("17");
    OptionValue(kOptionBasicCarFilter)->SetBool(false);
    OptionValue(kOptionClassFilter3)->SetBool(false);
    OptionValue(kOptionExtraCarFilter)->SetBool(false);
    ResetUserOptions();
    EXPECT_STREQ(OptionValue(kOptionLanguage)->GetString(), "korean");
    EXPECT_EQ(OptionValue(kOptionMasterVolume)->GetFloat(), 1.0f);
    EXPECT_STREQ(OptionValue(kOptionGuideState)->GetString(), "");
    EXPECT_STREQ(OptionValue(kOptionNoticeRev)->GetString(), "17");
    EXPECT_FALSE(OptionValue(kOptionBasicCarFilter)->GetBool());
    EXPECT_FALSE(OptionValue(kOptionClassFilter3)->GetBool());
    EXPECT_FALSE(OptionValue(kOptionExtraCarFilter)->GetBool());
}

TEST_F(OptionCatalogueTest, FirstStartAppliesTheMatchingProfileAndSavesEverything)
{
    std::remove("clientconfig.g");
    Start("clientconfig.g", "llvmpipe (LLVM 15.0.6, 256 bits)");  // the third entry, not the first two
    EXPECT_EQ(OptionValue(kOptionWindowWidth)->GetInt(), 800);
    EXPECT_EQ(OptionValue(kOptionWindowHeight)->GetInt(), 600);
    EXPECT_FALSE(OptionValue(kOptionFullscreen)->GetBool());
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 0);
    EXPECT_FALSE(OptionValue(kOptionUseShaders)->GetBool());
    EXPECT_EQ(OptionValue(kOptionRoomMirrorRange)->GetFloat(), 0.25f);
    EXPECT_EQ(OptionValue(kOptionFsaa)->GetInt(), 0);  // the "high" profile was not applied
    EXPECT_EQ(OptionValue(kOptionDisplayFrequency)->GetInt(), 60);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();

    // Shut-down writes every declared value.
    ASSERT_TRUE(SaveConfigFile("clientconfig.g"));
    std::ifstream in("clientconfig.g", std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    std::string text = saved.str();
    for (const OptionInfo& option : OptionTable()) {
        if (option.group != OptionGroup::kOther) {
            EXPECT_NE(text.find(std::string(option.key) + " "), std::string::npos) << option.key;
        }
    }
    EXPECT_NE(text.find("windowWidth 800\r\n"), std::string::npos);
    EXPECT_NE(text.find("guideState \"\"\r\n"), std::string::npos);

    // The next start reads the file and applies no profile, whatever the renderer.
    ClearConfigValues();
    Start("clientconfig.g", "GeForce GTX");
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 0);
    EXPECT_EQ(OptionValue(kOptionWindowWidth)->GetInt(), 800);
    std::remove("clientconfig.g");
}

TEST_F(OptionCatalogueTest, SavedSettingBeatsTheDeclaration)
{
    std::ofstream("saved_config.g", std::ios::binary) << "fullscreen false\r\n";
    Start("saved_config.g", "GeForce GTX");
    EXPECT_FALSE(OptionValue(kOptionFullscreen)->GetBool());
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 1);  // no profile: the default
    std::remove("saved_config.g");
}

TEST_F(OptionCatalogueTest, NoMatchMissingProfileAndMissingFiles)
{
    EXPECT_EQ(GetConfigValue("graphicDetail")->GetKind(), ConfigValue::kUnset);  // not declared since the last clear
    GetConfigValue("graphicDetail")->SetInt(3);
    GetConfigValue("windowWidth")->SetInt(640);
    ApplyGraphicsProfile("Some Unknown Adapter", kProfiles);
    RegisterGraphicsOptions();
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 1);  // back to the defaults
    EXPECT_EQ(OptionValue(kOptionWindowWidth)->GetInt(), 1024);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();

    ApplyGraphicsProfile("softpipe", kProfiles);
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"No such profile in gfxProfile.g: missing"});
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 1);

    logs.Clear();
    ApplyGraphicsProfile("llvmpipe", TestSourcePath("/no-such-directory"));
    EXPECT_EQ(OptionValue(kOptionWindowWidth)->GetInt(), 1024);
    const std::vector<std::string> lines = logs.Lines();
    ASSERT_FALSE(lines.empty());  // after the resource layer's own report of the file
    EXPECT_EQ(lines.back(), (std::string("ApplyGraphicsProfile: cannot load ") + TestSourcePath("/no-such-directory/glRenderer.g")));
}

TEST_F(OptionCatalogueTest, ShippedProfilesNameOnlyGraphicsOptions)
{
    const char* const kShipped = GameSourcePath("/Asset/Data");
    DataNode renderers, profiles;
    ASSERT_TRUE(renderers.LoadFile(GameSourcePath("/Asset/Data/glRenderer.g")));
    ASSERT_TRUE(profiles.LoadFile(GameSourcePath("/Asset/Data/gfxProfile.g")));
    for (const DataNode* entry = renderers.FirstChild(); entry; entry = entry->Next()) {
        ASSERT_NE(entry->Value(nullptr), nullptr) << entry->Name();
        EXPECT_NE(profiles.FindChild(entry->Value(nullptr)), nullptr) << entry->Name();
    }
    for (const DataNode* profile = profiles.FirstChild(); profile; profile = profile->Next()) {
        for (const DataNode* setting = profile->FirstChild(); setting; setting = setting->Next()) {
            bool known = false;
            for (const OptionInfo& option : OptionTable())
                known = known || (option.group == OptionGroup::kGraphics && std::string(option.key) == setting->Name());
            EXPECT_TRUE(known) << profile->Name() << "." << setting->Name();
        }
    }

    ApplyGraphicsProfile("llvmpipe (LLVM 15.0.6, 256 bits)", kShipped);
    RegisterGraphicsOptions();
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 0);
    EXPECT_FALSE(OptionValue(kOptionFullscreen)->GetBool());
    ApplyGraphicsProfile("Mesa Intel(R) UHD Graphics 620 (KBL GT2)", kShipped);
    EXPECT_EQ(OptionValue(kOptionGraphicDetail)->GetInt(), 1);
    EXPECT_TRUE(OptionValue(kOptionFullscreen)->GetBool());
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The default a source spells after the key, as "clientconfig.g" would hold it; empty when it
// is not a plain literal.
std::string LiteralText(std::string literal)
{
    while (!literal.empty() && literal.back() == ' ')
        literal.pop_back();
    if (literal == "true" || literal == "false")
        return literal;
    if (literal.size() >= 2 && literal.front() == '"' && literal.back() == '"')
        return literal.substr(1, literal.size() - 2);
    if (!literal.empty() && (literal.back() == 'f' || literal.back() == 'F'))
        literal.pop_back();
    char* end = nullptr;
    const double number = std::strtod(literal.c_str(), &end);
    if (literal.empty() || *end != '\0')
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

}  // namespace

// The sources (the program's, its tools' and tests') name no setting by a key of their own:
// every declaration with a literal key has the catalogue's type and default, and every look-up
// by a literal key names a setting of the catalogue. (Two readers once declared "language" with different defaults, and
// whichever ran first won.)
TEST_F(OptionCatalogueTest, EveryDeclaredDefaultInTheSourcesMatchesTheTable)
{
    const std::regex declaration(R"re(DeclareConfig(Bool|Int|Float|String)\(\s*"([^"]+)"\s*,\s*([^)]*)\))re");
    const std::regex lookup(R"re(GetConfigValue\(\s*"([^"]+)"\s*\))re");
    const char* const kinds[] = {"Bool", "Int", "Float", "String"};
    int sources = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(GameSourceDir())) {
        const std::string path = entry.path().string();
        const std::string relative = path.substr(std::string(GameSourceDir()).size() + 1);
        // The registry's own tests use keys of their own.
        if (relative == "tests/core/ConfigValueTest.cpp" || relative.rfind("build", 0) == 0 || relative.rfind(".", 0) == 0)
            continue;
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        ++sources;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), declaration), end; m != end; ++m) {
            const std::string key = (*m)[2];
            const int index = FindOption(key.c_str());
            ASSERT_GE(index, 0) << relative << ": " << m->str();
            const OptionInfo& option = GetOptionInfo(index);
            EXPECT_EQ((*m)[1].str(), kinds[static_cast<int>(option.type)]) << relative << ": " << m->str();
            char expected[64];
            EXPECT_EQ(LiteralText((*m)[3]), OptionDefaultText(index, expected, sizeof expected))
                << relative << ": " << m->str();
        }
        for (std::sregex_iterator m(source.begin(), source.end(), lookup), end; m != end; ++m)
            EXPECT_GE(FindOption((*m)[1].str().c_str()), 0) << relative << ": " << m->str();
    }
    EXPECT_GT(sources, 100);
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(OptionCatalogueTest, EveryEntryHasAUniqueKeyAUsableDefaultAndARange)
{
    std::set<std::string> keys;
    for (const OptionInfo& option : OptionTable()) {
        EXPECT_TRUE(keys.insert(option.key).second) << option.key;
        if (option.type == OptionType::kText) {
            EXPECT_NE(option.text, nullptr) << option.key;
        } else if (option.HasRange()) {
            EXPECT_NE(option.type, OptionType::kBool) << option.key;
            EXPECT_GE(option.number, option.minimum) << option.key;
            EXPECT_LE(option.number, option.maximum) << option.key;
        }
        if (option.type == OptionType::kInt) {
            EXPECT_EQ(option.number, std::floor(option.number)) << option.key;
        }
        if (!option.reset) {
            EXPECT_EQ(option.group, OptionGroup::kUser) << option.key;
        }
    }
}

// Each handle reads its value as the table's type, whatever type the file or a writer left.
TEST_F(OptionCatalogueTest, HandlesReadTheTableTypeAndDeclareOnFirstUse)
{
    std::ofstream("typed_config.g", std::ios::binary)
        << "fullscreen no\r\nmaxAudioChannels 32\r\nheadTiltFactor 0.75\r\nlanguage english\r\nudpPort \"7000x\"\r\n";
    ASSERT_TRUE(LoadConfigFile("typed_config.g"));
    std::remove("typed_config.g");
    EXPECT_FALSE(GetOption(kOptionFullscreen));
    EXPECT_EQ(GetOption(kOptionMaxAudioChannels), 32);
    EXPECT_EQ(GetOption(kOptionHeadTiltFactor), 0.75f);
    EXPECT_STREQ(GetOption(kOptionLanguage), "english");
    EXPECT_EQ(GetOption(kOptionUdpPort), 7000);
    EXPECT_EQ(OptionValue(kOptionFullscreen)->GetKind(), ConfigValue::kBool);
    EXPECT_EQ(OptionValue(kOptionMaxAudioChannels)->GetKind(), ConfigValue::kInt);
    EXPECT_EQ(OptionValue(kOptionHeadTiltFactor)->GetKind(), ConfigValue::kFloat);
    EXPECT_EQ(OptionValue(kOptionLanguage)->GetKind(), ConfigValue::kString);

    // Not in the file: the first use declares the default, of the table's type.
    EXPECT_EQ(GetConfigValue("steerAid")->GetKind(), ConfigValue::kUnset);
    EXPECT_EQ(GetOption(kOptionSteerAid), 1);
    EXPECT_EQ(GetConfigValue("steerAid")->GetKind(), ConfigValue::kInt);
    EXPECT_STREQ(GetOption(kOptionAxisControl), "unknown");
    EXPECT_TRUE(GetOption(kOptionForbiddenWord));

    // A value written as another type is read back as the table's.
    OptionValue(kOptionCameraMode)->SetString("3");
    EXPECT_EQ(GetOption(kOptionCameraMode), 3);
    SetOption(kOptionAxisControl, "wheel");
    EXPECT_STREQ(GetConfigValue("axisControl")->GetString(), "wheel");

    // After the registry is cleared the handles find the new values.
    ClearConfigValues();
    EXPECT_TRUE(GetOption(kOptionFullscreen));
    EXPECT_STREQ(GetOption(kOptionLanguage), "korean");
    EXPECT_EQ(OptionValue(kOptionLanguage), GetConfigValue("language"));
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(OptionCatalogueTest, NumbersOutsideTheirRangeAreClampedAndKept)
{
    std::ofstream("range_config.g", std::ios::binary)
        << "masterVolume 1.5\r\nudpPort 70000\r\nracingViewRange -2\r\ngraphicDetail 7\r\n";
    ASSERT_TRUE(LoadConfigFile("range_config.g"));
    std::remove("range_config.g");
    const struct {
        const char* line;  // logged once, by the first read
        float read;
        float stored;      // as the registry keeps it afterwards
        float (*get)();
        const char* key;
    } cases[] = {
        {"Options: value out of range; key=masterVolume value=1.5 using=1", 1.0f, 1.0f,
         [] { return GetOption(kOptionMasterVolume); }, "masterVolume"},
        {"Options: value out of range; key=udpPort value=70000 using=65535", 65535.0f, 65535.0f,
         [] { return static_cast<float>(GetOption(kOptionUdpPort)); }, "udpPort"},
        {"Options: value out of range; key=racingViewRange value=-2 using=0", 0.0f, 0.0f,
         [] { return GetOption(kOptionRacingViewRange); }, "racingViewRange"},
        // No range: the readers of a level decide what an unknown one means.
        {nullptr, 7.0f, 7.0f, [] { return static_cast<float>(GetOption(kOptionGraphicDetail)); }, "graphicDetail"},
    };
    for (const auto& c : cases) {
        logs.Clear();
        EXPECT_EQ(c.get(), c.read) << c.key;
        EXPECT_EQ(c.get(), c.read) << c.key;
        EXPECT_EQ(GetConfigValue(c.key)->GetFloat(), c.stored) << c.key;
        if (c.line)
            EXPECT_EQ(logs.Lines(), std::vector<std::string>{c.line}) << c.key;
        else
            EXPECT_TRUE(logs.Lines().empty()) << logs.All();
    }

    // Writers are held to the range too; a NaN becomes the default.
    logs.Clear();
    SetOption(kOptionEffectVolume, -0.5f);
    EXPECT_EQ(GetOption(kOptionEffectVolume), 0.0f);
    SetOption(kOptionMusicVolume, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(GetOption(kOptionMusicVolume), 1.0f);
    SetOption(kOptionRoomMirrorRange, 0.25f);
    EXPECT_EQ(GetOption(kOptionRoomMirrorRange), 0.25f);
    EXPECT_EQ(logs.Lines().size(), 2u) << logs.All();

    // A family's member is clamped when it is declared.
    GetConfigValue("transition_Garage_Race_1")->SetInt(-40);
    logs.Clear();
    EXPECT_EQ(OptionMemberValue(kOptionTransitionTime, "transition_Garage_Race_1")->GetInt(), 0);
    EXPECT_EQ(OptionMemberValue(kOptionTransitionTime, "transition_Garage_Race_2")->GetInt(), 10000);
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Options: value out of range; key=transition_Garage_Race_1 value=-40 using=0"});
}

TEST_F(OptionCatalogueTest, AnUnknownKeyIsRefusedWithOneLine)
{
    const struct {
        const char* key;
        const char* found;  // the table key it finds; null: refused
    } cases[] = {
        {"language", "language"},
        {"classFilter6", "classFilter6"},
        {"transition_Garage_Race_1", "transition_%s_%d"},
        {"noSuchSetting", nullptr},
        {"Language", nullptr},          // keys are case-sensitive, as the file is
        {"transition_", nullptr},       // a family's fixed part alone names no member
        {"", nullptr},
    };
    for (const auto& c : cases) {
        logs.Clear();
        const int index = FindOption(c.key);
        if (c.found) {
            ASSERT_GE(index, 0) << c.key;
            EXPECT_STREQ(GetOptionInfo(index).key, c.found);
            EXPECT_TRUE(logs.Lines().empty()) << logs.All();
        } else {
            EXPECT_EQ(index, -1) << c.key;
            EXPECT_EQ(logs.Lines(), std::vector<std::string>{std::string("Options: unknown setting; key=") + c.key});
        }
    }
    logs.Clear();
    EXPECT_EQ(FindOption(nullptr), -1);
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Options: unknown setting; key="});
}

TEST_F(OptionCatalogueTest, DefaultTextsAndResetOfOneSetting)
{
    char text[64];
    EXPECT_STREQ(OptionDefaultText(kOptionLanguage.index, text, sizeof text), "korean");
    EXPECT_STREQ(OptionDefaultText(kOptionHeadTiltFactor.index, text, sizeof text), "0.2");
    EXPECT_STREQ(OptionDefaultText(kOptionFullscreen.index, text, sizeof text), "true");
    EXPECT_STREQ(OptionDefaultText(kOptionWindowWidth.index, text, sizeof text), "1024");
    EXPECT_STREQ(OptionDefaultText(-1, text, sizeof text), "");
    char small[4];
    EXPECT_STREQ(OptionDefaultText(kOptionDefaultServer.index, small, sizeof small), "Mai");

    SetOption(kOptionLanguage, "english");
    ResetOption(kOptionLanguage.index);
    EXPECT_STREQ(GetOption(kOptionLanguage), "korean");
    ResetOption(kOptionTransitionTime.index);  // a family has no value of its own
    EXPECT_EQ(GetOption(kOptionTransitionTime), 10000);
}
