#include "net/ProtocolFields.h"

#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "core/Text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

NameFilter gNameFilter = nullptr;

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

std::size_t BoundedLength(const char16_t* text, std::size_t capacity)
{
    std::size_t n = 0;
    if (text) {
        while (n < capacity && text[n] != 0)
            ++n;
    }
    return n;
}

std::size_t WideLength(const char16_t* text)
{
    std::size_t n = 0;
    if (text) {
        while (text[n] != 0)
            ++n;
    }
    return n;
}

enum class Script { kOther, kKorean, kLatin };

int CheckName(const char16_t* text, bool title)
{
    const std::size_t length = WideLength(text);
    if (length == 0)
        return kNameEmpty;
    Script script = Script::kOther;
    if (IsKoreanChar(text[0]))
        script = Script::kKorean;
    else if (IsLatinLetter(text[0]) || (title && text[0] == u' '))
        script = Script::kLatin;
    if (script == Script::kOther) {
        const std::string name = Utf16ToUtf8(std::u16string_view(text, length));
        LogInfo("%s contains language not allowed", name.c_str());
        return kNameScriptNotAllowed;
    }
    const std::size_t limit = script == Script::kKorean ? 10 : (title ? 20 : 12);
    if (length > limit)
        return kNameTooLong;
    for (std::size_t i = 1; i < length; ++i) {
        const char16_t c = text[i];
        const bool allowed = script == Script::kLatin ? IsLatinLetter(c) : (title ? IsKoreanOrSpace(c) : IsKoreanChar(c));
        if (!allowed)
            return kNameBadCharacter;
    }
    if (gNameFilter && !gNameFilter(text))
        return kNameForbidden;
    return kNameOk;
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

void WritePriceRecord(const Price& price, PacketBuffer& buffer)
{
    constexpr std::uint32_t kAmount = 0x7FFFFFFFu;
    constexpr std::uint32_t kFlag = 0x80000000u;
    buffer.WriteUint32((static_cast<std::uint32_t>(price.money) & kAmount) | (price.locked ? kFlag : 0u));
    buffer.WriteUint32((static_cast<std::uint32_t>(price.cash) & kAmount) | (price.available ? kFlag : 0u));
}

void ReadPriceRecord(Price& price, PacketBuffer& buffer)
{
    const std::uint32_t money = buffer.ReadUint32();
    const std::uint32_t cash = buffer.ReadUint32();
    price.money = static_cast<std::int32_t>(money & 0x7FFFFFFFu);
    price.locked = (money >> 31) != 0;
    price.cash = static_cast<std::int32_t>(cash & 0x7FFFFFFFu);
    price.available = (cash >> 31) != 0;
}

void WriteWideField(PacketBuffer& buffer, const char16_t* text, std::size_t capacity)
{
    const std::size_t length = BoundedLength(text, capacity);
    if (length > PacketBuffer::kMaxStringLength) {
        buffer.SetError();
        return;
    }
    buffer.WriteUint16(static_cast<std::uint16_t>(length));
    std::uint8_t* at = buffer.Reserve(static_cast<std::uint32_t>(2 * length));
    if (!at)
        return;
    for (std::size_t i = 0; i < length; ++i) {
        at[2 * i] = static_cast<std::uint8_t>(text[i]);
        at[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}

void WriteNarrowField(PacketBuffer& buffer, const char* text, std::size_t capacity)
{
    const std::size_t length = text ? strnlen(text, capacity) : 0;
    if (length > PacketBuffer::kMaxStringLength) {
        buffer.SetError();
        return;
    }
    buffer.WriteUint16(static_cast<std::uint16_t>(length));
    if (std::uint8_t* at = buffer.Reserve(static_cast<std::uint32_t>(length)); at && length > 0)
        std::memcpy(at, text, length);
}

void SetNameFilter(NameFilter filter)
{
    gNameFilter = filter;
}

int ValidatePlayerName(const char16_t* name)
{
    return CheckName(name, false);
}

int ValidateRoomTitle(const char16_t* title)
{
    return CheckName(title, true);
}

bool IsKoreanChar(char16_t c)
{
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xFFA0 && c <= 0xFFDF);
}

bool IsLatinLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsKoreanOrSpace(char16_t c)
{
    return c == u' ' || IsKoreanChar(c);
}
