#pragma once
// The names of a device's driving bindings as the player options report them to the channel
// server before a logout (net/Network.h, BuildPlayerOptions): the steering binding in two
// variants (the key or axis steering one way, then the other), the accelerator, the brake, and
// the first three buttons bound on that device, in the order of the input configuration.
//
// An axis binding is named by its axis ("x", "rz", "slider0"), a key pair by its key ("right",
// "left"), a button by its button ("a", "button5"); a control not bound on the device stays
// empty. Each name is cut to 9 characters.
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
