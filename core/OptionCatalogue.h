#pragma once
// OptionCatalogue: every setting of the client in one table (its key in "clientconfig.g", its
// type, its default and, for numbers, the range it may take) and a typed handle to each.
//
// Code reads and writes a setting through its handle, never by spelling its key:
//
//     if (GetOption(kOptionFullscreen)) ...                   // a bool
//     SetOption(kOptionMasterVolume, 1.5f);                   // stored as 1: the range is 0..1
//     const char* language = GetOption(kOptionLanguage);      // a text
//
// A handle reaches its configuration value (core/ConfigValue.h) without a name look-up. The
// first use since the last ClearConfigValues declares the setting: its default is stored only
// into a value still unset, so a value loaded from "clientconfig.g" wins. A number outside its
// range is clamped when it is read or written and the clamped value is kept, with one log line
// ("Options: value out of range; key=%s value=%s using=%s"). A handle names a key of the table
// with the table's type, checked when the program is compiled.
//
// Start-up declares the user and graphics options in table order (RegisterUserOptions,
// RegisterGraphicsOptions, after "clientconfig.g" was loaded or found missing; without a saved
// file first ApplyGraphicsProfile); the rest are declared on first use. The options screen and
// the data editor walk the table (OptionTable) and reach a setting by key (FindOption, which
// refuses a key the table lacks with one log line). Main thread only.

#include <cstddef>
#include <cstdint>
#include <span>

class ConfigValue;

enum class OptionType : std::uint8_t { kBool, kInt, kFloat, kText };

// Who declares a setting: start-up declares the user and the graphics options; the others are
// declared by their first reader.
enum class OptionGroup : std::uint8_t { kUser, kGraphics, kOther };

// One setting of the table.
struct OptionInfo {
    const char* key;      // a family's key holds one "%s" or "%d" per varying part
    OptionType type;
    OptionGroup group;
    bool reset;           // ResetUserOptions sets it back to its default
    double number;        // the default of a bool (0 or 1), an integer or a float
    const char* text;     // the default of a text
    double minimum;       // a number's range; minimum above maximum when it has none
    double maximum;
    bool family;          // the key is a pattern: one value per formatted key

    constexpr bool HasRange() const { return minimum <= maximum; }
    constexpr bool IsFamily() const { return family; }
};

namespace option_table {

constexpr double kNoMinimum = 1.0;
constexpr double kNoMaximum = 0.0;

constexpr bool IsPattern(const char* key)
{
    for (const char* c = key; *c; ++c)
        if (*c == '%')
            return true;
    return false;
}

constexpr OptionInfo Bool(const char* key, OptionGroup group, bool value, bool reset = true)
{
    return {key, OptionType::kBool, group, reset, value ? 1.0 : 0.0, nullptr, kNoMinimum, kNoMaximum, IsPattern(key)};
}
constexpr OptionInfo Int(const char* key, OptionGroup group, int value, double minimum = kNoMinimum,
                         double maximum = kNoMaximum)
{
    return {key, OptionType::kInt, group, true, static_cast<double>(value), nullptr, minimum, maximum, IsPattern(key)};
}
constexpr OptionInfo Float(const char* key, OptionGroup group, float value, double minimum = kNoMinimum,
                           double maximum = kNoMaximum)
{
    return {key, OptionType::kFloat, group, true, static_cast<double>(value), nullptr, minimum, maximum,
            IsPattern(key)};
}
constexpr OptionInfo Text(const char* key, OptionGroup group, const char* value, bool reset = true)
{
    return {key, OptionType::kText, group, reset, 0.0, value, kNoMinimum, kNoMaximum, IsPattern(key)};
}

constexpr OptionGroup kUser = OptionGroup::kUser;
constexpr OptionGroup kGraphics = OptionGroup::kGraphics;
constexpr OptionGroup kOther = OptionGroup::kOther;
constexpr bool kKeep = false;  // spared by ResetUserOptions

// The settings in the order start-up declares them: the user options, the graphics options,
// then those their readers declare.
inline constexpr OptionInfo kTable[] = {
    Float("masterVolume", kUser, 1.0f, 0.0, 1.0),
    Float("musicVolume", kUser, 1.0f, 0.0, 1.0),
    Float("effectVolume", kUser, 1.0f, 0.0, 1.0),
    Int("maxAudioChannels", kUser, 16),
    Bool("directionSign", kUser, true),
    Bool("beginnerSteering", kUser, true),
    Float("steerSensitivity", kUser, 2.0f),
    Bool("autoshift", kUser, true),
    Int("tractionControl", kUser, 1),
    Bool("stabilityControl", kUser, false),
    Bool("autoReverse", kUser, true),
    Text("axisControl", kUser, "unknown"),  // the steering device's kind; the driving controls write it
    Text("language", kUser, "korean"),      // the string table "Data/string/<language>.g"
    Text("defaultServer", kUser, "Main Server"),
    Bool("useUDP", kUser, true),
    Int("udpPort", kUser, 0, 0.0, 65535.0),  // 0: any port
    Bool("showReplayDash", kUser, true),
    Bool("showReplayMiniMap", kUser, true),
    Bool("showReplayInput", kUser, true),
    Bool("showReplayChat", kUser, true),
    Bool("showReplayNameTags", kUser, true),
    Bool("showReplayLaps", kUser, true),
    Bool("showReplayControl", kUser, true),
    Bool("showReplayIndicators", kUser, true),
    Bool("showReplayDrift", kUser, true),
    Int("ghostCarType", kUser, 2),
    Text("startScene", kUser, "login"),
    Float("headTiltFactor", kUser, 0.2f),
    Text("clampMethod", kUser, "B"),        // "A" to "F"
    Text("collisionShape", kUser, "mesh"),  // "mesh", "box" or "capsule"
    Bool("customSteerOverride", kUser, false),
    Text("steerRate", kUser, "B"),
    Int("steerSmooth1", kUser, 3),
    Int("steerSmooth2", kUser, 5),
    Int("steerExp", kUser, 1),
    Int("cameraMode", kUser, 2),
    Bool("showGuide", kUser, true),
    Text("guideState", kUser, ""),          // the guides seen, base64
    Text("noticeRev", kUser, "0", kKeep),
    Int("steerAid", kUser, 1),
    Bool("abs", kUser, true),
    Text("itemSlot1", kUser, "N0"),
    Text("itemSlot2", kUser, "N0"),
    Int("backgroundMusic", kUser, 0),        // 0 the game's music, 1 the playlist shuffled, 2 in order
    Bool("basicCarFilter", kUser, true, kKeep),
    Bool("classFilter1", kUser, true, kKeep),
    Bool("classFilter2", kUser, true, kKeep),
    Bool("classFilter3", kUser, true, kKeep),
    Bool("classFilter4", kUser, true, kKeep),
    Bool("classFilter5", kUser, true, kKeep),
    Bool("classFilter6", kUser, true, kKeep),
    Bool("extraCarFilter", kUser, true, kKeep),  // the garage car list's further check box

    Int("windowWidth", kGraphics, 1024),
    Int("windowHeight", kGraphics, 768),
    Int("displayFrequency", kGraphics, 60),
    Bool("fullscreen", kGraphics, true),
    Bool("vsync", kGraphics, false),
    Int("graphicDetail", kGraphics, 1),
    Int("reflectionLevel", kGraphics, 1),
    Int("shadowLevel", kGraphics, 1),
    Bool("bumpMapping", kGraphics, true),
    Int("fsaa", kGraphics, 0),
    Int("motionBlur", kGraphics, 0, 0.0, 8.0),   // blur samples; a stored "true" reads 1
    Bool("screenGlow", kGraphics, false),
    Int("roomMirrorDetail", kGraphics, 1),
    Float("roomMirrorRange", kGraphics, 0.5f, 0.0, 1.0),
    Bool("roomMirror", kGraphics, true),
    Float("racingViewRange", kGraphics, 0.5f, 0.0, 1.0),
    Bool("useShaders", kGraphics, true),
    Bool("perPixelLighting", kGraphics, false),
    Bool("trilinearFiltering", kGraphics, true),
    Int("textureQuality", kGraphics, 1),

    Bool("forbiddenWord", kOther, true),  // the chat's word filter
    // A developer's measure: the racing frames over which the race averages the frame profiler's
    // sections and logs them once ("RacingScene: frame profile"); 0 measures nothing.
    Int("raceProfileFrames", kOther, 0, 0.0, 100000.0),
    // A developer's picture: the race saves its first frame this many milliseconds of race time
    // after the start signal, whole, as a screenshot, so that two runs' pictures match; 0 takes
    // none.
    Int("raceShotMs", kOther, 0, 0.0, 3600000.0),
    // Milliseconds the last loading between two scenes took ("transition_<from>_<to>_<1 or 2>":
    // the first loading of the run, or a later one), shown as the loading bar's expectation.
    Int("transition_%s_%d", kOther, 10000, 0.0, 3600000.0),
};

constexpr bool SameKey(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace option_table

// The type a handle's reader gets: bool, int, float or const char* (a text).
template <typename T>
struct OptionTypeOf;
template <>
struct OptionTypeOf<bool> {
    static constexpr OptionType kType = OptionType::kBool;
};
template <>
struct OptionTypeOf<int> {
    static constexpr OptionType kType = OptionType::kInt;
};
template <>
struct OptionTypeOf<float> {
    static constexpr OptionType kType = OptionType::kFloat;
};
template <>
struct OptionTypeOf<const char*> {
    static constexpr OptionType kType = OptionType::kText;
};

// A typed handle: the index of a setting in the table.
template <typename T>
struct Option {
    int index;

    // The handle of key; a key the table lacks, or has with another type, does not compile.
    static consteval Option Named(const char* key)
    {
        for (std::size_t i = 0; i < std::size(option_table::kTable); ++i) {
            if (option_table::SameKey(option_table::kTable[i].key, key)) {
                if (option_table::kTable[i].type != OptionTypeOf<T>::kType)
                    throw "the option has another type";
                return Option{static_cast<int>(i)};
            }
        }
        throw "no such option";
    }
};
using BoolOption = Option<bool>;
using IntOption = Option<int>;
using FloatOption = Option<float>;
using TextOption = Option<const char*>;

// The handles, in table order.
inline constexpr FloatOption kOptionMasterVolume = FloatOption::Named("masterVolume");
inline constexpr FloatOption kOptionMusicVolume = FloatOption::Named("musicVolume");
inline constexpr FloatOption kOptionEffectVolume = FloatOption::Named("effectVolume");
inline constexpr IntOption kOptionMaxAudioChannels = IntOption::Named("maxAudioChannels");
inline constexpr BoolOption kOptionDirectionSign = BoolOption::Named("directionSign");
inline constexpr BoolOption kOptionBeginnerSteering = BoolOption::Named("beginnerSteering");
inline constexpr FloatOption kOptionSteerSensitivity = FloatOption::Named("steerSensitivity");
inline constexpr BoolOption kOptionAutoshift = BoolOption::Named("autoshift");
inline constexpr IntOption kOptionTractionControl = IntOption::Named("tractionControl");
inline constexpr BoolOption kOptionStabilityControl = BoolOption::Named("stabilityControl");
inline constexpr BoolOption kOptionAutoReverse = BoolOption::Named("autoReverse");
inline constexpr TextOption kOptionAxisControl = TextOption::Named("axisControl");
inline constexpr TextOption kOptionLanguage = TextOption::Named("language");
inline constexpr TextOption kOptionDefaultServer = TextOption::Named("defaultServer");
inline constexpr BoolOption kOptionUseUdp = BoolOption::Named("useUDP");
inline constexpr IntOption kOptionUdpPort = IntOption::Named("udpPort");
inline constexpr BoolOption kOptionShowReplayDash = BoolOption::Named("showReplayDash");
inline constexpr BoolOption kOptionShowReplayMiniMap = BoolOption::Named("showReplayMiniMap");
inline constexpr BoolOption kOptionShowReplayInput = BoolOption::Named("showReplayInput");
inline constexpr BoolOption kOptionShowReplayChat = BoolOption::Named("showReplayChat");
inline constexpr BoolOption kOptionShowReplayNameTags = BoolOption::Named("showReplayNameTags");
inline constexpr BoolOption kOptionShowReplayLaps = BoolOption::Named("showReplayLaps");
inline constexpr BoolOption kOptionShowReplayControl = BoolOption::Named("showReplayControl");
inline constexpr BoolOption kOptionShowReplayIndicators = BoolOption::Named("showReplayIndicators");
inline constexpr BoolOption kOptionShowReplayDrift = BoolOption::Named("showReplayDrift");
inline constexpr IntOption kOptionGhostCarType = IntOption::Named("ghostCarType");
inline constexpr TextOption kOptionStartScene = TextOption::Named("startScene");
inline constexpr FloatOption kOptionHeadTiltFactor = FloatOption::Named("headTiltFactor");
inline constexpr TextOption kOptionClampMethod = TextOption::Named("clampMethod");
inline constexpr TextOption kOptionCollisionShape = TextOption::Named("collisionShape");
inline constexpr BoolOption kOptionCustomSteerOverride = BoolOption::Named("customSteerOverride");
inline constexpr TextOption kOptionSteerRate = TextOption::Named("steerRate");
inline constexpr IntOption kOptionSteerSmooth1 = IntOption::Named("steerSmooth1");
inline constexpr IntOption kOptionSteerSmooth2 = IntOption::Named("steerSmooth2");
inline constexpr IntOption kOptionSteerExp = IntOption::Named("steerExp");
inline constexpr IntOption kOptionCameraMode = IntOption::Named("cameraMode");
inline constexpr BoolOption kOptionShowGuide = BoolOption::Named("showGuide");
inline constexpr TextOption kOptionGuideState = TextOption::Named("guideState");
inline constexpr TextOption kOptionNoticeRev = TextOption::Named("noticeRev");
inline constexpr IntOption kOptionSteerAid = IntOption::Named("steerAid");
inline constexpr BoolOption kOptionAbs = BoolOption::Named("abs");
inline constexpr TextOption kOptionItemSlot1 = TextOption::Named("itemSlot1");
inline constexpr TextOption kOptionItemSlot2 = TextOption::Named("itemSlot2");
inline constexpr IntOption kOptionBackgroundMusic = IntOption::Named("backgroundMusic");
inline constexpr BoolOption kOptionBasicCarFilter = BoolOption::Named("basicCarFilter");
inline constexpr BoolOption kOptionClassFilter1 = BoolOption::Named("classFilter1");
inline constexpr BoolOption kOptionClassFilter2 = BoolOption::Named("classFilter2");
inline constexpr BoolOption kOptionClassFilter3 = BoolOption::Named("classFilter3");
inline constexpr BoolOption kOptionClassFilter4 = BoolOption::Named("classFilter4");
inline constexpr BoolOption kOptionClassFilter5 = BoolOption::Named("classFilter5");
inline constexpr BoolOption kOptionClassFilter6 = BoolOption::Named("classFilter6");
inline constexpr BoolOption kOptionExtraCarFilter = BoolOption::Named("extraCarFilter");
inline constexpr IntOption kOptionWindowWidth = IntOption::Named("windowWidth");
inline constexpr IntOption kOptionWindowHeight = IntOption::Named("windowHeight");
inline constexpr IntOption kOptionDisplayFrequency = IntOption::Named("displayFrequency");
inline constexpr BoolOption kOptionFullscreen = BoolOption::Named("fullscreen");
inline constexpr BoolOption kOptionVsync = BoolOption::Named("vsync");
inline constexpr IntOption kOptionGraphicDetail = IntOption::Named("graphicDetail");
inline constexpr IntOption kOptionReflectionLevel = IntOption::Named("reflectionLevel");
inline constexpr IntOption kOptionShadowLevel = IntOption::Named("shadowLevel");
inline constexpr BoolOption kOptionBumpMapping = BoolOption::Named("bumpMapping");
inline constexpr IntOption kOptionFsaa = IntOption::Named("fsaa");
inline constexpr IntOption kOptionMotionBlur = IntOption::Named("motionBlur");
inline constexpr BoolOption kOptionScreenGlow = BoolOption::Named("screenGlow");
inline constexpr IntOption kOptionRoomMirrorDetail = IntOption::Named("roomMirrorDetail");
inline constexpr FloatOption kOptionRoomMirrorRange = FloatOption::Named("roomMirrorRange");
inline constexpr BoolOption kOptionRoomMirror = BoolOption::Named("roomMirror");
inline constexpr FloatOption kOptionRacingViewRange = FloatOption::Named("racingViewRange");
inline constexpr BoolOption kOptionUseShaders = BoolOption::Named("useShaders");
inline constexpr BoolOption kOptionPerPixelLighting = BoolOption::Named("perPixelLighting");
inline constexpr BoolOption kOptionTrilinearFiltering = BoolOption::Named("trilinearFiltering");
inline constexpr IntOption kOptionTextureQuality = IntOption::Named("textureQuality");
inline constexpr BoolOption kOptionForbiddenWord = BoolOption::Named("forbiddenWord");
inline constexpr IntOption kOptionRaceProfileFrames = IntOption::Named("raceProfileFrames");
inline constexpr IntOption kOptionRaceShotMs = IntOption::Named("raceShotMs");
// A family: one value per formatted key (OptionMemberValue).
inline constexpr IntOption kOptionTransitionTime = IntOption::Named("transition_%s_%d");

// ---- Reading and writing by handle ----

bool GetOption(BoolOption option);
int GetOption(IntOption option);
float GetOption(FloatOption option);
// Valid until the value is next written or read as another type.
const char* GetOption(TextOption option);
void SetOption(BoolOption option, bool value);
void SetOption(IntOption option, int value);
void SetOption(FloatOption option, float value);
void SetOption(TextOption option, const char* value);  // null stores the empty text

// The configuration value behind a handle, declared (never null; not for a family).
ConfigValue* OptionValue(int index);
template <typename T>
ConfigValue* OptionValue(Option<T> option)
{
    return OptionValue(option.index);
}
// The value of one member of a family (key formatted from the family's key), declared with
// the family's default.
ConfigValue* OptionMemberValue(IntOption family, const char* key);

// ---- The table ----

std::span<const OptionInfo> OptionTable();
// The entry of an index of the table (the first entry for an index outside it).
const OptionInfo& GetOptionInfo(int index);
template <typename T>
const OptionInfo& GetOptionInfo(Option<T> option)
{
    return GetOptionInfo(option.index);
}
// The index of the setting of that key (a family's member finds its family), or -1 after
// logging "Options: unknown setting; key=%s".
int FindOption(const char* key);
// The default as "clientconfig.g" spells it ("true", "16", "0.5", "korean").
const char* OptionDefaultText(int index, char* buffer, std::size_t size);
// Stores the default (with its type).
void ResetOption(int index);

// ---- Start-up and the options window ----

// Declares every user option with its default (a loaded value is kept).
void RegisterUserOptions();
// Declares every graphics option with its default (a loaded value is kept).
void RegisterGraphicsOptions();
// Sets the user options back to their defaults, except "noticeRev" and the garage's car filters.
// The string table of a reset "language" changes at the next start.
void ResetUserOptions();
// Sets the graphics options to their defaults, then applies the profile of "gfxProfile.g" that
// the first entry of "glRenderer.g" found in adapterDescription names (both files in
// dataDirectory). Missing files leave the defaults; a profile name that "gfxProfile.g" lacks is
// logged as "No such profile in gfxProfile.g: %s".
void ApplyGraphicsProfile(const char* adapterDescription, const char* dataDirectory = "Resource/Data");
