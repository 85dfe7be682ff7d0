/*
 * Turns a player's key press or axis movement into a binding node and puts it in the controls
 * tree. BeginBindingCapture records the starting state of the devices, the Detect functions
 * compare the live state with it and remember what changed, and the Set functions build a node
 * from that memory. The remembered input lives in gCapture, which outlasts EndBindingCapture, so a
 * Set call may come after the end. Set and Clear both go through WriteBinding, which edits a copy
 * of the applied tree and applies the copy. The label functions read the applied tree and
 * translate its names into the devices' own.
 */
#include "game/BindingCapture.h"

#include "game/DrivingControls.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "device/InputDevice.h"
#include "device/InputNames.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both limits must be exceeded for an axis to count. The deflection rules out small movements near
// the centre, and the travel rules out an axis that merely rests far out: one resting at 9000 and
// trembling by 200 is not caught.
constexpr int kCaptureDeflection = 8000;  // raw device units from the centre
constexpr int kCaptureTravel = 6000;      // raw device units between the extremes seen

// min and max start at the value read when the capture begins and widen with each look; rest keeps
// the starting side for the whole capture.
struct AxisRange {
    int rest = 0;  // -1 below -kCaptureDeflection at the start, 1 above it, else 0
    int min = 0;
    int max = 0;
};

// The two vectors run parallel to the device's Buttons() and Axes() lists, so an index into one is
// an index into the other.
struct CaptureDevice {
    Device* device = nullptr;
    std::vector<bool> keyDown;     // per entry of the device's key list, at the start
    std::vector<AxisRange> axes;   // per entry of its axis list
};

// A button capture leaves its key in key. An axis capture puts the first key in firstKey and
// leaves key for the second of the pair. The key and axis pointers point into the devices' own
// lists, not into devices, so clearing devices does not disturb them.
struct BindingCaptureState {
    Device* device = nullptr;             // the device of the last caught input
    const DeviceObjectName* key = nullptr;
    const DeviceObjectName* firstKey = nullptr;
    const DeviceObjectName* axis = nullptr;
    // The side of the centre on which the axis was caught.
    bool negative = false;
    // True when the axis was caught on the side opposite to its rest position, as a trigger
    // resting at one end of its range does.
    bool fullRange = false;
    std::vector<CaptureDevice> devices;
};

std::unique_ptr<BindingCaptureState> gCapture;

// A kind outside the known range counts as a joystick, so the name lookup gets a valid slot.
int KindSlot(const Device* device)
{
    const int kind = device->Kind();
    return kind >= 0 && kind < kBindingDeviceKindCount ? kind : kDeviceKindJoystick;
}

const char* KindName(const Device* device) { return DeviceKindToName(KindSlot(device)); }

bool IsBindingIndex(int n, const char* operation)
{
    if (n >= 0 && n < kMaxBindingsPerAction)
        return true;
    LogError("BindingCapture: binding index refused; operation=%s index=%d", operation, n);
    return false;
}

// Builds a combination with only the main key set, so a chat binding that also needs a modifier
// does not match. Only the index is compared, whichever device the key came from.
bool IsChatKeyIndex(int key)
{
    KeyCombo single;
    single.SetByte(KeyCombo::kMainByte, key);
    for (int action = 0; action < kChatActionCount; ++action) {
        const KeyCombo chat = GetChatBindingCombo(action);
        if (!chat.IsNone() && chat == single)
            return true;
    }
    return false;
}

// Replaces binding n of the action node `name` in a copy of the applied tree by node and applies
// the copy.
void WriteBinding(const char* name, int n, DataNode* node, const char* operation)
{
    // The function owns node from here on: it is either deleted on refusal or handed to the copied
    // tree.
    DataNode* applied = GetInputConfig();
    if (!applied || !IsBindingIndex(n, operation) || std::strcmp(name, "none") == 0) {
        // IsBindingIndex has already logged a bad index, so only the action name "none" is logged
        // here.
        if (std::strcmp(name, "none") == 0)
            LogError("BindingCapture: action refused; operation=%s", operation);
        delete node;
        return;
    }
    std::unique_ptr<DataNode> copy(applied->Clone());
    DataNode* slot = GetOrCreateChildNode(name, copy.get(), n);
    // ReplaceWith hands back the old binding, which no longer belongs to the tree and must be
    // deleted here.
    delete slot->ReplaceWith(node);
    ApplyInputConfig(copy.get());
}

DataNode* KeyNode(const char* key, const char* value)
{
    auto* node = new DataNode(key);
    node->AppendChild(new DataNode(value));
    return node;
}

// Gives null when only the first key of an axis capture is held, because DetectAxisMotion moves
// that key to firstKey and empties key.
DataNode* CaughtKeyNode()
{
    if (!gCapture || !gCapture->key || !gCapture->device)
        return nullptr;
    auto* node = new DataNode(KindName(gCapture->device));
    node->AppendChild(KeyNode("button", KeyNameFromIndex(gCapture->key->index)));
    return node;
}

// steering: the racing axis "steer", whose capture asks for the right-hand key first. Steering
// counts positive to the left, so that first key drives the axis down ("dec") and the second,
// the left-hand one, up ("inc"); every other axis takes its first key as "inc".
DataNode* CaughtAxisNode(int axisIndex, bool steering = false)
{
    if (!gCapture || !gCapture->device)
        return nullptr;
    const BindingCaptureState& c = *gCapture;
    const int kind = KindSlot(c.device);
    // A caught axis wins over keys, even if a first key was caught before it.
    if (c.axis) {
        auto* node = new DataNode(KindName(c.device));
        node->AppendChild(KeyNode("axis", AxisNameFromIndex(c.axis->index)));
        // Index 0 is negated when caught on the positive side, the others when caught on the
        // negative side. So a move to -9000 on index 1 gives "negate", and the same move on index
        // 0 does not.
        if ((axisIndex == 0 && !c.negative) || (axisIndex != 0 && c.negative))
            node->AppendChild(new DataNode("negate"));
        // For indexes other than 0, an axis that crossed from its rest side uses its whole range
        // through "scale"; one that started near the centre uses only one half through "clip".
        if (axisIndex != 0)
            node->AppendChild(c.fullRange ? KeyNode("scale", "pos") : KeyNode("clip", "pos"));
        if (kind == kDeviceKindJoystick) {
            node->AppendChild(KeyNode("deadzone", ".1"));
            node->AppendChild(KeyNode("smooth", "30"));
        } else if (!c.fullRange) {
            node->AppendChild(KeyNode("deadzone", ".01"));
        }
        return node;
    }
    if (!c.firstKey)
        return nullptr;
    auto* node = new DataNode(KindName(c.device));
    if (steering && c.key) {
        node->AppendChild(KeyNode("inc", KeyNameFromIndex(c.key->index)));
        node->AppendChild(KeyNode("dec", KeyNameFromIndex(c.firstKey->index)));
        return node;
    }
    // With one key caught, only one direction is written, and the other is left out of the node.
    node->AppendChild(KeyNode(steering ? "dec" : "inc", KeyNameFromIndex(c.firstKey->index)));
    if (c.key)
        node->AppendChild(KeyNode("dec", KeyNameFromIndex(c.key->index)));
    return node;
}

// The first attached device of a kind, null when none is.
Device* DeviceOfKind(const char* kindName)
{
    for (int i = 0; i < GetControlsDeviceCount(); ++i) {
        Device* device = GetControlsDevice(i);
        if (device && std::strcmp(KindName(device), kindName) == 0)
            return device;
    }
    return nullptr;
}

// The device's own name of a key index; empty when the device has no such key.
std::u16string DeviceKeyName(const Device* device, int key)
{
    for (const DeviceObjectName& entry : device->Buttons()) {
        if (entry.index == key)
            return entry.name;
    }
    return {};
}

std::u16string DeviceAxisName(const Device* device, int axis)
{
    for (const DeviceObjectName& entry : device->Axes()) {
        if (entry.index == axis)
            return entry.name;
    }
    return Utf8ToUtf16(AxisNameFromIndex(axis));
}

std::u16string NotFoundLabel(const char* kindName)
{
    const char16_t* text = LookupStringf("control_%s_nf", kindName);
    return text ? std::u16string(text) : std::u16string();
}

std::u16string UnknownLabel()
{
    const char16_t* text = LookupString("unknown");
    return text ? std::u16string(text) : std::u16string();
}

std::u16string ButtonLabel(const char* actionName, int n)
{
    if (!IsBindingIndex(n, "label") || std::strcmp(actionName, "none") == 0)
        return u"none";
    // The lookup runs on the applied tree itself, so asking for the label of a missing binding
    // adds "none" children up to n.
    const DataNode* node = GetOrCreateChildNode(actionName, GetInputConfig(), n);
    if (!node)
        return u"none";
    const Device* device = DeviceOfKind(node->Name());
    if (!device)
        return NotFoundLabel(node->Name());
    const KeyCombo keys = KeyCombo::Parse(node->GetString("button", ""));
    std::u16string label;
    // The modifiers come before the main key whatever order they were pressed in. Empty bytes and
    // keys the device has no name for are skipped, and "unknown" appears only if nothing is left.
    for (int byte : {KeyCombo::kControlByte, KeyCombo::kAltByte, KeyCombo::kShiftByte, KeyCombo::kMainByte}) {
        const int key = keys.GetByte(byte);
        if (key == KeyCombo::kEmptyByte)
            continue;
        const std::u16string name = DeviceKeyName(device, key);
        if (name.empty())
            continue;
        if (!label.empty())
            label += u" + ";
        label += name;
    }
    return label.empty() ? UnknownLabel() : label;
}

std::u16string AxisLabel(const char* actionName, int n)
{
    if (!IsBindingIndex(n, "label") || std::strcmp(actionName, "none") == 0)
        return u"none";
    const DataNode* node = GetOrCreateChildNode(actionName, GetInputConfig(), n);
    if (!node)
        return u"none";
    // An empty binding reads as the button cells' do: the string table's text for "none".
    const Device* device = DeviceOfKind(node->Name());
    if (!device)
        return NotFoundLabel(node->Name());
    // An axis entry wins over "inc" and "dec", which are read only when there is none.
    if (const char* axis = node->GetString("axis", nullptr)) {
        const int index = AxisIndexFromName(axis);
        if (index == kNoAxis)
            return UnknownLabel();
        // Which way the axis drives the action: its sign, turned by negate, or the clipped half.
        bool positive = node->FindChild("negate") == nullptr;
        // The two reversals cancel out: "negate" together with clip "neg" shows "+", while either
        // one alone shows "-".
        const char* clip = node->GetString("clip", "");
        if (std::strcmp(clip, "neg") == 0)
            positive = !positive;
        return DeviceAxisName(device, index) + (positive ? u"+" : u"-");
    }
    std::u16string label;
    const char* inc = node->GetString("inc", nullptr);
    const char* dec = node->GetString("dec", nullptr);
    if (inc) {
        const std::u16string name = DeviceKeyName(device, KeyIndexFromName(inc));
        label += u"+ " + (name.empty() ? UnknownLabel() : name);
    }
    if (dec) {
        const std::u16string name = DeviceKeyName(device, KeyIndexFromName(dec));
        if (!label.empty())
            label += u", ";
        label += u"- " + (name.empty() ? UnknownLabel() : name);
    }
    return label.empty() ? UnknownLabel() : label;
}

// The binding child of a kind under an action node of the tree, or null.
const DataNode* KindBinding(const DataNode* tree, const char* actionName, const char* kindName)
{
    const DataNode* action = tree && kindName ? tree->FindChild(actionName) : nullptr;
    return action ? action->FindChild(kindName) : nullptr;
}

}  // namespace

// --- Capture --------------------------------------------------------------------------------------

void CreateBindingCapture() { gCapture = std::make_unique<BindingCaptureState>(); }

void DestroyBindingCapture() { gCapture.reset(); }

void BeginBindingCapture()
{
    if (!gCapture)
        CreateBindingCapture();
    BindingCaptureState& c = *gCapture;
    c.devices.clear();
    for (int i = 0; i < GetControlsDeviceCount(); ++i) {
        Device* device = GetControlsDevice(i);
        if (!device)
            continue;
        CaptureDevice captured;
        captured.device = device;
        for (const DeviceObjectName& key : device->Buttons()) {
            captured.keyDown.push_back(device->IsButtonDown(key.index));
            // A press from before the capture is no answer to it.
            device->WasButtonPressed(key.index, false);
        }
        for (const DeviceObjectName& axis : device->Axes()) {
            const int v = device->GetAxis(axis.index);
            AxisRange range;
            // A trigger that rests at -32768 gets -1, and a centred stick reading 200 gets 0.
            range.rest = v < -kCaptureDeflection ? -1 : v > kCaptureDeflection ? 1 : 0;
            range.min = range.max = v;
            captured.axes.push_back(range);
        }
        c.devices.push_back(std::move(captured));
    }
    // negative and fullRange need no reset, because each caught axis sets both and they are read
    // only when axis is set.
    c.key = c.firstKey = c.axis = nullptr;
    c.device = nullptr;
}

bool DetectButtonPress()
{
    if (!gCapture)
        return false;
    BindingCaptureState& c = *gCapture;
    for (CaptureDevice& captured : c.devices) {
        const std::vector<DeviceObjectName>& keys = captured.device->Buttons();
        for (std::size_t k = 0; k < keys.size() && k < captured.keyDown.size(); ++k) {
            // A key pressed and let go between two looks is held at neither: its press counts.
            const bool tapped = !captured.keyDown[k] && captured.device->WasButtonPressed(keys[k].index, false);
            // Comparing with the starting state also catches a key that was already held at the
            // start, at the moment it is let go.
            if (!tapped && captured.device->IsButtonDown(keys[k].index) == captured.keyDown[k])
                continue;
            if (IsChatKeyIndex(keys[k].index)) {
                // Returning here ends the look for this call, so the keys and devices after this
                // one are not examined until the next call.
                captured.device->Reset();
                return false;
            }
            c.device = captured.device;
            c.key = &keys[k];
            return true;
        }
    }
    return false;
}

bool DetectAxisMotion()
{
    if (!gCapture)
        return false;
    BindingCaptureState& c = *gCapture;
    // DetectButtonPress overwrites c.device, so the first key's device is saved to be put back if
    // the second key comes from elsewhere.
    Device* previous = c.device;
    const bool pressed = DetectButtonPress();
    if (pressed && c.firstKey) {
        if (c.device != previous) {
            // The second key of a pair must come from the device of the first.
            c.device = previous;
            c.key = nullptr;
            return false;
        }
        if (c.key->index != c.firstKey->index)
            return true;
        // keyDown still holds the state from the start of the capture, so a first key that is
        // still held reads as pressed again. It must not become its own partner.
        c.key = nullptr;
        return false;
    }
    if (pressed) {
        // Emptying key leaves room for the second key of the pair and lets CaughtAxisNode tell one
        // key from two.
        c.firstKey = c.key;
        c.key = nullptr;
        return true;
    }
    for (CaptureDevice& captured : c.devices) {
        const std::vector<DeviceObjectName>& axes = captured.device->Axes();
        for (std::size_t a = 0; a < axes.size() && a < captured.axes.size(); ++a) {
            AxisRange& range = captured.axes[a];
            const int v = captured.device->GetAxis(axes[a].index);
            range.min = std::min(range.min, v);
            range.max = std::max(range.max, v);
            if (std::abs(v) <= kCaptureDeflection || range.max - range.min <= kCaptureTravel)
                continue;
            // Once an axis is caught, moving another one does not replace it; that takes a new
            // BeginBindingCapture.
            if (c.axis && (c.device != captured.device || c.axis != &axes[a]))
                return false;
            c.device = captured.device;
            c.axis = &axes[a];
            c.negative = v < 0;
            // An axis resting at -32768 and now at 9000 has rest -1 and v above 0, so it is full
            // range. A stick that started at 0 has rest 0 and is not.
            c.fullRange = (v < 0 && range.rest > 0) || (v > 0 && range.rest < 0);
            // Travel is measured afresh from here, so the same axis can be caught again after a
            // further 6000 and its side and range follow the later movement. A trigger first
            // caught at -20000 as negative becomes positive and full range at 9000.
            range.min = range.max = v;
            return true;
        }
    }
    return false;
}

// With no recorded devices left, the Detect functions find nothing until the next
// BeginBindingCapture.
void EndBindingCapture()
{
    if (gCapture)
        gCapture->devices.clear();
}

// --- Writing bindings -----------------------------------------------------------------------------

void SetRacingButtonBinding(int button, int n)
{
    if (DataNode* node = CaughtKeyNode())
        WriteBinding(RacingButtonName(button), n, node, "SetRacingButtonBinding");
}

void SetUiButtonBinding(int action, int n)
{
    if (DataNode* node = CaughtKeyNode())
        WriteBinding(UiActionName(action), n, node, "SetUiButtonBinding");
}

void SetRacingAxisBinding(int axis, int n)
{
    if (DataNode* node = CaughtAxisNode(axis, axis == kAxisSteer))
        WriteBinding(RacingAxisName(axis), n, node, "SetRacingAxisBinding");
}

void SetUiAxisBinding(int direction, int n)
{
    if (DataNode* node = CaughtAxisNode(direction))
        WriteBinding(MenuDirectionName(direction), n, node, "SetUiAxisBinding");
}

// The binding is replaced by a "none" node rather than removed, so the bindings after it keep
// their indexes.
void ClearRacingButtonBinding(int button, int n)
{
    WriteBinding(RacingButtonName(button), n, new DataNode("none"), "ClearRacingButtonBinding");
}

void ClearUiButtonBinding(int action, int n)
{
    WriteBinding(UiActionName(action), n, new DataNode("none"), "ClearUiButtonBinding");
}

void ClearRacingAxisBinding(int axis, int n)
{
    WriteBinding(RacingAxisName(axis), n, new DataNode("none"), "ClearRacingAxisBinding");
}

void ClearUiAxisBinding(int direction, int n)
{
    WriteBinding(MenuDirectionName(direction), n, new DataNode("none"), "ClearUiAxisBinding");
}

// --- Labels ---------------------------------------------------------------------------------------

std::u16string GetRacingButtonLabel(int button, int n) { return ButtonLabel(RacingButtonName(button), n); }
std::u16string GetUiButtonLabel(int action, int n) { return ButtonLabel(UiActionName(action), n); }
std::u16string GetChatLabel(int action, int n) { return ButtonLabel(ChatActionName(action), n); }
std::u16string GetRacingAxisLabel(int axis, int n) { return AxisLabel(RacingAxisName(axis), n); }
std::u16string GetUiAxisLabel(int direction, int n) { return AxisLabel(MenuDirectionName(direction), n); }

std::string GetRacingButtonText(const char* kindName, int button, const DataNode* tree)
{
    const DataNode* binding = KindBinding(tree ? tree : GetInputConfig(), RacingButtonName(button), kindName);
    return binding ? binding->GetString("button", "none") : "none";
}

// For an axis binding inc plays no part and only "negate" decides the sign. For a key pair it
// chooses which of the two keys is returned.
std::string GetAxisBindingShortText(const char* kindName, int axis, bool inc, const DataNode* tree)
{
    const DataNode* binding = KindBinding(tree ? tree : GetInputConfig(), RacingAxisName(axis), kindName);
    if (!binding)
        return "none";
    if (const char* name = binding->GetString("axis", nullptr)) {
        if (std::strcmp(name, "none") == 0)
            return "none";
        return std::string(name) + (binding->FindChild("negate") ? "-" : "+");
    }
    return binding->GetString(inc ? "inc" : "dec", "none");
}

DataNode* GetOrCreateChildNode(const char* name, DataNode* tree, int n)
{
    if (!tree || !name || n < 0)
        return nullptr;
    DataNode* action = tree->FindOrCreateChild(name, true);
    // For n = 2 under an action without children, this appends three "none" nodes, so that
    // ChildAt(2) exists. There is no upper limit here; callers in this file check n first.
    while (action->ChildCount() <= n)
        action->AppendChild(new DataNode("none"));
    return action->ChildAt(n);
}
