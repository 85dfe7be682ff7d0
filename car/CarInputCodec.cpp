#include "car/CarInputCodec.h"

#include "car/CarControls.h"
#include "core/PacketBuffer.h"

#include <cmath>

namespace {

constexpr double kSteps = 65500.0;  // quantisation steps over a range

// Step number of value in [lo, hi]: clamped, scaled in double precision, truncated.
std::uint16_t Quantise(float value, float lo, float hi)
{
    double v = value;
    if (!(v >= lo))  // NaN falls to the low end too
        v = lo;
    if (v > hi)
        v = hi;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::trunc((v - lo) * (kSteps / (double(hi) - lo)))));
}

float Dequantise(std::uint16_t step, float lo, float hi)
{
    return static_cast<float>(lo + (double(hi) - lo) * step / kSteps);
}

enum SwitchBit : std::uint8_t {
    kBitShiftUp = 1 << 0,
    kBitShiftDown = 1 << 1,
    kBitReset = 1 << 2,
    kBitHorn = 1 << 3,
    kBitReverse = 1 << 4,
};

}  // namespace

void WriteCarInput(const CarControls& c, PacketBuffer& buffer)
{
    buffer.WriteUint32(c.time);
    buffer.WriteUint16(Quantise(c.steer, -1.0f, 1.0f));
    buffer.WriteUint16(Quantise(c.accel, 0.0f, 1.0f));
    buffer.WriteUint16(Quantise(c.brake, 0.0f, 1.0f));
    buffer.WriteUint16(Quantise(c.clutch, 0.0f, 1.0f));
    std::uint8_t switches = 0;
    if (c.shiftUp)
        switches |= kBitShiftUp;
    if (c.shiftDown)
        switches |= kBitShiftDown;
    if (c.reset)
        switches |= kBitReset;
    if (c.horn)
        switches |= kBitHorn;
    if (c.reverse)
        switches |= kBitReverse;
    buffer.WriteUint8(switches);
    buffer.WriteUint8(static_cast<std::uint8_t>(c.resetTrackpoint));
}

void ReadCarInput(CarControls& c, PacketBuffer& buffer)
{
    c.time = buffer.ReadUint32();
    c.steer = Dequantise(buffer.ReadUint16(), -1.0f, 1.0f);
    c.accel = Dequantise(buffer.ReadUint16(), 0.0f, 1.0f);
    c.brake = Dequantise(buffer.ReadUint16(), 0.0f, 1.0f);
    c.clutch = Dequantise(buffer.ReadUint16(), 0.0f, 1.0f);
    const std::uint8_t switches = buffer.ReadUint8();
    c.shiftUp = (switches & kBitShiftUp) ? 1 : 0;
    c.shiftDown = (switches & kBitShiftDown) ? 1 : 0;
    c.reset = (switches & kBitReset) ? 1 : 0;
    c.horn = (switches & kBitHorn) ? 1 : 0;
    c.reverse = (switches & kBitReverse) ? 1 : 0;
    c.resetTrackpoint = buffer.ReadUint8();
}
