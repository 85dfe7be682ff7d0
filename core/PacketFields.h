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
//
// The step conversions are inline: the car-state record runs them 25 times a second per car, and
// with constant ranges the compiler folds the scale.

#include <cmath>
#include <cstdint>

class PacketBuffer;

// Steps of the two quantisers: both take two bytes on the wire.
constexpr int kQ254Steps = 254;
constexpr int kQ65500Steps = 65500;

// The step of value on a scale of steps over [lo, hi]: clamped, scaled in double precision and
// truncated toward zero; a NaN, and any value of a range that is empty, is step 0.
inline std::uint16_t QuantiseStep(float value, float lo, float hi, int steps)
{
    if (!(hi > lo))
        return 0;
    // A NaN compares false with everything: the first test sends it to lo.
    double clamped = value >= lo ? value : lo;
    clamped = clamped > hi ? hi : clamped;
    const double step = (clamped - static_cast<double>(lo)) * (static_cast<double>(steps) / (static_cast<double>(hi) - lo));
    return static_cast<std::uint16_t>(static_cast<int>(step));
}

// The value of a step; a step beyond the scale reads as hi.
inline float DequantiseStep(int step, float lo, float hi, int steps)
{
    if (step > steps)
        step = steps;
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * step / steps);
}

// Millimetres of value metres, truncated toward zero and held to the i32 range; a NaN is 0.
std::int32_t Fix1000FromMetres(float value);

// value in [lo, hi] as a step number 0..254 (u16).
void WriteQ254(PacketBuffer& buffer, float lo, float hi, float value);
float ReadQ254(PacketBuffer& buffer, float lo, float hi);
// value in [lo, hi] as a step number 0..65,500 (u16).
void WriteQ65500(PacketBuffer& buffer, float lo, float hi, float value);
float ReadQ65500(PacketBuffer& buffer, float lo, float hi);

// Metres as i32 millimetres (Fix1000FromMetres); the reader divides by 1,000.
void WriteFix1000(PacketBuffer& buffer, float value);
float ReadFix1000(PacketBuffer& buffer);
