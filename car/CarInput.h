#pragma once
// The car input record (14 bytes): a step's controls as the channel server relays them to the
// racing peers, and as the local controller passes its own through before driving with them, so
// that a car drives on exactly what a remote copy of it would see.
//
//     WriteCarInput(controls, scratch);
//     ReadCarInput(controls, scratch);     // now 16-bit pedals, one-byte reset track point
//
// Layout: u32 time; steering q65500(-1, 1); accel, brake and clutch q65500(0, 1); one byte with
// shiftUp, shiftDown, reset, horn and reverse in bits 0-4; the reset track point's low byte.
// The handbrake and the gear request do not travel: reading leaves them as they were.

#include "car/CarControls.h"

#include <cstdint>

class PacketBuffer;

constexpr std::uint32_t kCarInputSize = 14;

void WriteCarInput(const CarControls& controls, PacketBuffer& buffer);
void ReadCarInput(CarControls& controls, PacketBuffer& buffer);
