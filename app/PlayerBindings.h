#pragma once
// The names of a device's driving bindings as the player options report them to the channel
// server before a logout (net/Network.h, BuildPlayerOptions): the steering binding in two
// variants (the key or axis steering one way, then the other), the accelerator, the brake, and
// the bindings of the first three driving buttons (shift up, shift down, hand brake).
//
// The names are the bindings' short texts (game/BindingCapture.h): an axis with its sign ("x-",
// "rz+"), a key pair by its key ("left", "right"), a button by its button ("a", "button5"), and
// "none" for a control not bound on the device. Each name is cut to 9 characters.
//
//     SetBindingNameReader(&DescribePlayerBindings);        // start-up
//     DescribeDeviceBindings(GetInputConfig(), "wheel", names);

#include "net/ProtocolRecords.h"

class DataNode;

// Fills names from config (the input configuration tree; null leaves every name empty).
void DescribeDeviceBindings(const DataNode* config, const char* device,
                            char (&names)[kPlayerOptionBindings][kBindingNameSize]);
// The same on the input configuration applied now; the facade's binding name reader.
void DescribePlayerBindings(const char* device, char (&names)[kPlayerOptionBindings][kBindingNameSize]);
