#pragma once
// The input configuration as the client's start-up and shut-down use it: the default bindings
// "Resource/Data/racingConfig.g" and the player's own bindings "input.g".
//
// Start-up loads both (LoadInputConfig): the player's file completes itself from the defaults,
// action by action, and is reset to the defaults when its "version" is older than theirs.
// Shut-down writes the player's bindings back (SaveInputBindings) and frees both trees. The
// bindings' evaluation against the input devices (axes, buttons, force feedback) belongs to the
// driving controls, which work on the trees kept here.
//
//     if (!LoadInputConfig()) return false;     // no default configuration: start-up stops
//     ...
//     SaveInputBindings();  FreeInputConfig();
//
// Main thread only.

#include <cstdint>

class DataNode;

constexpr const char kInputConfigFile[] = "Resource/Data/racingConfig.g";
constexpr const char kInputBindingsFile[] = "input.g";

// Actions whose press flags ClearInputEdges clears: the chat, racing button and UI actions.
constexpr int kChatActionCount = 3;
constexpr int kRacingButtonCount = 43;
constexpr int kUiActionCount = 12;

// Loads both files; false (logged) when the default configuration cannot be read.
bool LoadInputConfig();
// The key combination of the chat action's first binding equals packedCombo.
bool IsChatKeyCombo(std::uint32_t packedCombo);
// No action counts as newly pressed at the next poll.
void ClearInputEdges();
// Writes the player's bindings to "input.g" when they exist.
void SaveInputBindings();
void FreeInputConfig();

// The bindings in use (the player's, completed) and the defaults; null before loading.
DataNode* GetInputConfig();
DataNode* GetDefaultInputConfig();
// Whether a press flag is set (index over the chat, racing and UI actions, in that order).
bool IsActionPressFlagSet(int index);
void SetActionPressFlag(int index);
