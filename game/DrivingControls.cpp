/*
 * Turns a configuration tree into per-action lists of device keys and axes, and turns device state
 * into steering, pedals, presses and menu directions. Loading merges the player's file with the
 * defaults, and applying a tree rebuilds the lists for the devices in the current list. After that
 * PollInput latches presses and hands axes over between bindings, UpdateAxes advances the axis
 * outputs by a time step, and the queries read or consume the results. Everything works on one
 * shared gControls, where either the racing set or the interface set is live and each can be
 * blocked. Steering forces travel the other way, to the device of the active steering binding.
 */
#include "game/DrivingControls.h"

#include "game/BindingCapture.h"
#include "car/CarControls.h"
#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/OptionCatalogue.h"
#include "core/SafeFile.h"
#include "core/Units.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"
#include "device/InputSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace {

constexpr float kSteeringRange = 40.0f * kDegreesToRadians;  // rad at a "steer" value of 1
constexpr float kDeviceAxisScale = 0.0001f;                   // device axes run -10000 .. 10000
constexpr float kMouseSpeedScale = 0.001f;                    // of the "speed" key
constexpr float kTakeOverMotion = 0.2f;                       // of an idle binding's output: it takes over
constexpr float kResetStepSeconds = 5000.0f;                  // long enough for any smoothing
constexpr float kRacingSmoothRate = 7.0f;                     // units per second
constexpr float kUiSmoothRate = 10.0f;
constexpr float kResponseCurve = 0.35f;                       // linear share of the steering curve
constexpr float kFeedbackScale = 0.5f;
constexpr int kDefaultFeedbackGain = 2;
constexpr float kRacingSmoothValue = 30.0f;                   // "smooth" of steer, accel and brake
constexpr float kMenuSmoothValue = 10.0f;                     // "smooth" of the menu directions

// A name's position in these tables is its action index, and the strings are the keys looked up in
// the configuration tree. Moving an entry would attach its bindings to another action.
const char* const kRacingAxisNames[kRacingAxisCount] = {"steer", "accel", "brake", "clutch"};
const char* const kMenuDirectionNames[kMenuDirectionCount] = {"top", "down", "left", "right"};
const char* const kChatActionNames[kChatActionCount] = {"chat", "slashChat", "whisper"};
const char* const kUiActionNames[kUiActionCount] = {"nextTab", "prevTab", "checkPopup", "selConfirm",
                                                    "delete",  "mainMenu", "profile",   "carInfo",
                                                    "community", "stat",  "quest",     "option"};
const char* const kRacingButtonNames[kRacingButtonCount] = {
    "shiftUp",   "shiftDown",  "ebrake",     "menu",          "reset",    "turbo",      "pause",
    "thrust",    "horn",       "reverse",    "chat1",         "chat2",    "chat3",      "chat4",
    "chat5",     "chat6",      "chat7",      "chat8",         "incar",    "bonnet",     "follow",
    "longFollow", "helicopter", "stationary", "orbit",        "nextCamera", "prevCamera", "rearview",
    "light",     "screenShot", "help",       "cycleGhostCar", "gearr",    "gear1",      "gear2",
    "gear3",     "gear4",      "gear5",      "gear6",         "gear7",    "mirror",     "lookLeft",
    "lookRight"};
const char* const kFeedbackGainNames[kFeedbackGainCount] = {"aligning", "friction", "bumpy", "collision",
                                                            "engineVibration"};

const char* NameIn(const char* const* table, int count, int index)
{
    return index >= 0 && index < count ? table[index] : "none";
}

int IndexIn(const char* const* table, int count, const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(table[i], name) == 0)
            return i;
    }
    return -1;
}

// Bindings of N actions in fixed rows, of which only the first count[a] slots are in use. pressed
// is a latch: PollButtons sets it and it stays set until it is consumed or cleared, so a press is
// not lost when nobody asks for it in that frame.
template <int N>
struct ButtonSet {
    int count[N] = {};
    ButtonBinding bindings[N][kMaxBindingsPerAction];
    std::uint8_t pressed[N] = {};

    void Clear()
    {
        // Used slots are blanked along with the count because Add hands a slot out as it is,
        // without resetting it.
        for (int a = 0; a < N; ++a) {
            for (int i = 0; i < count[a]; ++i)
                bindings[a][i] = ButtonBinding{};
            count[a] = 0;
            pressed[a] = 0;
        }
    }
    ButtonBinding* Add(int action)
    {
        // A full action yields null, and BindDevice then drops the binding without a message.
        if (count[action] >= kMaxBindingsPerAction)
            return nullptr;
        return &bindings[action][count[action]++];
    }
};

// The axis counterpart of ButtonSet. Several bindings may exist for an axis, but only the one at
// active[a] supplies its value; -1 means that none does.
template <int N>
struct AxisSet {
    int count[N] = {};
    AxisBinding bindings[N][kMaxBindingsPerAction];
    // Four initialisers cover both sets, which have four names each. With a larger N the remaining
    // entries would start at 0, and Active would return a binding that was never added.
    int active[N] = {-1, -1, -1, -1};

    void Clear()
    {
        for (int a = 0; a < N; ++a) {
            for (int i = 0; i < count[a]; ++i)
                bindings[a][i] = AxisBinding{};
            count[a] = 0;
            active[a] = -1;
        }
    }
    AxisBinding* Add(int axis)
    {
        if (count[axis] >= kMaxBindingsPerAction)
            return nullptr;
        return &bindings[axis][count[axis]++];
    }
    // Accepts an out-of-range axis and answers null, so callers pass indices on unchecked. The
    // pointer leads into the set's own storage, whose slots are blanked and refilled by the next
    // ApplyInputConfig.
    AxisBinding* Active(int axis) { return axis >= 0 && axis < N && active[axis] >= 0 ? &bindings[axis][active[axis]] : nullptr; }
};

struct Controls {
    ButtonSet<kRacingButtonCount> racingButtons;
    ButtonSet<kUiActionCount> uiActions;
    ButtonSet<kChatActionCount> chat;
    AxisSet<kRacingAxisCount> racingAxes;
    AxisSet<kMenuDirectionCount> uiAxes;
    // Indexed by binding kind, not by device: two wheels share one row. A gain of 0 silences that
    // effect.
    int gains[kBindingDeviceKindCount][kFeedbackGainCount] = {};
    bool kindDisabled[kBindingDeviceKindCount] = {};
    bool uiInputEnabled = false;
    bool blocked[kInputSetCount] = {};
    bool resuming[kInputSetCount] = {};  // taken back this frame: its presses are not new
    // Both trees are owned here and deleted on replacement or in ShutdownInput. The devices vector
    // below is only borrowed, so its owner must keep it alive while it is set.
    DataNode* defaultConfig = nullptr;
    DataNode* appliedConfig = nullptr;
    const std::vector<Device*>* devices = nullptr;  // null: the input system's
    InputFlushCall flush = nullptr;
    bool bindingsLeftAlone = false;  // the player's file could not be read: never saved over
};

Controls gControls;

// The kind a device binds as: its own, or "joystick" for a kind the tables do not name.
int BindingKind(const Device* device)
{
    const int kind = device->Kind();
    return kind >= 0 && kind < kBindingDeviceKindCount ? kind : kDeviceKindJoystick;
}

bool IsKindDisabled(const Device* device) { return gControls.kindDisabled[BindingKind(device)]; }

void ClearSets()
{
    gControls.racingButtons.Clear();
    gControls.uiActions.Clear();
    gControls.chat.Clear();
    gControls.racingAxes.Clear();
    gControls.uiAxes.Clear();
}


// Null and unknown words count as the full range, so a misspelt value widens a binding instead of
// disabling it.
int RangeOf(const char* text)
{
    if (text && std::strcmp(text, "pos") == 0)
        return AxisBinding::kPositive;
    if (text && std::strcmp(text, "neg") == 0)
        return AxisBinding::kNegative;
    return AxisBinding::kFull;
}

float Clip(const AxisBinding& b, float v)
{
    if (b.clip == AxisBinding::kPositive)
        return std::max(v, 0.0f);
    if (b.clip == AxisBinding::kNegative)
        return std::min(v, 0.0f);
    return v;
}

// A number of a binding; one that is not finite would carry into the car's controls, so it is
// refused for the default with one line.
float ReadNumber(const DataNode* node, const char* key, float defaultValue)
{
    const float value = node->GetFloat(key, defaultValue);
    if (std::isfinite(value))
        return value;
    LogError("DrivingControls: binding value refused; action=%s key=%s", node->Parent() ? node->Parent()->Name() : "",
             key);
    return defaultValue;
}

// Fills a binding that is either a key pair (inc, dec) or a device axis; Evaluate treats it as an
// axis when neither key is set. A fixedSmooth above 0 wins over the file's "smooth".
void ReadAxisBinding(AxisBinding& b, const DataNode* node, Device* device, float fixedSmooth)
{
    b.device = device;
    b.deviceName = device->Name();
    const char* inc = node->GetString("inc", nullptr);
    const char* dec = node->GetString("dec", nullptr);
    const char* axis = node->GetString("axis", nullptr);
    b.incKey = inc ? KeyIndexFromName(inc) : kNoKey;
    b.decKey = dec ? KeyIndexFromName(dec) : kNoKey;
    b.axis = axis ? AxisIndexFromName(axis) : kNoAxis;
    b.negate = node->FindChild("negate") != nullptr;
    // The file holds speed in thousandths: 500 becomes 0.5.
    b.speed = ReadNumber(node, "speed", 0.0f) * kMouseSpeedScale;
    b.clip = RangeOf(node->GetString("clip", "full"));
    b.scale = RangeOf(node->GetString("scale", "full"));
    b.smooth = fixedSmooth > 0.0f ? fixedSmooth : ReadNumber(node, "smooth", 0.0f);
    b.deadzone = ReadNumber(node, "deadzone", 0.0f);
    b.saturate = ReadNumber(node, "saturate", 1.0f);
}

void ReadButtonBinding(ButtonBinding& b, const DataNode* node, Device* device)
{
    b.device = device;
    b.deviceName = device->Name();
    const char* text = node->GetString("button", nullptr);
    b.keys = text ? KeyCombo::Parse(text) : KeyCombo{};
}

// Appends one device's bindings to the sets, so within an action they stand in device order and
// then in file order. Nodes are matched by kind name, which means two devices of the same kind
// each get a binding from the same node.
void BindDevice(const DataNode* tree, Device* device)
{
    const int kind = BindingKind(device);
    const char* kindName = DeviceKindToName(kind);
    // Without a "feedback" node the kind's gains keep their previous values, which are 0 after
    // ShutdownInput.
    if (const DataNode* feedback = tree->FindChild("feedback")) {
        int* gains = gControls.gains[kind];
        for (int g = kGainBumpy; g < kFeedbackGainCount; ++g)
            gains[g] = feedback->GetInt(kFeedbackGainNames[g], kDefaultFeedbackGain);
        // The loop above starts at bumpy, so the two gains before it are set here. They stay 0 for
        // anything but a wheel, which makes SetSteeringForce and SetSteeringSpring do nothing on
        // other devices.
        const bool wheel = kind == kDeviceKindWheel;
        gains[kGainAligning] = wheel ? feedback->GetInt("aligning", kDefaultFeedbackGain) : 0;
        gains[kGainFriction] = wheel ? feedback->GetInt("friction", kDefaultFeedbackGain) : 0;
    }
    // Children that are not actions, such as "version", match no table and fall through all the
    // branches below.
    for (const DataNode* action = tree->FirstChild(); action; action = action->Next()) {
        const ParsedAction parsed = ParseActionName(action->Name());
        const int chat = ChatActionFromName(action->Name());
        for (const DataNode* node = action->FirstChild(); node; node = node->Next()) {
            if (std::strcmp(node->Name(), kindName) != 0)
                continue;
            if (parsed.racingButton >= 0) {
                if (ButtonBinding* b = gControls.racingButtons.Add(parsed.racingButton))
                    ReadButtonBinding(*b, node, device);
            } else if (parsed.uiAction >= 0) {
                if (ButtonBinding* b = gControls.uiActions.Add(parsed.uiAction))
                    ReadButtonBinding(*b, node, device);
            } else if (parsed.racingAxis < 0) {
                if (parsed.menuDirection >= 0) {
                    if (AxisBinding* b = gControls.uiAxes.Add(parsed.menuDirection))
                        ReadAxisBinding(*b, node, device, kMenuSmoothValue);
                } else if (chat >= 0) {
                    if (ButtonBinding* b = gControls.chat.Add(chat))
                        ReadButtonBinding(*b, node, device);
                }
            } else if (AxisBinding* b = gControls.racingAxes.Add(parsed.racingAxis)) {
                // The 0 tells ReadAxisBinding not to override, so the clutch alone among the
                // racing axes takes "smooth" from the file.
                ReadAxisBinding(*b, node, device, parsed.racingAxis == kAxisClutch ? 0.0f : kRacingSmoothValue);
            }
        }
    }
}

// One evaluation of a binding over a step of dt seconds; axisIndex is its axis in its set.
void Evaluate(AxisBinding& b, int axisIndex, bool racing, float dt, float sensitivity)
{
    // The order of the stages matters: raw value, response curve, negation, dead zone and
    // saturation, rate limit for keys, clip, then scale. The binding carries accum and smoothed
    // from one step to the next, so each binding must be evaluated once per step.
    Device* device = b.device;
    const int kind = BindingKind(device);
    float raw = 0.0f;
    bool analog = false;
    // A disabled kind reads as 0. Because analog stays false, the value glides to rest through the
    // rate limit below instead of dropping there at once, and the cleared accum makes a mouse
    // start from the centre when it is enabled again.
    if (gControls.kindDisabled[kind]) {
        b.accum = 0.0f;
    } else if (b.incKey == kNoKey && b.decKey == kNoKey) {
        analog = true;
        if (kind == kDeviceKindMouse) {
            // A mouse axis is added up into a virtual stick held within -1 .. 1. The gain is half
            // of speed at sensitivity 0 and all of it at 1: with speed 0.01 and sensitivity 1, a
            // reading of 20 moves the stick by 0.2.
            const float gain = sensitivity * b.speed * 0.5f + 0.5f * b.speed;
            b.accum = std::clamp(b.accum + gain * float(device->GetAxis(b.axis)), -1.0f, 1.0f);
            raw = b.accum;
        } else {
            raw = float(device->GetAxis(b.axis)) * kDeviceAxisScale;
        }
    } else {
        // Holding both keys cancels out to 0, as does holding neither.
        raw = (b.incKey != kNoKey && device->IsButtonDown(b.incKey) ? 1.0f : 0.0f) -
              (b.decKey != kNoKey && device->IsButtonDown(b.decKey) ? 1.0f : 0.0f);
    }

    float v = raw;
    // Blends a square curve with a straight line, which softens the response near the centre and
    // leaves 0 and full deflection where they were. With k = 0.35 an input of 0.5 gives 0.25 *
    // 0.65 + 0.175 = 0.3375. For a wheel, sensitivity raises the linear share from 0.1 at 0 to 0.4
    // at 1.
    if (axisIndex == 0 && analog) {
        const float k = kind == kDeviceKindWheel ? 0.3f * sensitivity + 0.1f : kResponseCurve;
        v = Sign(raw) * raw * raw * (1.0f - k) + k * raw;
    }
    if (b.negate)
        v = -v;

    // A dead zone reaching the saturation leaves no range between them: past it is full scale.
    const float magnitude = std::fabs(v);
    // The range between dead zone and saturation is stretched to 0 .. 1, so the output starts from
    // 0 at the edge of the dead zone instead of jumping. With deadzone 0.2 and saturate 0.8, an
    // input of 0.35 gives 0.15 / 0.6 = 0.25, and -0.35 gives -0.25.
    if (magnitude < b.deadzone)
        v = 0.0f;
    else if (magnitude > b.saturate || b.saturate <= b.deadzone)
        v = Sign(v);
    else
        v = (v - Sign(v) * b.deadzone) / (b.saturate - b.deadzone);

    // Keys jump between 0 and 1, so their value may move by at most rate * dt per step. At 7 units
    // per second and dt 0.01 that is 0.07 a step, about 0.14 s to full. Keyboard steering at
    // sensitivity 1 runs at 5 units per second, 0.2 s to full. Analog values pass unlimited.
    if (!analog) {
        float rate = kUiSmoothRate;
        if (racing)
            rate = axisIndex == kAxisSteer && kind == kDeviceKindKeyboard ? 2.0f * sensitivity + 3.0f : kRacingSmoothRate;
        // Clipped before the limit so that smoothed does not ramp into the forbidden half.
        // Otherwise a "pos" binding driven to -1 would have to climb back to 0 before its output
        // could rise.
        v = Clip(b, v);
        if (rate > 0.0f) {
            const float most = rate * dt;
            v = b.smoothed + std::clamp(v - b.smoothed, -most, most);
        }
    }
    b.smoothed = v;
    // Analog values have not been clipped yet; smoothed keeps their unclipped value.
    v = Clip(b, v);
    // Squeezes the full travel into one half: for "pos", -1, 0 and 1 become 0, 0.5 and 1. An
    // untouched control can therefore have an output other than 0, which is why restOut exists.
    if (b.scale == AxisBinding::kPositive)
        b.out = 0.5f * v + 0.5f;
    else if (b.scale == AxisBinding::kNegative)
        b.out = 0.5f * v - 0.5f;
    else
        b.out = v;
}

template <int N>
void ResetAxisSet(AxisSet<N>& set, bool racing, float sensitivity)
{
    // One step of 5000 s lets even the slowest rate cover the whole range, so out lands directly
    // on what the device reads now. That reading becomes restOut, from which PollActiveAxes
    // measures movement.
    for (int a = 0; a < N; ++a) {
        for (int i = 0; i < set.count[a]; ++i) {
            AxisBinding& b = set.bindings[a][i];
            b.accum = b.smoothed = b.out = 0.0f;
            Evaluate(b, a, racing, kResetStepSeconds, sensitivity);
            b.restOut = b.out;
        }
    }
}

template <int N>
void InitActiveAxisBindings(AxisSet<N>& set, const char* preferredKind)
{
    // Starts from the first binding and lets one of the preferred kind replace it. The loop does
    // not stop at a match, so the last binding of that kind wins; with no match the first one
    // stands.
    for (int a = 0; a < N; ++a) {
        set.active[a] = set.count[a] > 0 ? 0 : -1;
        for (int i = 0; i < set.count[a]; ++i) {
            if (std::strcmp(DeviceKindToName(BindingKind(set.bindings[a][i].device)), preferredKind) == 0)
                set.active[a] = i;
        }
    }
}

template <int N>
void PollButtons(ButtonSet<N>& set, bool wholeCombo)
{
    for (int a = 0; a < N; ++a) {
        for (int i = 0; i < set.count[a]; ++i) {
            const ButtonBinding& b = set.bindings[a][i];
            if (IsKindDisabled(b.device))
                continue;
            // Chat needs its whole combination, while the other sets test the main key alone, so a
            // modifier held at the same time does not stop a gear change.
            const bool pressed = wholeCombo ? b.device->WasComboPressed(b.keys, false)
                                            : b.device->WasButtonPressed(b.keys.GetByte(KeyCombo::kMainByte), false);
            // Only ever sets the latch. Clearing is left to the consumers, ClearInputEdges and
            // SetInputBlocked, and to PollInput after a block.
            if (pressed) {
                set.pressed[a] = 1;
                break;
            }
        }
    }
}

// The hand-over of each axis to the binding the player is moving.
template <int N>
void PollActiveAxes(AxisSet<N>& set)
{
    for (int a = 0; a < N; ++a) {
        AxisBinding* current = set.Active(a);
        for (int i = 0; i < set.count[a]; ++i) {
            AxisBinding& b = set.bindings[a][i];
            if (IsKindDisabled(b.device))
                continue;
            if (&b == current) {
                // The active binding writes its kind only while the option still says "unknown";
                // after that the option changes here only on a hand-over.
                if (std::strcmp(GetOption(kOptionAxisControl), "unknown") == 0)
                    SetOption(kOptionAxisControl, DeviceKindToName(BindingKind(b.device)));
            } else if (std::fabs(b.out - b.restOut) > kTakeOverMotion) {
                if (current) {
                    // The outgoing binding's present output becomes its new rest, so a stick left
                    // deflected does not take the axis straight back: it has to move by more than
                    // 0.2 from there. Its forces are stopped because the steering force calls
                    // reach only the active steering binding's device.
                    current->restOut = current->out;
                    current->device->StopForces();
                }
                // At most one hand-over per axis and poll: the first binding in list order that
                // has moved far enough wins.
                set.active[a] = i;
                SetOption(kOptionAxisControl, DeviceKindToName(BindingKind(b.device)));
                break;
            }
        }
    }
}

template <int N>
bool IsAnyDown(const ButtonSet<N>& set, int action, bool wholeCombo)
{
    // Reads the devices as they are now, not the pressed latch, so asking does not use anything
    // up.
    if (action < 0 || action >= N)
        return false;
    for (int i = 0; i < set.count[action]; ++i) {
        const ButtonBinding& b = set.bindings[action][i];
        if (wholeCombo ? b.device->IsComboDown(b.keys) : b.device->IsButtonDown(b.keys.GetByte(KeyCombo::kMainByte)))
            return true;
    }
    return false;
}

// The device the steering forces go to and its gain, or null.
Device* FeedbackDevice(int gain, float* factor)
{
    const AxisBinding* steer = gControls.racingAxes.Active(kAxisSteer);
    if (!steer)
        return nullptr;
    // A gain counts in halves: the default 2 gives a factor of 1.0, 1 halves the force and 3 gives
    // 1.5. At 0 the result is null and factor is left alone, so the callers send nothing at all.
    const int value = gControls.gains[BindingKind(steer->device)][gain];
    if (value == 0)
        return nullptr;
    *factor = float(value) * kFeedbackScale;
    return steer->device;
}

}  // namespace

// --- Action names -----------------------------------------------------------------------------

const char* RacingAxisName(int axis) { return NameIn(kRacingAxisNames, kRacingAxisCount, axis); }
const char* RacingButtonName(int button) { return NameIn(kRacingButtonNames, kRacingButtonCount, button); }
const char* MenuDirectionName(int direction) { return NameIn(kMenuDirectionNames, kMenuDirectionCount, direction); }
const char* UiActionName(int action) { return NameIn(kUiActionNames, kUiActionCount, action); }
const char* ChatActionName(int action) { return NameIn(kChatActionNames, kChatActionCount, action); }

// The first table that knows the name wins. Fields tried before it hold -1 and those after it keep
// their initial value. BindDevice tests the fields in another order, which works only while no
// more than one of them is non-negative. Chat names are not covered here; they go through
// ChatActionFromName.
ParsedAction ParseActionName(const char* name)
{
    ParsedAction parsed;
    if ((parsed.racingAxis = IndexIn(kRacingAxisNames, kRacingAxisCount, name)) >= 0)
        return parsed;
    if ((parsed.racingButton = IndexIn(kRacingButtonNames, kRacingButtonCount, name)) >= 0)
        return parsed;
    if ((parsed.menuDirection = IndexIn(kMenuDirectionNames, kMenuDirectionCount, name)) >= 0)
        return parsed;
    parsed.uiAction = IndexIn(kUiActionNames, kUiActionCount, name);
    return parsed;
}

int ChatActionFromName(const char* name) { return IndexIn(kChatActionNames, kChatActionCount, name); }

// --- Start-up and configuration ---------------------------------------------------------------

namespace {

// A "version" the player's file may hold: none, or a whole number that fits an int. Anything
// else ("1e30", "abc") is damage, not a reason to quietly drop the bindings.
bool HasWholeVersion(const DataNode* tree)
{
    const DataNode* version = tree->FindChild("version");
    if (!version || !version->FirstChild())
        return true;
    // The tree stores a value as the name of the key's first child.
    const char* text = version->FirstChild()->Name();
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The end pointer rejects text without digits and text with a tail: "1e30" stops at the e and
    // would otherwise pass as 1. errno reports a number too large for long, and the INT limits
    // matter where long is wider than int.
    return end != text && *end == '\0' && errno == 0 && value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

// Fails only when the defaults cannot be loaded, and by then the previous configuration is already
// gone. Trouble with the player's file is logged and the defaults fill in for it, with a result of
// true.
bool LoadInputConfig()
{
    ShutdownInput();

    auto* defaults = new DataNode("racingConfig");
    if (!defaults->LoadFile(kInputConfigFile)) {
        LogError("Can't load input configuration; file=%s", kInputConfigFile);
        delete defaults;
        return false;
    }
    gControls.defaultConfig = defaults;

    auto* player = new DataNode("__none__");
    // A bindings file that is there but cannot be opened (no read permission; a device or FIFO,
    // refused by the reader with its own line) is the player's: it is named, kept as it is, and
    // the defaults the session runs on are not saved over it.
    gControls.bindingsLeftAlone = false;
    // There are three outcomes: unreadable, so the file is left alone; readable with no error, so
    // it is parsed; and not unreadable but with an error set, where neither branch runs and the
    // empty tree is filled from the defaults.
    int readError = 0;
    bool refused = false;
    if (IsUnreadableFile(kInputBindingsFile, &readError, &refused)) {
        if (!refused)
            LogError("DrivingControls: bindings file cannot be read, left as it is and not saved; file=%s reason=%s",
                     kInputBindingsFile, std::strerror(readError));
        gControls.bindingsLeftAlone = true;
    } else if (readError == 0) {
        DataTextReport report;
        const bool read = player->LoadFile(kInputBindingsFile, &report);
        if (read && !report.damaged && !HasWholeVersion(player)) {
            report.damaged = true;
            report.line = 0;  // the tree keeps no lines
            report.problem = "version is not a whole number";
        }
        if (report.damaged) {
            // The player's file is kept beside the one the defaults will be saved to.
            const std::string kept = KeepDamagedFile(kInputBindingsFile);
            std::string reason = report.problem;
            if (report.line > 0)
                reason = "line " + std::to_string(report.line) + ": " + reason;
            LogError("DrivingControls: unreadable bindings replaced by the defaults; file=%s reason=%s kept=%s",
                     kInputBindingsFile, reason.c_str(), kept.empty() ? "nowhere" : kept.c_str());
            // Whatever was parsed before the damage is dropped too, so the player does not end up
            // with half of the old bindings.
            player->ClearChildren();
        } else if (!read) {
            LogError("DrivingControls: unreadable bindings replaced by the defaults; file=%s", kInputBindingsFile);
            player->ClearChildren();
        }
    }
    // Bindings older than the defaults are discarded whole: version 3 against 4 is dropped, while
    // 4 or 5 is kept. An emptied tree counts as version 0 and normally comes this way too, which
    // gives it the version number that a later save writes out.
    if (player->GetInt("version", 0) < defaults->GetInt("version", 0)) {
        player->ClearChildren();
        if (const DataNode* version = defaults->FindChild("version"))
            player->AppendChild(version->Clone());
    }
    // Fills in only actions that are absent. One that is present but has no bindings counts as
    // found, so an action the player has unbound stays unbound.
    auto complete = [&](const char* const* names, int count) {
        for (int i = 0; i < count; ++i) {
            if (player->FindChild(names[i]))
                continue;
            if (const DataNode* node = defaults->FindChild(names[i]))
                player->AppendChild(node->Clone());
        }
    };
    complete(kRacingAxisNames, kRacingAxisCount);
    complete(kMenuDirectionNames, kMenuDirectionCount);
    complete(kRacingButtonNames, kRacingButtonCount);
    complete(kUiActionNames, kUiActionCount);
    complete(kChatActionNames, kChatActionCount);

    // ApplyInputConfig keeps a clone of its own, so player still belongs to this function and is
    // deleted below.
    ApplyInputConfig(player);
    CreateBindingCapture();
    delete player;
    return true;
}

// Replaces all bindings with those of the tree; a null tree leaves the current ones in place. The
// sets store device pointers gathered here, so a change in the device list needs another call.
void ApplyInputConfig(const DataNode* tree)
{
    if (!tree)
        return;
    ClearSets();
    // Cloned before the old tree is deleted, because the caller may pass the very tree that
    // GetInputConfig returned.
    DataNode* copy = tree->Clone();
    delete gControls.appliedConfig;
    gControls.appliedConfig = copy;
    for (int i = 0; i < GetControlsDeviceCount(); ++i) {
        if (Device* device = GetControlsDevice(i))
            BindDevice(copy, device);
    }
    // Records each binding's rest output before the first poll. Without it a pedal that rests away
    // from 0 would look moved and take its axis over.
    ResetAxes();
    const char* preferred = GetOption(kOptionAxisControl);
    InitActiveAxisBindings(gControls.racingAxes, preferred);
    InitActiveAxisBindings(gControls.uiAxes, preferred);
}

DataNode* GetInputConfig() { return gControls.appliedConfig; }
DataNode* GetDefaultInputConfig() { return gControls.defaultConfig; }

// True means that nothing failed, not that a file was written: with no applied tree, or with a
// player's file that could not be read, it returns true without writing.
bool SaveInputConfig(int* errorCode)
{
    if (errorCode)
        *errorCode = 0;
    if (!gControls.appliedConfig || gControls.bindingsLeftAlone)
        return true;
    const std::string text = FormatDocument(gControls.appliedConfig);
    return WriteFileReplacing(kInputBindingsFile, text.data(), text.size(), errorCode);
}

// Can be called again or before any load, since the trees are nulled after deletion. The interface
// switch, the disabled kinds, the device list and the flush call are kept, so they survive a
// reload through LoadInputConfig.
void ShutdownInput()
{
    ClearSets();
    DestroyBindingCapture();
    delete gControls.appliedConfig;
    gControls.appliedConfig = nullptr;
    delete gControls.defaultConfig;
    gControls.defaultConfig = nullptr;
    for (auto& gains : gControls.gains)
        std::fill(std::begin(gains), std::end(gains), 0);
    std::fill(std::begin(gControls.blocked), std::end(gControls.blocked), false);
    std::fill(std::begin(gControls.resuming), std::end(gControls.resuming), false);
}

// Existing bindings are not touched. They keep pointing at the earlier devices until the next
// ApplyInputConfig, so those devices must live that long.
void SetDrivingControlsDevices(const std::vector<Device*>* devices) { gControls.devices = devices; }

int GetControlsDeviceCount()
{
    return gControls.devices ? int(gControls.devices->size()) : GetInputDeviceCount();
}

Device* GetControlsDevice(int index)
{
    if (!gControls.devices)
        return GetInputDevice(index);
    return index >= 0 && index < int(gControls.devices->size()) ? (*gControls.devices)[index] : nullptr;
}

// --- Per frame and per step -------------------------------------------------------------------

bool PollInput()
{
    // Chat is polled whichever set is live, even when that set is blocked.
    PollButtons(gControls.chat, true);
    const int set = gControls.uiInputEnabled ? kInputSetInterface : kInputSetRacing;
    if (!gControls.blocked[set]) {
        if (!gControls.uiInputEnabled) {
            PollButtons(gControls.racingButtons, false);
            PollActiveAxes(gControls.racingAxes);
        } else {
            PollButtons(gControls.uiActions, false);
            PollActiveAxes(gControls.uiAxes);
        }
        // Comes after the poll on purpose: the poll has just latched whatever it saw in the first
        // frame after a block, and that is what gets dropped here.
        if (gControls.resuming[kInputSetRacing])
            std::fill(std::begin(gControls.racingButtons.pressed), std::end(gControls.racingButtons.pressed), 0);
        if (gControls.resuming[kInputSetInterface])
            std::fill(std::begin(gControls.uiActions.pressed), std::end(gControls.uiActions.pressed), 0);
    }
    // The flags last for a single poll, even one in which the live set was blocked and nothing was
    // discarded.
    gControls.resuming[kInputSetRacing] = gControls.resuming[kInputSetInterface] = false;
    return true;
}

void UpdateAxes(float seconds, float /*extra*/)
{
    const float sensitivity = GetOption(kOptionSteerSensitivity);
    // While the live set is blocked its outputs stay frozen; SetInputBlocked has already settled
    // them.
    if (gControls.blocked[gControls.uiInputEnabled ? kInputSetInterface : kInputSetRacing])
        return;
    if (!gControls.uiInputEnabled) {
        auto& set = gControls.racingAxes;
        // Idle bindings are evaluated as well as the active one, because PollActiveAxes finds a
        // take-over by comparing their outputs with their rest.
        for (int a = 0; a < kRacingAxisCount; ++a) {
            for (int i = 0; i < set.count[a]; ++i)
                Evaluate(set.bindings[a][i], a, true, seconds, sensitivity);
        }
    } else {
        auto& set = gControls.uiAxes;
        for (int a = 0; a < kMenuDirectionCount; ++a) {
            for (int i = 0; i < set.count[a]; ++i)
                Evaluate(set.bindings[a][i], a, false, seconds, sensitivity);
        }
    }
}

void ResetAxes()
{
    const float sensitivity = GetOption(kOptionSteerSensitivity);
    ResetAxisSet(gControls.racingAxes, true, sensitivity);
    ResetAxisSet(gControls.uiAxes, false, sensitivity);
}

// Forgets latched presses only. A key still held continues to read as down, since that comes from
// the device.
void ClearInputEdges()
{
    std::fill(std::begin(gControls.chat.pressed), std::end(gControls.chat.pressed), 0);
    std::fill(std::begin(gControls.racingButtons.pressed), std::end(gControls.racingButtons.pressed), 0);
    std::fill(std::begin(gControls.uiActions.pressed), std::end(gControls.uiActions.pressed), 0);
}

void EnableUiInput(bool on)
{
    gControls.uiInputEnabled = on;
    // Runs on every call with true, even if the interface was already on, and not when it is
    // switched off.
    if (on && gControls.flush)
        gControls.flush();
}

bool IsUiInputEnabled() { return gControls.uiInputEnabled; }

void SetInputBlocked(int set, bool blocked)
{
    // Repeating the current state does nothing, so a second unblock does not swallow another frame
    // of presses and a second block does not settle the axes again.
    if (set < 0 || set >= kInputSetCount || gControls.blocked[set] == blocked)
        return;
    gControls.blocked[set] = blocked;
    gControls.resuming[set] = !blocked;
    const float sensitivity = GetOption(kOptionSteerSensitivity);
    if (set == kInputSetRacing) {
        // Presses latched earlier are dropped on both edges, so nothing from before the block is
        // acted on after it.
        std::fill(std::begin(gControls.racingButtons.pressed), std::end(gControls.racingButtons.pressed), 0);
        if (blocked)
            ResetAxisSet(gControls.racingAxes, true, sensitivity);
    } else {
        std::fill(std::begin(gControls.uiActions.pressed), std::end(gControls.uiActions.pressed), 0);
        if (blocked)
            ResetAxisSet(gControls.uiAxes, false, sensitivity);
    }
}

bool IsInputBlocked(int set) { return set >= 0 && set < kInputSetCount && gControls.blocked[set]; }

void SetDeviceKindDisabled(int kind, bool disabled)
{
    if (kind >= 0 && kind < kBindingDeviceKindCount)
        gControls.kindDisabled[kind] = disabled;
}

void SetDrivingControlsFlush(InputFlushCall flush) { gControls.flush = flush; }

// --- Queries --------------------------------------------------------------------------------------

bool IsActionDown(int button)
{
    return !gControls.blocked[kInputSetRacing] && IsAnyDown(gControls.racingButtons, button, false);
}
// Also true for an unknown button and while racing input is blocked, because IsActionDown is false
// in both cases.
bool IsActionUp(int button) { return !IsActionDown(button); }

// Reading clears the latch, so a press goes to the first caller that asks, and several presses
// between two calls count as one.
bool ConsumeActionPress(int button)
{
    if (button < 0 || button >= kRacingButtonCount)
        return false;
    const bool pressed = gControls.racingButtons.pressed[button] != 0;
    gControls.racingButtons.pressed[button] = 0;
    return pressed;
}

bool ConsumeUiActionPress(int action)
{
    if (action < 0 || action >= kUiActionCount)
        return false;
    const bool pressed = gControls.uiActions.pressed[action] != 0;
    gControls.uiActions.pressed[action] = 0;
    return pressed;
}

bool IsChatActionDown(int action) { return IsAnyDown(gControls.chat, action, true); }

KeyCombo GetChatBindingCombo(int action)
{
    if (action < 0 || action >= kChatActionCount || gControls.chat.count[action] == 0)
        return KeyCombo{};
    return gControls.chat.bindings[action][0].keys;
}

bool IsChatKey(KeyCombo combo)
{
    // Compares with the first binding only. The count test keeps an unbound chat action from
    // matching an empty combination.
    return gControls.chat.count[kChatSay] > 0 && gControls.chat.bindings[kChatSay][0].keys == combo;
}

// An axis without a binding reads 0, the same as one at its centre.
float GetRacingAxisValue(int axis)
{
    const AxisBinding* b = gControls.racingAxes.Active(axis);
    return b ? b->out : 0.0f;
}

// In radians: an axis value of 0.5 is 20 degrees, about 0.349.
float GetSteeringInput() { return GetRacingAxisValue(kAxisSteer) * kSteeringRange; }

// Call it once per control step: the shift and reverse presses are consumed, so a second call for
// the same press reports 0. The e-brake is a held state and can be read repeatedly.
void ReadDriverControls(CarControls& controls)
{
    controls.steer = GetSteeringInput();
    controls.accel = GetRacingAxisValue(kAxisAccel);
    controls.brake = GetRacingAxisValue(kAxisBrake);
    // Inverted, so an unbound or released clutch gives 1 and a fully pressed one gives 0.
    controls.clutch = 1.0f - GetRacingAxisValue(kAxisClutch);
    controls.ebrake = IsActionDown(kButtonEbrake) ? 1 : 0;
    controls.shiftUp = ConsumeActionPress(kButtonShiftUp) ? 1 : 0;
    controls.shiftDown = ConsumeActionPress(kButtonShiftDown) ? 1 : 0;
    controls.reverse = ConsumeActionPress(kButtonReverse) ? 1 : 0;
}

float GetUiAxisValue(int direction)
{
    const AxisBinding* b = gControls.uiAxes.Active(direction);
    return b ? b->out : 0.0f;
}

bool IsUiAxisAnalog(int direction)
{
    const AxisBinding* b = gControls.uiAxes.Active(direction);
    if (!b)
        return false;
    const int kind = BindingKind(b->device);
    // Decided by the device kind alone, so a menu direction bound to joystick buttons also counts
    // as analog.
    return kind != kDeviceKindKeyboard && kind != kDeviceKindMouse;
}

void ResetUiAxis(int direction)
{
    AxisBinding* b = gControls.uiAxes.Active(direction);
    if (!b)
        return;
    b->device->ResetAxis(b->axis);
    // smoothed is cleared with out; otherwise a key binding would carry on its ramp from the old
    // value at the next step.
    b->out = b->smoothed = 0.0f;
}

int GetRacingAxisBindingCount(int axis)
{
    return axis >= 0 && axis < kRacingAxisCount ? gControls.racingAxes.count[axis] : 0;
}

const AxisBinding* GetRacingAxisBinding(int axis, int index)
{
    if (index < 0 || index >= GetRacingAxisBindingCount(axis))
        return nullptr;
    // Points into the live set, so the contents change with every UpdateAxes and the slot is
    // reused by the next ApplyInputConfig.
    return &gControls.racingAxes.bindings[axis][index];
}

const AxisBinding* GetActiveRacingAxisBinding(int axis) { return gControls.racingAxes.Active(axis); }

int GetRacingButtonBindingCount(int button)
{
    return button >= 0 && button < kRacingButtonCount ? gControls.racingButtons.count[button] : 0;
}

int GetFeedbackGain(int kind, int gain)
{
    if (kind < 0 || kind >= kBindingDeviceKindCount || gain < 0 || gain >= kFeedbackGainCount)
        return 0;
    return gControls.gains[kind][gain];
}

// --- Force feedback -------------------------------------------------------------------------------

void SetSteeringForce(float value)
{
    float factor = 0.0f;
    if (Device* device = FeedbackDevice(kGainAligning, &factor)) {
        // The force is the steering's (positive to the left); a negated axis (a wheel turned right
        // reads positive) takes it the other way round, or it would pull away from the centre.
        const AxisBinding* steer = gControls.racingAxes.Active(kAxisSteer);
        // With a gain of 3 a force of 0.6 goes out as 0.9, or as -0.9 on a negated axis. No limit
        // is applied here.
        device->SetConstantForce((steer && steer->negate ? -value : value) * factor);
    }
}

void SetSteeringSpring(float value)
{
    float factor = 0.0f;
    if (Device* device = FeedbackDevice(kGainFriction, &factor))
        device->SetSpringStrength(value * factor);
}

void SetRoadVibration(float periodMs, float magnitude)
{
    float factor = 0.0f;
    // The gain scales the magnitude only; the period is passed on unchanged.
    if (Device* device = FeedbackDevice(kGainBumpy, &factor))
        device->SetVibration(periodMs, magnitude * factor);
}

void SetEngineVibration(float periodMs, float magnitude)
{
    float factor = 0.0f;
    if (Device* device = FeedbackDevice(kGainEngineVibration, &factor))
        device->SetVibration2(periodMs, magnitude * factor);
}

void SetCollisionFeedback(float value)
{
    float factor = 0.0f;
    if (Device* device = FeedbackDevice(kGainCollision, &factor))
        device->SetEffectGain(value * factor);
}

void StopSteeringForces()
{
    // Goes to the device directly instead of through FeedbackDevice, so a running force is stopped
    // even when every gain is 0.
    if (const AxisBinding* steer = gControls.racingAxes.Active(kAxisSteer))
        steer->device->StopForces();
}

namespace {

// The controls as the car's controllers see them (car/DriverInput.h).
class ControlsDriverInput final : public DriverInput {
public:
    // The leading :: in these forwarders selects the free function. Without it each method would
    // call itself without end.
    void UpdateAxes(float seconds, float extra) override { ::UpdateAxes(seconds, extra); }
    void ResetAxes() override { ::ResetAxes(); }
    void ReadDriverControls(CarControls& controls) override { ::ReadDriverControls(controls); }
    bool IsActionDown(int button) override { return ::IsActionDown(button); }
    bool ConsumeActionPress(int button) override { return ::ConsumeActionPress(button); }
    void SetSteeringForce(float value) override { ::SetSteeringForce(value); }
    void SetSteeringSpring(float value) override { ::SetSteeringSpring(value); }
    void SetRoadVibration(float periodMs, float magnitude) override { ::SetRoadVibration(periodMs, magnitude); }
    void SetEngineVibration(float periodMs, float magnitude) override { ::SetEngineVibration(periodMs, magnitude); }
};

ControlsDriverInput gDriverInput;

// There is one set of controls for the process: the cars read it from the start.
struct DriverInputRegistration {
    // Runs during static initialisation, before main. gDriverInput must stay defined above this
    // object, because globals of one source file are constructed in the order they are written.
    DriverInputRegistration() { SetDriverInput(&gDriverInput); }
} gDriverInputRegistration;

}  // namespace
