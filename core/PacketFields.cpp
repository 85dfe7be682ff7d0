#include "core/PacketFields.h"

#include "core/PacketBuffer.h"

#include <limits>

std::int32_t Fix1000FromMetres(float value)
{
    // The conversion truncates toward zero itself; converting a double outside the i32 range is
    // undefined, so such values (and infinities) are held at the range's ends first.
    const double scaled = static_cast<double>(value) * 1000.0;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
}

void WriteQ254(PacketBuffer& buffer, float lo, float hi, float value)
{
    buffer.WriteUint16(QuantiseStep(value, lo, hi, kQ254Steps));
}

float ReadQ254(PacketBuffer& buffer, float lo, float hi)
{
    return DequantiseStep(buffer.ReadUint16(), lo, hi, kQ254Steps);
}

void WriteQ65500(PacketBuffer& buffer, float lo, float hi, float value)
{
    buffer.WriteUint16(QuantiseStep(value, lo, hi, kQ65500Steps));
}

float ReadQ65500(PacketBuffer& buffer, float lo, float hi)
{
    return DequantiseStep(buffer.ReadUint16(), lo, hi, kQ65500Steps);
}

void WriteFix1000(PacketBuffer& buffer, float value)
{
    buffer.WriteInt32(Fix1000FromMetres(value));
}

float ReadFix1000(PacketBuffer& buffer)
{
    return static_cast<float>(buffer.ReadInt32() / 1000.0);
}
