/*
 * Turns prices, fixed-size texts and car snapshots into packet bytes and back, and decides whether
 * a typed name or title may be used. The car record has one decoder, a template over two readers:
 * ReadCarState picks the unchecked one when the whole record is there and the buffer-checked one
 * otherwise. WriteCarState reserves the full record before an unchecked cursor fills it, and its
 * field order must mirror DecodeCarState. The validators share CheckName and one global filter.
 */
#include "net/ProtocolFields.h"

#include "car/CarSnapshot.h"
#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "core/Text.h"

#include <bit>
#include <cstring>
#include <string>

namespace {

NameFilter gNameFilter = nullptr;

// Tests n against capacity before reading text[n], so a field filled to its last unit without a
// terminator gives capacity and nothing past it is read. Null gives 0.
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

// Returns the first rule broken, in the order empty, script, length, characters, filter. The name
// "Abc1" is Latin and within 12 units, then fails at index 3 with kNameBadCharacter; a 13-unit
// name ending in a digit returns kNameTooLong instead.
int CheckName(const char16_t* text, bool title)
{
    const std::size_t length = WideLength(text);
    if (length == 0)
        return kNameEmpty;
    // The first character settles the script, which then settles both the length limit and the
    // characters allowed after it. A leading space counts as Latin for titles only.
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
    // Runs last, so the filter is handed only non-empty text of accepted script, length and
    // characters.
    if (gNameFilter && !gNameFilter(text))
        return kNameForbidden;
    return kNameOk;
}

}  // namespace

void WritePriceRecord(const Price& price, PacketBuffer& buffer)
{
    // Bit 31 of each word is taken by the flag, so only amounts from 0 to 2147483647 survive the
    // trip. A locked price of 1500 money is sent as 0x800005DC.
    constexpr std::uint32_t kAmount = 0x7FFFFFFFu;
    constexpr std::uint32_t kFlag = 0x80000000u;
    buffer.WriteUint32((static_cast<std::uint32_t>(price.money) & kAmount) | (price.locked ? kFlag : 0u));
    buffer.WriteUint32((static_cast<std::uint32_t>(price.cash) & kAmount) | (price.available ? kFlag : 0u));
}

void ReadPriceRecord(Price& price, PacketBuffer& buffer)
{
    // If the bytes run out, a missing word reads 0: its amount becomes 0 and its flag false, so
    // available does not keep its default of true.
    const std::uint32_t money = buffer.ReadUint32();
    const std::uint32_t cash = buffer.ReadUint32();
    price.money = static_cast<std::int32_t>(money & 0x7FFFFFFFu);
    price.locked = (money >> 31) != 0;
    price.cash = static_cast<std::int32_t>(cash & 0x7FFFFFFFu);
    price.available = (cash >> 31) != 0;
}

namespace {

// The car-state record's ranges.
constexpr float kVelocityRange = 300.0f;        // m/s
constexpr float kAngularRange = 10.0f;          // rad/s
constexpr float kCompressionLo = -0.2f;         // m
constexpr float kCompressionHi = 0.3f;
constexpr float kWheelSpeedRange = 300.0f;      // rad/s
constexpr float kEngineSpeedLo = -1000.0f;      // rad/s
constexpr float kEngineSpeedHi = 2000.0f;
constexpr float kDurabilityHi = 100.0f;         // percent

// Little-endian fields of bytes known to be there: the record is checked once for room.
template <class T>
void StoreLittle(std::uint8_t* at, T v)
{
    // Fields can sit at odd offsets, so memcpy is used instead of a cast pointer. Both branches
    // leave the same bytes, 0x1234 as 34 then 12.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &v, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof v; ++i)
            at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

template <class T>
T LoadLittle(const std::uint8_t* at)
{
    T v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, at, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof v; ++i)
            v = static_cast<T>(v | (static_cast<T>(at[i]) << (8 * i)));
    }
    return v;
}

// A bare cursor with no bounds check: the caller must have reserved everything it will write. U8
// and U16 drop the bits above their width.
struct ByteWriter {
    std::uint8_t* at;
    void U8(std::uint32_t v) { *at++ = static_cast<std::uint8_t>(v); }
    void U16(std::uint32_t v)
    {
        StoreLittle(at, static_cast<std::uint16_t>(v));
        at += 2;
    }
    void U32(std::uint32_t v)
    {
        StoreLittle(at, v);
        at += 4;
    }
    void Q254(float lo, float hi, float v) { U16(QuantiseStep(v, lo, hi, kQ254Steps)); }
    void Q65500(float lo, float hi, float v) { U16(QuantiseStep(v, lo, hi, kQ65500Steps)); }
};

// Its methods carry the same names as BufferReader's, which lets DecodeCarState take either. It
// checks nothing, so all kCarStateSize bytes must be present.
struct ByteReader {
    const std::uint8_t* at;
    std::uint32_t U8() { return *at++; }
    std::uint32_t U16()
    {
        const std::uint32_t v = LoadLittle<std::uint16_t>(at);
        at += 2;
        return v;
    }
    std::uint32_t U32()
    {
        const std::uint32_t v = LoadLittle<std::uint32_t>(at);
        at += 4;
        return v;
    }
};

// Field by field through the buffer, for a record that may be cut short: each missing field
// reads 0 and sets the buffer's flag.
struct BufferReader {
    PacketBuffer& buffer;
    std::uint32_t U8() { return buffer.ReadUint8(); }
    std::uint32_t U16() { return buffer.ReadUint16(); }
    std::uint32_t U32() { return buffer.ReadUint32(); }
};

// The values of every step of a q254 range, worked out once by DequantiseStep: the record
// reads sixteen such fields, and a table lookup spares each its division.
class Q254Table {
public:
    Q254Table(float lo, float hi)
    {
        for (int step = 0; step <= kQ254Steps; ++step)
            values[step] = DequantiseStep(step, lo, hi, kQ254Steps);
    }
    // The index comes straight from the packet and can be as high as 65535; anything past the
    // table's end takes the last entry instead of reading outside the array.
    float operator[](std::uint32_t step) const { return values[step < kQ254Steps ? step : kQ254Steps]; }

private:
    float values[kQ254Steps + 1];
};

// Built once at static initialisation and only read afterwards, so threads can share them. Each
// range must match what WriteCarState passes for the same field.
const Q254Table kCompressionSteps(kCompressionLo, kCompressionHi);
const Q254Table kSteeringSteps(-1.0f, 1.0f);
const Q254Table kFractionSteps(0.0f, 1.0f);
const Q254Table kDurabilitySteps(0.0f, kDurabilityHi);

template <class Reader>
float Q65500(Reader& in, float lo, float hi)
{
    return DequantiseStep(static_cast<int>(in.U16()), lo, hi, kQ65500Steps);
}

template <class Reader>
float Fix1000(Reader& in)
{
    // The signed cast comes before the division so that negative coordinates survive: 0xFFFFFA24
    // is -1500 and gives -1.5. The division is in double, which holds every 32-bit integer
    // exactly, as float does not.
    return static_cast<float>(static_cast<std::int32_t>(in.U32()) / 1000.0);
}

// The order of these reads is the wire format. Nothing here tests for errors: on a short record a
// missing velocity decodes to -300, the low end of its range, so the caller must check the
// buffer's flag before using the snapshot.
template <class Reader>
void DecodeCarState(CarSnapshot& snapshot, Reader& in)
{
    snapshot.stamp = in.U32();
    snapshot.position.x = Fix1000(in);
    snapshot.position.y = Fix1000(in);
    snapshot.position.z = Fix1000(in);
    Quaternion& q = snapshot.orientation;
    for (float* component : {&q.w, &q.x, &q.y, &q.z})
        *component = Q65500(in, -1.0f, 1.0f);
    for (float* v : {&snapshot.linearVelocity.x, &snapshot.linearVelocity.y, &snapshot.linearVelocity.z})
        *v = Q65500(in, -kVelocityRange, kVelocityRange);
    for (float* v : {&snapshot.angularVelocity.x, &snapshot.angularVelocity.y, &snapshot.angularVelocity.z})
        *v = Q65500(in, -kAngularRange, kAngularRange);
    for (SnapshotWheel& wheel : snapshot.wheels)
        wheel.compression = kCompressionSteps[in.U16()];
    for (SnapshotWheel& wheel : snapshot.wheels)
        wheel.wheelSpeed = Q65500(in, -kWheelSpeedRange, kWheelSpeedRange);
    for (SnapshotWheel& wheel : snapshot.wheels)
        wheel.surface = static_cast<std::int32_t>(in.U8());
    snapshot.engineSpeed = Q65500(in, kEngineSpeedLo, kEngineSpeedHi);
    snapshot.steering = kSteeringSteps[in.U16()];
    snapshot.throttle = Q65500(in, 0.0f, 1.0f);
    snapshot.brake = Q65500(in, 0.0f, 1.0f);
    snapshot.effectValue = kFractionSteps[in.U16()];
    const std::uint32_t flags = in.U16();
    snapshot.gear = static_cast<std::int32_t>(flags & 0xF);
    // Position in this array is the bit number less 5, so it has to list the flags in the same
    // order as the array in WriteCarState.
    std::uint8_t* carFlags[] = {&snapshot.lightsOn,  &snapshot.resetFlag,   &snapshot.hornLatch,
                                &snapshot.backfire, &snapshot.boostActive, &snapshot.effect2Active};
    for (int i = 0; i < 6; ++i)
        *carFlags[i] = static_cast<std::uint8_t>((flags >> (5 + i)) & 1u);
    snapshot.unused[0] = 0;
    snapshot.unused[1] = 0;
    // Bits 0 to 3 are the skidding flags and bits 4 to 7 the smoke flags: 0x81 is skidding[0] with
    // smokeFlags[3].
    const std::uint32_t wheelFlags = in.U16();
    for (int i = 0; i < 4; ++i) {
        snapshot.skidding[i] = static_cast<std::uint8_t>((wheelFlags >> i) & 1u);
        snapshot.smokeFlags[i] = static_cast<std::uint8_t>((wheelFlags >> (4 + i)) & 1u);
    }
    for (int i = 0; i < 4; ++i) {
        snapshot.wearStage[i] = static_cast<std::int32_t>(in.U8());
        snapshot.wearProgress[i] = kFractionSteps[in.U16()];
    }
    snapshot.fuel = kFractionSteps[in.U16()];
    snapshot.durability = kDurabilitySteps[in.U16()];
    for (float& heat : snapshot.brakeHeat)
        heat = kFractionSteps[in.U16()];
}

}  // namespace

void WriteCarState(const CarSnapshot& snapshot, PacketBuffer& buffer)
{
    // Whole or not at all: one check for the record's room.
    std::uint8_t* at = buffer.Reserve(kCarStateSize);
    if (!at)
        return;
    // The writes below must add up to exactly kCarStateSize: 36 bytes up to the angular velocity,
    // 20 for the wheels, 14 up to wheelFlags, 12 of wear, 4 for fuel and durability, 8 of brake
    // heat. A new field means changing the constant and DecodeCarState too.
    ByteWriter out{at};
    out.U32(snapshot.stamp);
    out.U32(static_cast<std::uint32_t>(Fix1000FromMetres(snapshot.position.x)));
    out.U32(static_cast<std::uint32_t>(Fix1000FromMetres(snapshot.position.y)));
    out.U32(static_cast<std::uint32_t>(Fix1000FromMetres(snapshot.position.z)));
    const Quaternion& q = snapshot.orientation;
    for (float component : {q.w, q.x, q.y, q.z})
        out.Q65500(-1.0f, 1.0f, component);
    for (float v : {snapshot.linearVelocity.x, snapshot.linearVelocity.y, snapshot.linearVelocity.z})
        out.Q65500(-kVelocityRange, kVelocityRange, v);
    for (float v : {snapshot.angularVelocity.x, snapshot.angularVelocity.y, snapshot.angularVelocity.z})
        out.Q65500(-kAngularRange, kAngularRange, v);
    for (const SnapshotWheel& wheel : snapshot.wheels)
        out.Q254(kCompressionLo, kCompressionHi, wheel.compression);
    for (const SnapshotWheel& wheel : snapshot.wheels)
        out.Q65500(-kWheelSpeedRange, kWheelSpeedRange, wheel.wheelSpeed);
    for (const SnapshotWheel& wheel : snapshot.wheels)
        out.U8(static_cast<std::uint32_t>(wheel.surface));
    out.Q65500(kEngineSpeedLo, kEngineSpeedHi, snapshot.engineSpeed);
    out.Q254(-1.0f, 1.0f, snapshot.steering);
    out.Q65500(0.0f, 1.0f, snapshot.throttle);
    out.Q65500(0.0f, 1.0f, snapshot.brake);
    out.Q254(0.0f, 1.0f, snapshot.effectValue);
    const std::uint8_t carFlags[] = {snapshot.lightsOn,  snapshot.resetFlag,   snapshot.hornLatch,
                                     snapshot.backfire, snapshot.boostActive, snapshot.effect2Active};
    // Gear takes bits 0 to 3, bit 4 stays clear and the flags start at bit 5. Gear 3 with lightsOn
    // and boostActive is 0x223; a gear of -1 would be sent as 15.
    std::uint32_t flags = static_cast<std::uint32_t>(snapshot.gear) & 0xFu;
    for (int i = 0; i < 6; ++i)
        flags |= carFlags[i] ? 1u << (5 + i) : 0u;
    out.U16(flags);
    std::uint32_t wheelFlags = 0;
    for (int i = 0; i < 4; ++i) {
        wheelFlags |= snapshot.skidding[i] ? 1u << i : 0u;
        wheelFlags |= snapshot.smokeFlags[i] ? 1u << (4 + i) : 0u;
    }
    out.U16(wheelFlags);
    for (int i = 0; i < 4; ++i) {
        out.U8(static_cast<std::uint32_t>(snapshot.wearStage[i]));
        out.Q254(0.0f, 1.0f, snapshot.wearProgress[i]);
    }
    out.Q254(0.0f, 1.0f, snapshot.fuel);
    out.Q254(0.0f, kDurabilityHi, snapshot.durability);
    for (float heat : snapshot.brakeHeat)
        out.Q254(0.0f, 1.0f, heat);
}

void ReadCarState(CarSnapshot& snapshot, PacketBuffer& buffer)
{
    if (!buffer.HasError() && buffer.UnreadSize() >= kCarStateSize) {
        ByteReader in{buffer.ReadPointer()};
        DecodeCarState(snapshot, in);
        // ByteReader moved only its own pointer; this moves the buffer past the record for
        // whatever is read next.
        buffer.Skip(kCarStateSize);
        return;
    }
    BufferReader in{buffer};
    DecodeCarState(snapshot, in);
}

void WriteWideField(PacketBuffer& buffer, const char16_t* text, std::size_t capacity)
{
    const std::size_t length = BoundedLength(text, capacity);
    if (length > PacketBuffer::kMaxStringLength) {
        buffer.SetError();
        return;
    }
    // Whole or not at all: one reservation for the count and the text together.
    std::uint8_t* at = buffer.Reserve(static_cast<std::uint32_t>(2 + 2 * length));
    if (!at)
        return;
    // The count is in units, not bytes, low byte first: "AB" becomes 02 00 41 00 42 00.
    at[0] = static_cast<std::uint8_t>(length);
    at[1] = static_cast<std::uint8_t>(length >> 8);
    for (std::size_t i = 0; i < length; ++i) {
        at[2 + 2 * i] = static_cast<std::uint8_t>(text[i]);
        at[2 + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}

void WriteNarrowField(PacketBuffer& buffer, const char* text, std::size_t capacity)
{
    const std::size_t length = text ? strnlen(text, capacity) : 0;
    if (length > PacketBuffer::kMaxStringLength) {
        buffer.SetError();
        return;
    }
    std::uint8_t* at = buffer.Reserve(static_cast<std::uint32_t>(2 + length));
    if (!at)
        return;
    at[0] = static_cast<std::uint8_t>(length);
    at[1] = static_cast<std::uint8_t>(length >> 8);
    // A null text has length 0 here, and memcpy must not be given a null pointer even for no
    // bytes.
    if (length > 0)
        std::memcpy(at + 2, text, length);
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
    // Whole Unicode Hangul ranges: syllables, Jamo, compatibility Jamo and the halfwidth forms.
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

int ValidateClubName(const char16_t* name)
{
    return ValidateRoomTitle(name);
}
