#include "net/ProtocolFields.h"

#include "car/CarSnapshot.h"
#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "core/Text.h"

#include <cstring>
#include <string>

namespace {

NameFilter gNameFilter = nullptr;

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

// The car-state record's ranges.
constexpr float kVelocityRange = 300.0f;        // m/s
constexpr float kAngularRange = 10.0f;          // rad/s
constexpr float kCompressionLo = -0.2f;         // m
constexpr float kCompressionHi = 0.3f;
constexpr float kWheelSpeedRange = 300.0f;      // rad/s
constexpr float kEngineSpeedLo = -1000.0f;      // rad/s
constexpr float kEngineSpeedHi = 2000.0f;
constexpr float kDurabilityHi = 100.0f;         // percent

void WriteCarState(const CarSnapshot& snapshot, PacketBuffer& buffer)
{
    buffer.WriteUint32(snapshot.stamp);
    WriteFix1000(buffer, snapshot.position.x);
    WriteFix1000(buffer, snapshot.position.y);
    WriteFix1000(buffer, snapshot.position.z);
    const Quaternion& q = snapshot.orientation;
    for (float component : {q.w, q.x, q.y, q.z})
        WriteQ65500(buffer, -1.0f, 1.0f, component);
    for (float v : {snapshot.linearVelocity.x, snapshot.linearVelocity.y, snapshot.linearVelocity.z})
        WriteQ65500(buffer, -kVelocityRange, kVelocityRange, v);
    for (float v : {snapshot.angularVelocity.x, snapshot.angularVelocity.y, snapshot.angularVelocity.z})
        WriteQ65500(buffer, -kAngularRange, kAngularRange, v);
    for (const SnapshotWheel& wheel : snapshot.wheels)
        WriteQ254(buffer, kCompressionLo, kCompressionHi, wheel.compression);
    for (const SnapshotWheel& wheel : snapshot.wheels)
        WriteQ65500(buffer, -kWheelSpeedRange, kWheelSpeedRange, wheel.wheelSpeed);
    for (const SnapshotWheel& wheel : snapshot.wheels)
        buffer.WriteUint8(static_cast<std::uint8_t>(wheel.surface));
    WriteQ65500(buffer, kEngineSpeedLo, kEngineSpeedHi, snapshot.engineSpeed);
    WriteQ254(buffer, -1.0f, 1.0f, snapshot.steering);
    WriteQ65500(buffer, 0.0f, 1.0f, snapshot.throttle);
    WriteQ65500(buffer, 0.0f, 1.0f, snapshot.brake);
    WriteQ254(buffer, 0.0f, 1.0f, snapshot.effectValue);
    const std::uint8_t carFlags[] = {snapshot.lightsOn,  snapshot.resetFlag,   snapshot.hornLatch,
                                     snapshot.backfire, snapshot.boostActive, snapshot.effect2Active};
    std::uint16_t flags = static_cast<std::uint16_t>(snapshot.gear & 0xF);
    for (int i = 0; i < 6; ++i)
        flags = static_cast<std::uint16_t>(flags | (carFlags[i] ? 1u << (5 + i) : 0u));
    buffer.WriteUint16(flags);
    std::uint16_t wheelFlags = 0;
    for (int i = 0; i < 4; ++i) {
        wheelFlags = static_cast<std::uint16_t>(wheelFlags | (snapshot.skidding[i] ? 1u << i : 0u));
        wheelFlags = static_cast<std::uint16_t>(wheelFlags | (snapshot.smokeFlags[i] ? 1u << (4 + i) : 0u));
    }
    buffer.WriteUint16(wheelFlags);
    for (int i = 0; i < 4; ++i) {
        buffer.WriteUint8(static_cast<std::uint8_t>(snapshot.wearStage[i]));
        WriteQ254(buffer, 0.0f, 1.0f, snapshot.wearProgress[i]);
    }
    WriteQ254(buffer, 0.0f, 1.0f, snapshot.fuel);
    WriteQ254(buffer, 0.0f, kDurabilityHi, snapshot.durability);
    for (float heat : snapshot.brakeHeat)
        WriteQ254(buffer, 0.0f, 1.0f, heat);
}

void ReadCarState(CarSnapshot& snapshot, PacketBuffer& buffer)
{
    snapshot.stamp = buffer.ReadUint32();
    snapshot.position.x = ReadFix1000(buffer);
    snapshot.position.y = ReadFix1000(buffer);
    snapshot.position.z = ReadFix1000(buffer);
    Quaternion& q = snapshot.orientation;
    for (float* component : {&q.w, &q.x, &q.y, &q.z})
        *component = ReadQ65500(buffer, -1.0f, 1.0f);
    for (float* v : {&snapshot.linearVelocity.x, &snapshot.linearVelocity.y, &snapshot.linearVelocity.z})
        *v = ReadQ65500(buffer, -kVelocityRange, kVelocityRange);
    for (float* v : {&snapshot.angularVelocity.x, &snapshot.angularVelocity.y, &snapshot.angularVelocity.z})
        *v = ReadQ65500(buffer, -kAngularRange, kAngularRange);
    for (SnapshotWheel& wheel : snapshot.wheels)
        wheel.compression = ReadQ254(buffer, kCompressionLo, kCompressionHi);
    for (SnapshotWheel& wheel : snapshot.wheels)
        wheel.wheelSpeed = ReadQ65500(buffer, -kWheelSpeedRange, kWheelSpeedRange);
    for (SnapshotWheel& wheel : snapshot.wheels)
        wheel.surface = buffer.ReadUint8();
    snapshot.engineSpeed = ReadQ65500(buffer, kEngineSpeedLo, kEngineSpeedHi);
    snapshot.steering = ReadQ254(buffer, -1.0f, 1.0f);
    snapshot.throttle = ReadQ65500(buffer, 0.0f, 1.0f);
    snapshot.brake = ReadQ65500(buffer, 0.0f, 1.0f);
    snapshot.effectValue = ReadQ254(buffer, 0.0f, 1.0f);
    const std::uint16_t flags = buffer.ReadUint16();
    snapshot.gear = flags & 0xF;
    std::uint8_t* carFlags[] = {&snapshot.lightsOn,  &snapshot.resetFlag,   &snapshot.hornLatch,
                                &snapshot.backfire, &snapshot.boostActive, &snapshot.effect2Active};
    for (int i = 0; i < 6; ++i)
        *carFlags[i] = static_cast<std::uint8_t>((flags >> (5 + i)) & 1u);
    snapshot.unused[0] = 0;
    snapshot.unused[1] = 0;
    const std::uint16_t wheelFlags = buffer.ReadUint16();
    for (int i = 0; i < 4; ++i) {
        snapshot.skidding[i] = static_cast<std::uint8_t>((wheelFlags >> i) & 1u);
        snapshot.smokeFlags[i] = static_cast<std::uint8_t>((wheelFlags >> (4 + i)) & 1u);
    }
    for (int i = 0; i < 4; ++i) {
        snapshot.wearStage[i] = buffer.ReadUint8();
        snapshot.wearProgress[i] = ReadQ254(buffer, 0.0f, 1.0f);
    }
    snapshot.fuel = ReadQ254(buffer, 0.0f, 1.0f);
    snapshot.durability = ReadQ254(buffer, 0.0f, kDurabilityHi);
    for (float& heat : snapshot.brakeHeat)
        heat = ReadQ254(buffer, 0.0f, 1.0f);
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
