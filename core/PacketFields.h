#pragma once
// Fixed-step and fixed-point fields of packets: floats carried in two bytes by one of two
// quantisers, and metres carried as i32 millimetres. The network protocols and the car's input
// record use them (net/ProtocolFields.h lists the protocols' other fields).
//
// A quantiser clamps the value to [lo, hi] and sends the step number, truncated toward zero, of
// 254 or 65,500 steps over the range; a NaN is sent as lo. Reading gives lo + (hi - lo) x step /
// steps (lo when the read fails; a step beyond the scale, which only a faulty sender makes, reads
// as hi). The buffer's rules hold: a read or write that does not fit sets its error flag.
//
//     WriteQ254(buffer, -1.0f, 1.0f, steering);       // two bytes, 254 steps
//     WriteFix1000(buffer, position.x);               // millimetres as i32
//     float steering = ReadQ254(buffer, -1.0f, 1.0f);

class PacketBuffer;

// Steps of the two quantisers: both take two bytes on the wire.
constexpr int kQ254Steps = 254;
constexpr int kQ65500Steps = 65500;

// value in [lo, hi] as a step number 0..254 (u16).
void WriteQ254(PacketBuffer& buffer, float lo, float hi, float value);
float ReadQ254(PacketBuffer& buffer, float lo, float hi);
// value in [lo, hi] as a step number 0..65,500 (u16).
void WriteQ65500(PacketBuffer& buffer, float lo, float hi, float value);
float ReadQ65500(PacketBuffer& buffer, float lo, float hi);

// Metres as i32 millimetres: value x 1,000 truncated toward zero and held to the i32 range
// (a NaN is sent as 0); the reader divides by 1,000.
void WriteFix1000(PacketBuffer& buffer, float value);
float ReadFix1000(PacketBuffer& buffer);
