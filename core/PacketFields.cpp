#include "core/PacketFields.h"

#include "core/PacketBuffer.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

void WriteQuantised(PacketBuffer& buffer, float lo, float hi, float value, int steps)
{
    // A NaN compares false with everything and would survive the clamp; it goes out as lo, as
    // does everything of a degenerate range.
    double step = 0.0;
    if (!std::isnan(value) && hi > lo) {
        const double clamped = value < lo ? lo : (value > hi ? hi : value);
        step = (clamped - static_cast<double>(lo)) * (static_cast<double>(steps) / (static_cast<double>(hi) - lo));
    }
    // Truncation toward zero; the clamp keeps the step within 0..steps.
    buffer.WriteUint16(static_cast<std::uint16_t>(static_cast<int>(step)));
}

float ReadQuantised(PacketBuffer& buffer, float lo, float hi, int steps)
{
    // A step beyond the scale only comes from a faulty sender: it reads as hi, not beyond.
    int step = buffer.ReadUint16();
    if (step > steps)
        step = steps;
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * step / steps);
}

}  // namespace

void WriteQ254(PacketBuffer& buffer, float lo, float hi, float value)
{
    WriteQuantised(buffer, lo, hi, value, kQ254Steps);
}

float ReadQ254(PacketBuffer& buffer, float lo, float hi)
{
    return ReadQuantised(buffer, lo, hi, kQ254Steps);
}

void WriteQ65500(PacketBuffer& buffer, float lo, float hi, float value)
{
    WriteQuantised(buffer, lo, hi, value, kQ65500Steps);
}

float ReadQ65500(PacketBuffer& buffer, float lo, float hi)
{
    return ReadQuantised(buffer, lo, hi, kQ65500Steps);
}

void WriteFix1000(PacketBuffer& buffer, float value)
{
    // Converting a double outside the i32 range is undefined; it is held at the range's ends.
    double scaled = std::trunc(static_cast<double>(value) * 1000.0);
    std::int32_t fixed = 0;
    if (std::isnan(scaled))
        fixed = 0;
    else if (scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        fixed = std::numeric_limits<std::int32_t>::max();
    else if (scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        fixed = std::numeric_limits<std::int32_t>::min();
    else
        fixed = static_cast<std::int32_t>(scaled);
    buffer.WriteInt32(fixed);
}

float ReadFix1000(PacketBuffer& buffer)
{
    return static_cast<float>(buffer.ReadInt32() / 1000.0);
}

