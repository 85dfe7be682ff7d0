#pragma once
// The driving controls: the input devices turned into named actions of the game.
//
// Four racing axes ("steer", "accel", "brake", "clutch"), 43 racing buttons ("shiftUp" ...
// "lookRight"), four menu directions ("top", "down", "left", "right"), twelve UI actions
// ("nextTab" ... "option") and three chat actions ("chat", "slashChat", "whisper"). Which key,
// button or axis of which kind of device drives an action is configured in a .g tree: the
// defaults in "Resource/Data/racingConfig.g", the player's own in "input.g" beside the program.
// Each action node lists up to eight bindings, each named by the device kind it binds
// ("keyboard", "mouse", "joystick", "gamepad", "wheel"; "none" is a cleared binding):
//
//   steer
//       keyboard
//           inc right             # keys driving the axis towards +1 and -1
//           dec left
//       wheel
//           axis x                # or a device axis, with negate, clip, scale, deadzone, ...
//   shiftUp
//       keyboard
//           button a
//   feedback                      # force-feedback gains by effect, 2 each when missing
//       aligning 2
//
// There is one set of controls for the process. Start-up loads it (LoadInputConfig), every
// scene polls it once per frame (PollInput) and evaluates the axes (UpdateAxes: the local
// controller once per physics step), the controls switch between the racing and the UI
// bindings (EnableUiInput), and shut-down saves the player's bindings (SaveInputConfig) and
// frees them (ShutdownInput). Options screens change bindings through game/BindingCapture.h,
// which re-applies a changed copy of the tree (ApplyInputConfig).
//
//   if (!LoadInputConfig()) return false;     // no racingConfig.g: start-up stops
//   ... each frame: PollInput(); UpdateAxes(seconds, 0.0f);
//   float throttle = GetRacingAxisValue(kAxisAccel);
//   if (ConsumeActionPress(kButtonShiftUp)) ...
//   SaveInputConfig(); ShutdownInput();
//
// Main thread only. The devices come from the input system (device/InputSystem.h) unless a list
// is given (SetDrivingControlsDevices); bindings keep pointers to them, so the devices must
// outlive the bindings (ShutdownInput, or a new ApplyInputConfig).

#include "car/DriverInput.h"
#include "device/KeyCombo.h"

#include <cstdint>
#include <string>
#include <vector>

class DataNode;
class Device;
struct CarControls;

constexpr char kInputConfigFile[] = "Resource/Data/racingConfig.g";
constexpr char kInputBindingsFile[] = "input.g";

constexpr int kMaxBindingsPerAction = 8;

enum RacingAxis {
    kAxisSteer = 0,
    kAxisAccel = 1,
    kAxisBrake = 2,
    kAxisClutch = 3,
    kRacingAxisCount = 4,
};

enum MenuDirection {
    kMenuTop = 0,
    kMenuDown = 1,
    kMenuLeft = 2,
    kMenuRight = 3,
    kMenuDirectionCount = 4,
};

enum ChatAction {
    kChatSay = 0,       // "chat"
    kChatSlash = 1,     // "slashChat"
    kChatWhisper = 2,   // "whisper"
    kChatActionCount = 3,
};

enum UiAction {
    kUiNextTab = 0,
    kUiPrevTab,
    kUiCheckPopup,
    kUiSelConfirm,
    kUiDelete,
    kUiMainMenu,
    kUiProfile,
    kUiCarInfo,
    kUiCommunity,
    kUiStat,
    kUiQuest,
    kUiOption,
    kUiActionCount,  // 12
};

// The racing buttons (RacingButton, kButtonShiftUp ...) are the car's (car/DriverInput.h).

// Force-feedback gains of a device kind, in the order of the configuration's "feedback" node.
enum FeedbackGain {
    kGainAligning = 0,
    kGainFriction,
    kGainBumpy,
    kGainCollision,
    kGainEngineVibration,
    kFeedbackGainCount,
};

// Where Device::Kind values stop; a device of another kind binds as a "joystick".
constexpr int kBindingDeviceKindCount = 5;

// --- Action names ------------------------------------------------------------------------------
// The name of an index, "none" outside the table.
const char* RacingAxisName(int axis);
const char* RacingButtonName(int button);
const char* MenuDirectionName(int direction);
const char* UiActionName(int action);
const char* ChatActionName(int action);

// What an action name means: at most one index is set (the others -1), looked up among the
// racing axes, racing buttons, menu directions and UI actions in that order, exactly.
struct ParsedAction {
    int racingAxis = -1;
    int racingButton = -1;
    int menuDirection = -1;
    int uiAction = -1;
};
ParsedAction ParseActionName(const char* name);
// The chat action of a name, -1 for any other.
int ChatActionFromName(const char* name);

// --- Bindings ----------------------------------------------------------------------------------
// A button of a racing, UI or chat action. Racing buttons and UI actions use the main key only,
// chat actions the whole combination.
struct ButtonBinding {
    std::u16string deviceName;
    Device* device = nullptr;  // not owned
    KeyCombo keys;
};

// An axis of a racing axis or a menu direction: a device axis, or a key pair.
struct AxisBinding {
    enum Range { kFull = 0, kPositive = 1, kNegative = 2 };

    std::u16string deviceName;
    Device* device = nullptr;  // not owned
    int incKey = 117;          // key index driving the axis towards +1, 117 none
    int decKey = 117;          // towards -1
    int axis = 12;             // device axis index, 12 none
    bool negate = false;
    float speed = 0.0f;        // mouse sensitivity: "speed" x 0.001
    int clip = kFull;          // which half of the value is kept (Range)
    int scale = kFull;         // output mapping: full -1..1, pos 0..1, neg -1..0 (Range)
    float smooth = 0.0f;       // kept with the binding; the evaluation does not use it
    float deadzone = 0.0f;
    float saturate = 1.0f;
    float accum = 0.0f;        // integrated mouse position
    float smoothed = 0.0f;     // the value after smoothing
    float out = 0.0f;          // the binding's output
    float restOut = 0.0f;      // the output at rest, taken at a reset or when control was lost
};

// --- Start-up and configuration ---------------------------------------------------------------
// Reads the defaults and the player's bindings: an "input.g" older than the defaults' "version"
// is replaced by them, missing actions are completed from them ("feedback" is not), and the
// result is applied. False (logged, nothing applied) when "racingConfig.g" cannot be read.
// A damaged "input.g" (a parse error, a text cut short by a zero or 0xFF byte, a "version" that
// is no whole number) gives the defaults: it is first kept as "input.g.bad" and one line says
// why ("DrivingControls: unreadable bindings replaced by the defaults; file=%s reason=%s kept=%s").
bool LoadInputConfig();
// Binds every device to a copy of the tree (which stays the caller's), resets the axes and
// picks each axis's active binding ("axisControl" names the device kind to prefer).
void ApplyInputConfig(const DataNode* tree);
// The tree last applied and the defaults; null before loading.
DataNode* GetInputConfig();
DataNode* GetDefaultInputConfig();
// Writes the applied tree to "input.g" through the safe writer when there is one; true when
// written or when there is nothing to write. On failure the writer's line is logged and
// errorCode, when given, receives the system's code (the caller says what could not be saved).
bool SaveInputConfig(int* errorCode = nullptr);
// Unbinds everything and frees both trees and the binding capture.
void ShutdownInput();

// The devices bound and captured from: null returns to the input system's. The list must
// outlive its use; the next ApplyInputConfig binds to it.
void SetDrivingControlsDevices(const std::vector<Device*>* devices);
int GetControlsDeviceCount();
Device* GetControlsDevice(int index);

// --- Per frame and per step -------------------------------------------------------------------
// The chat actions' presses, then the racing buttons and the racing axes' hand-over of control
// (or the UI actions and menu directions while the UI input is on). Always true.
bool PollInput();
// Evaluates every binding of the racing axes (or of the menu directions while the UI input is
// on) over a step of seconds; extra is not used.
void UpdateAxes(float seconds, float extra);
// Resets every binding of both axis sets to its value at rest.
void ResetAxes();
// No action counts as newly pressed any more.
void ClearInputEdges();
// The UI bindings (on) or the racing bindings (off); turning it on flushes the devices through
// the application's hook, so the key that opened a menu does not act in it.
void EnableUiInput(bool on);
bool IsUiInputEnabled();
// The input sets that can be suspended: the racing bindings and the interface bindings.
enum InputSet { kInputSetRacing = 0, kInputSetInterface = 1, kInputSetCount };
// Suspends one input set (while a text field has the keyboard its keys are text): a suspended
// set is neither polled nor evaluated, its presses are dropped and its axes rest. A set taken
// back does not act on the presses of the frame it comes back in (the key that ended the typing).
void SetInputBlocked(int set, bool blocked);
bool IsInputBlocked(int set);
// Bindings of a disabled device kind are neither polled nor read.
void SetDeviceKindDisabled(int kind, bool disabled);

// The application's input flush (polls and resets every device, then ClearInputEdges).
using InputFlushCall = void (*)();
void SetDrivingControlsFlush(InputFlushCall flush);

// --- Queries (the state of the last poll and evaluation) -----------------------------------------
bool IsActionDown(int button);
bool IsActionUp(int button);
bool ConsumeActionPress(int button);
bool ConsumeUiActionPress(int action);
bool IsChatActionDown(int action);
// Whether the combination is the one "chat" is bound to first.
bool IsChatKey(KeyCombo combo);
// The combination of a chat action's first binding; none without a binding.
KeyCombo GetChatBindingCombo(int action);
float GetRacingAxisValue(int axis);
// The "steer" axis in radians: its value times 40 degrees.
float GetSteeringInput();
// The driver's part of a control record from the racing input: steering (GetSteeringInput),
// throttle, brake, the clutch limit (1 - the clutch pedal), the handbrake held, and the presses
// of shift up, shift down and reverse, each taken. The rest of the record stays as it was.
void ReadDriverControls(CarControls& controls);
float GetUiAxisValue(int direction);
// The active binding's device is neither a keyboard nor a mouse.
bool IsUiAxisAnalog(int direction);
// The device axis of the active binding back to 0, and its output 0.
void ResetUiAxis(int direction);

// The bindings of one axis (tests and tools); null outside the table.
int GetRacingAxisBindingCount(int axis);
const AxisBinding* GetRacingAxisBinding(int axis, int index);
const AxisBinding* GetActiveRacingAxisBinding(int axis);
int GetRacingButtonBindingCount(int button);
// A device kind's gain (FeedbackGain); 0 for a kind or gain outside the table.
int GetFeedbackGain(int kind, int gain);

// --- Force feedback -----------------------------------------------------------------------------
// Each acts on the device of the active "steer" binding, with the value times the gain of its
// kind times 0.5, and does nothing without one or at a gain of 0. Periods are milliseconds.
void SetSteeringForce(float value);
void SetSteeringSpring(float value);
void SetRoadVibration(float periodMs, float magnitude);
void SetEngineVibration(float periodMs, float magnitude);
void SetCollisionFeedback(float value);
void StopSteeringForces();
