#pragma once
// Binding capture: how an options screen rebinds the driving controls (game/DrivingControls.h).
//
// The screen begins a capture, asks each frame whether the player pressed a key
// (DetectButtonPress) or moved an axis or pressed a pair of keys (DetectAxisMotion), then writes
// what was caught as the n-th binding of an action (Set...Binding), which re-applies the controls
// with a changed copy of their tree. Labels name each binding for display, in the device's own
// key and axis names.
//
//   BeginBindingCapture();
//   ... each frame: PollInputDevices(); if (DetectButtonPress()) { SetRacingButtonBinding(kButtonHorn, 0); ... }
//   EndBindingCapture();
//   label->SetText(GetRacingButtonLabel(kButtonHorn, 0));
//
// A capture never binds a key the chat actions are bound to. Binding indexes run 0 .. 7; set,
// clear and label operations refuse others with one log line. The capture state lives from
// LoadInputConfig to ShutdownInput; main thread only.

#include <string>

class DataNode;

// --- Capture --------------------------------------------------------------------------------------
// Records every key's state and every axis's rest position of the devices now; forgets what was
// caught before.
void BeginBindingCapture();
// A key whose state changed since the capture began: true and remembered. A chat key resets its
// device and gives false.
bool DetectButtonPress();
// A second key of a pair (after a first one), a first key, or an axis moved more than 8000 from
// the centre over more than 6000 of travel: true and remembered.
bool DetectAxisMotion();
// Forgets the devices' recorded states; what was caught stays for the Set operations.
void EndBindingCapture();

// --- Writing bindings (each re-applies the controls) -----------------------------------------------
// The caught key as binding n of the action, named after its device's kind.
void SetRacingButtonBinding(int button, int n);
void SetUiButtonBinding(int action, int n);
// The caught axis (or key pair) as binding n of the axis.
void SetRacingAxisBinding(int axis, int n);
void SetUiAxisBinding(int direction, int n);
// Binding n of the action becomes "none".
void ClearRacingButtonBinding(int button, int n);
void ClearUiButtonBinding(int action, int n);
void ClearRacingAxisBinding(int axis, int n);
void ClearUiAxisBinding(int direction, int n);

// --- Labels ---------------------------------------------------------------------------------------
// The keys of binding n ("lcontrol + s"), the string "control_<kind>_nf" when no device of its
// kind is attached, "unknown" when its keys have no names.
std::u16string GetRacingButtonLabel(int button, int n);
std::u16string GetUiButtonLabel(int action, int n);
std::u16string GetChatLabel(int action, int n);
// An axis with its direction ("x+", "rz-"), or the key pair ("+ right, - left"); "none" without
// a binding.
std::u16string GetRacingAxisLabel(int axis, int n);
std::u16string GetUiAxisLabel(int direction, int n);
// The "button" of a racing button's binding for a device kind, "none" without one. These short
// texts are what the player options report to the server; they read the given tree, or the
// applied one when it is null.
std::string GetRacingButtonText(const char* kindName, int button, const DataNode* tree = nullptr);
// A racing axis's binding for a device kind: "x+" / "x-" for an axis, else its "inc" (or "dec")
// key; "none" without one.
std::string GetAxisBindingShortText(const char* kindName, int axis, bool inc, const DataNode* tree = nullptr);

// The n-th child of the tree's node `name`, creating the node and "none" children up to n when
// they are missing. Null for a null tree or a negative n.
DataNode* GetOrCreateChildNode(const char* name, DataNode* tree, int n);

// The capture state's life, run by LoadInputConfig and ShutdownInput.
void CreateBindingCapture();
void DestroyBindingCapture();
