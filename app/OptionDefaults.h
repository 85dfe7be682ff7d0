#pragma once
// Option defaults and graphics profiles: every setting of the client declared with its type and
// default, a handle to each for readers that want no name look-up, the reset of the options
// window, and the choice of graphics settings for the machine on the first start.
//
// Start-up, after the configuration file was read or found missing:
//
//   bool saved = LoadConfigFile("clientconfig.g");
//   if (!saved) ApplyGraphicsProfile(rendererDescription);   // the OpenGL renderer string
//   RegisterUserOptions();
//   RegisterGraphicsOptions();
//   float volume = GetUserOption(kOptionMasterVolume)->GetFloat();
//
// A declaration keeps a value already loaded from the file, so saved settings win over defaults.
// Lower layers read the same values by name through GetConfigValue.

class ConfigValue;

// The user options, in declaration order.
enum UserOptionId {
    kOptionMasterVolume,
    kOptionMusicVolume,
    kOptionEffectVolume,
    kOptionMaxAudioChannels,
    kOptionDirectionSign,
    kOptionBeginnerSteering,
    kOptionSteerSensitivity,
    kOptionAutoshift,
    kOptionTractionControl,
    kOptionStabilityControl,
    kOptionAutoReverse,
    kOptionAxisControl,
    kOptionLanguage,
    kOptionDefaultServer,
    kOptionUseUdp,
    kOptionUdpPort,
    kOptionShowReplayDash,
    kOptionShowReplayMiniMap,
    kOptionShowReplayInput,
    kOptionShowReplayChat,
    kOptionShowReplayNameTags,
    kOptionShowReplayLaps,
    kOptionShowReplayControl,
    kOptionShowReplayIndicators,
    kOptionShowReplayDrift,
    kOptionGhostCarType,
    kOptionStartScene,
    kOptionHeadTiltFactor,
    kOptionClampMethod,
    kOptionCollisionShape,
    kOptionCustomSteerOverride,
    kOptionSteerRate,
    kOptionSteerSmooth1,
    kOptionSteerSmooth2,
    kOptionSteerExp,
    kOptionCameraMode,
    kOptionShowGuide,
    kOptionGuideState,
    kOptionNoticeRev,
    kOptionSteerAid,
    kOptionAbs,
    kOptionItemSlot1,
    kOptionItemSlot2,
    kOptionBackgroundMusic,
    kOptionBasicCarFilter,
    kOptionClassFilter1,
    kOptionClassFilter2,
    kOptionClassFilter3,
    kOptionClassFilter4,
    kOptionClassFilter5,
    kOptionClassFilter6,
    kOptionExtraCarFilter,  // the garage car list's further check box, "extraCarFilter"
    kUserOptionCount
};

// The graphics options, in declaration order.
enum GraphicsOptionId {
    kOptionWindowWidth,
    kOptionWindowHeight,
    kOptionDisplayFrequency,
    kOptionFullscreen,
    kOptionVsync,
    kOptionGraphicDetail,
    kOptionReflectionLevel,
    kOptionShadowLevel,
    kOptionBumpMapping,
    kOptionFsaa,
    kOptionMotionBlur,
    kOptionScreenGlow,
    kOptionRoomMirrorDetail,
    kOptionRoomMirrorRange,
    kOptionRoomMirror,
    kOptionRacingViewRange,
    kOptionUseShaders,
    kOptionPerPixelLighting,
    kOptionTrilinearFiltering,
    kOptionTextureQuality,
    kGraphicsOptionCount
};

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

// The handles; null before the matching Register call and after ClearConfigValues until the
// next one.
ConfigValue* GetUserOption(UserOptionId id);
ConfigValue* GetGraphicsOption(GraphicsOptionId id);
// The configuration key of an option.
const char* UserOptionKey(UserOptionId id);
const char* GraphicsOptionKey(GraphicsOptionId id);
