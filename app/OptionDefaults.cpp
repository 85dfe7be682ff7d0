#include "app/OptionDefaults.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Log.h"

#include <cstring>
#include <string>

namespace {

// One declared option: its key, kind, default and whether the options window's reset touches it.
struct OptionDefault {
    const char* key;
    ConfigValue::Kind kind;
    bool boolValue;
    int intValue;
    float floatValue;
    const char* stringValue;
    bool reset;
};

constexpr OptionDefault Bool(const char* key, bool value, bool reset = true)
{
    return {key, ConfigValue::kBool, value, 0, 0.0f, nullptr, reset};
}
constexpr OptionDefault Int(const char* key, int value, bool reset = true)
{
    return {key, ConfigValue::kInt, false, value, 0.0f, nullptr, reset};
}
constexpr OptionDefault Float(const char* key, float value, bool reset = true)
{
    return {key, ConfigValue::kFloat, false, 0, value, nullptr, reset};
}
constexpr OptionDefault String(const char* key, const char* value, bool reset = true)
{
    return {key, ConfigValue::kString, false, 0, 0.0f, value, reset};
}

constexpr bool kKeep = false;  // spared by ResetUserOptions

// In the order of UserOptionId.
constexpr OptionDefault kUserOptions[] = {
    Float("masterVolume", 1.0f),
    Float("musicVolume", 1.0f),
    Float("effectVolume", 1.0f),
    Int("maxAudioChannels", 16),
    Bool("directionSign", true),
    Bool("beginnerSteering", true),
    Float("steerSensitivity", 2.0f),
    Bool("autoshift", true),
    Int("tractionControl", 1),
    Bool("stabilityControl", false),
    Bool("autoReverse", true),
    String("axisControl", "unknown"),
    String("language", "korean"),
    String("defaultServer", "Main Server"),
    Bool("useUDP", true),
    Int("udpPort", 0),
    Bool("showReplayDash", true),
    Bool("showReplayMiniMap", true),
    Bool("showReplayInput", true),
    Bool("showReplayChat", true),
    Bool("showReplayNameTags", true),
    Bool("showReplayLaps", true),
    Bool("showReplayControl", true),
    Bool("showReplayIndicators", true),
    Bool("showReplayDrift", true),
    Int("ghostCarType", 2),
    String("startScene", "login"),
    Float("headTiltFactor", 0.2f),
    String("clampMethod", "B"),
    String("collisionShape", "mesh"),
    Bool("customSteerOverride", false),
    String("steerRate", "B"),
    Int("steerSmooth1", 3),
    Int("steerSmooth2", 5),
    Int("steerExp", 1),
    Int("cameraMode", 2),
    Bool("showGuide", true),
    String("guideState", ""),
    String("noticeRev", "0", kKeep),
    Int("steerAid", 1),
    Bool("abs", true),
    String("itemSlot1", "N0"),
    String("itemSlot2", "N0"),
    Int("backgroundMusic", 0),
    Bool("basicCarFilter", true, kKeep),
    Bool("classFilter1", true, kKeep),
    Bool("classFilter2", true, kKeep),
    Bool("classFilter3", true, kKeep),
    Bool("classFilter4", true, kKeep),
    Bool("classFilter5", true, kKeep),
    Bool("classFilter6", true, kKeep),
    Bool("extraCarFilter", true, kKeep),
};
static_assert(sizeof kUserOptions / sizeof kUserOptions[0] == kUserOptionCount);

// In the order of GraphicsOptionId.
constexpr OptionDefault kGraphicsOptions[] = {
    Int("windowWidth", 1024),
    Int("windowHeight", 768),
    Int("displayFrequency", 60),
    Bool("fullscreen", true),
    Bool("vsync", false),
    Int("graphicDetail", 1),
    Int("reflectionLevel", 1),
    Int("shadowLevel", 1),
    Bool("bumpMapping", true),
    Int("fsaa", 0),
    Bool("motionBlur", false),
    Bool("screenGlow", false),
    Int("roomMirrorDetail", 1),
    Float("roomMirrorRange", 0.5f),
    Bool("roomMirror", true),
    Float("racingViewRange", 0.5f),
    Bool("useShaders", true),
    Bool("perPixelLighting", false),
    Bool("trilinearFiltering", true),
    Int("textureQuality", 1),
};
static_assert(sizeof kGraphicsOptions / sizeof kGraphicsOptions[0] == kGraphicsOptionCount);

ConfigValue* gUserHandles[kUserOptionCount];
ConfigValue* gGraphicsHandles[kGraphicsOptionCount];
// The registry generation the handles belong to; -1 before the first declaration.
long long gUserGeneration = -1;
long long gGraphicsGeneration = -1;

ConfigValue* Declare(const OptionDefault& option)
{
    switch (option.kind) {
    case ConfigValue::kBool: return DeclareConfigBool(option.key, option.boolValue);
    case ConfigValue::kInt: return DeclareConfigInt(option.key, option.intValue);
    case ConfigValue::kFloat: return DeclareConfigFloat(option.key, option.floatValue);
    default: return DeclareConfigString(option.key, option.stringValue);
    }
}

void Reset(const OptionDefault& option)
{
    ConfigValue* value = GetConfigValue(option.key);
    switch (option.kind) {
    case ConfigValue::kBool: value->SetBool(option.boolValue); break;
    case ConfigValue::kInt: value->SetInt(option.intValue); break;
    case ConfigValue::kFloat: value->SetFloat(option.floatValue); break;
    default: value->SetString(option.stringValue); break;
    }
}

}  // namespace

void RegisterUserOptions()
{
    for (int i = 0; i < kUserOptionCount; ++i)
        gUserHandles[i] = Declare(kUserOptions[i]);
    gUserGeneration = ConfigGeneration();
}

void RegisterGraphicsOptions()
{
    for (int i = 0; i < kGraphicsOptionCount; ++i)
        gGraphicsHandles[i] = Declare(kGraphicsOptions[i]);
    gGraphicsGeneration = ConfigGeneration();
}

void ResetUserOptions()
{
    for (const OptionDefault& option : kUserOptions)
        if (option.reset)
            Reset(option);
}

void ApplyGraphicsProfile(const char* adapterDescription, const char* dataDirectory)
{
    for (const OptionDefault& option : kGraphicsOptions)
        Reset(option);
    if (!adapterDescription)
        return;

    std::string directory = dataDirectory ? dataDirectory : "Resource/Data";
    std::string rendererPath = directory + "/glRenderer.g";
    DataNode renderers;
    if (!renderers.LoadFile(rendererPath.c_str())) {
        LogWarning("ApplyGraphicsProfile: cannot load %s", rendererPath.c_str());
        return;
    }
    const DataNode* match = nullptr;
    for (const DataNode* entry = renderers.FirstChild(); entry && !match; entry = entry->Next())
        if (std::strstr(adapterDescription, entry->Name()))
            match = entry;
    if (!match)
        return;
    const char* profileName = match->Value(nullptr);
    if (!profileName)
        return;

    std::string profilePath = directory + "/gfxProfile.g";
    DataNode profiles;
    if (!profiles.LoadFile(profilePath.c_str())) {
        LogWarning("ApplyGraphicsProfile: cannot load %s", profilePath.c_str());
        return;
    }
    if (const DataNode* profile = profiles.FindChild(profileName))
        LoadConfigFromNode(profile);
    else
        LogError("No such profile in gfxProfile.g: %s", profileName);
}

ConfigValue* GetUserOption(UserOptionId id)
{
    bool current = gUserGeneration == static_cast<long long>(ConfigGeneration());
    return current && id >= 0 && id < kUserOptionCount ? gUserHandles[id] : nullptr;
}

ConfigValue* GetGraphicsOption(GraphicsOptionId id)
{
    bool current = gGraphicsGeneration == static_cast<long long>(ConfigGeneration());
    return current && id >= 0 && id < kGraphicsOptionCount ? gGraphicsHandles[id] : nullptr;
}

const char* UserOptionKey(UserOptionId id)
{
    return id >= 0 && id < kUserOptionCount ? kUserOptions[id].key : nullptr;
}

const char* GraphicsOptionKey(GraphicsOptionId id)
{
    return id >= 0 && id < kGraphicsOptionCount ? kGraphicsOptions[id].key : nullptr;
}
