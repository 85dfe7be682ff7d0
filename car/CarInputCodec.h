#pragma once
// The network form of a CarControls record: 14 bytes, little-endian.
//
//   offset 0   u32  time
//   offset 4   u16  steer quantised in 65,500 steps over -1..1 (radians; 40 degrees fit)
//   offset 6   3 x u16  accel, brake, clutch quantised in 65,500 steps over 0..1
//   offset 12  u8   bit 0 shiftUp, 1 shiftDown, 2 reset, 3 horn, 4 reverse
//   offset 13  u8   the reset track point's low byte
//
// `gear` and `ebrake` do not travel and ReadCarInput leaves them as they are. Values outside
// their range are clamped; a quantised value is truncated towards its range's low end. A read
// past the buffer's bytes sets its error flag and gives 0 (the range's low end for quantised
// values), as every field codec does; the caller checks the flag once.
//
//   WriteCarInput(controls, buffer);          // peers, or the local controller's round trip
//   ReadCarInput(controls, buffer);

#include <cstdint>

class PacketBuffer;
struct CarControls;

constexpr std::uint32_t kCarInputRecordSize = 14;

void WriteCarInput(const CarControls& controls, PacketBuffer& buffer);
void ReadCarInput(CarControls& controls, PacketBuffer& buffer);
