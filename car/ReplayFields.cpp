/*
 * Converts between the packed bytes of replay chunks and the structs that hold an info, a user, a
 * car or a wheel. kFields says for a field id how many bytes it takes and where its value goes; a
 * chunk layout lists ids and repeats in file order. CompileChunkLayout joins the two into a list
 * of ops, which DecodeChunk and EncodeChunk walk with one running byte position. The layouts of
 * versions 3 to 5 are built in, and chunk sizes come from the same table, so that sizes and ops
 * agree.
 */
#include "car/ReplayFields.h"

#include "core/MathUtil.h"

#include <cstring>
#include <initializer_list>

namespace {

// How a field's bytes become its target's value.
enum Codec : std::uint8_t {
    kPad,          // nothing: skipped on reading, 0 on writing
    kInt32,        // 4 raw bytes of an int32 or uint32
    kFloat,        // 4 raw bytes of a float; not finite reads as 0
    kFloatKeep,    // 4 raw bytes of a float, kept as they are (the position, checked by the reader)
    kByteInt,      // the low byte of an int32, read sign-extended
    kByteBool,     // a bool as 0 or 1, read as true when not 0
    kByteSurface,  // a surface index: a signed byte kept within 0..9
    kWordInt,      // the low 16 bits of an int32, read zero-extended
    kWordChar,     // a UTF-16 unit
    kQuantU8,      // a float quantised to 8 bits over [low, high]
    kQuantU15,     // a float quantised to 15 bits over [low, high]
    kShapeName,    // the collision shape as its name in 8 bytes; only read
    kRaw8,         // 8 raw bytes of a decal entry
};

constexpr int kMaxSurfaceIndex = 9;
constexpr int kU15Steps = 32767;
constexpr int kU8Steps = 255;
// Decoding rounds to a float; a value that close below a step still encodes to that step, so
// that a read replay writes back to the same bytes.
constexpr double kStepSlack = 1.0 / 128.0;


// size counts bytes in the file and offset counts bytes in the target, and the two sides differ:
// userCount takes 1 byte in the chunk but fills a 4-byte int. low and high matter to the quantised
// codecs alone.
struct FieldSpec {
    std::uint8_t size;       // bytes in the chunk
    std::int8_t kind;        // ReplayChunkKind
    Codec codec;
    std::uint16_t offset;    // in the target
    std::uint16_t capacity;  // target elements
    float low, high;
};

// The distance between elements in the target, not in the file: kWordInt reads 2 bytes but fills
// 4, so parts[3] lies 12 bytes after parts[0]. It must equal the size of the type DecodeElement
// puts for that codec.
constexpr std::uint16_t StrideOf(Codec codec)
{
    switch (codec) {
    case kByteBool:
        return 1;
    case kWordChar:
        return 2;
    case kRaw8:
        return 8;
    default:
        return 4;
    }
}

constexpr FieldSpec Pad(std::uint8_t size)
{
    return {size, kChunkAny, kPad, 0, 1, 0.0f, 0.0f};
}
constexpr FieldSpec Field(std::uint8_t size, int kind, Codec codec, std::size_t offset, std::uint16_t capacity = 1)
{
    return {size, std::int8_t(kind), codec, std::uint16_t(offset), capacity, 0.0f, 0.0f};
}
constexpr FieldSpec U15(int kind, std::size_t offset, float low, float high)
{
    return {2, std::int8_t(kind), kQuantU15, std::uint16_t(offset), 1, low, high};
}
constexpr FieldSpec U8(int kind, std::size_t offset, float low, float high)
{
    return {1, std::int8_t(kind), kQuantU8, std::uint16_t(offset), 1, low, high};
}

#define INFO(member) offsetof(ReplayInfo, member)
#define USER(member) offsetof(ReplayUser, member)
#define CAR(member) offsetof(CarStateRecord, member)
#define WHEEL(member) offsetof(WheelStateRecord, member)

constexpr std::size_t kX = 0, kY = 4, kZ = 8;   // components of a Vector3
constexpr std::size_t kW = 0, kQx = 4, kQy = 8, kQz = 12;  // of a Quaternion, stored w first

// i runs from 0 to 18 for field ids 47 to 65: nineteen floats in a row, the last 72 bytes after
// the first.
constexpr FieldSpec PreviousBody(int i)
{
    return Field(4, kChunkCar, kFloat, CAR(previousBody) + 4 * std::size_t(i));
}

// A row's index is the field id that layouts carry, so a row must keep its place. Two ids may fill
// the same member with different packing: gear is 2 bytes in 33 and 1 byte in 80, and engineSpeed
// spans -1000 to 20000 in 30 but -100 to 2000 in 81. Changing a range changes what existing files
// decode to.
constexpr FieldSpec kFields[kReplayFieldCount] = {
    /* 0 */ Pad(1),
    /* 1 */ Pad(2),
    /* 2 */ Pad(4),
    /* 3 */ Field(4, kChunkInfo, kInt32, INFO(interval)),
    /* 4 */ Field(4, kChunkInfo, kInt32, INFO(courseId)),
    /* 5 */ Field(1, kChunkInfo, kByteInt, INFO(userCount)),
    /* 6 */ Field(1, kChunkInfo, kByteInt, INFO(recorderSlot)),
    /* 7 */ Field(1, kChunkInfo, kByteInt, INFO(lapCount)),
    /* 8 */ Field(1, kChunkInfo, kByteInt, INFO(clampMethod)),
    /* 9 */ Field(8, kChunkInfo, kShapeName, INFO(collisionShape)),
    /* 10 */ Field(2, kChunkUser, kWordChar, USER(name), kReplayNameLength),
    /* 11 */ Field(1, kChunkUser, kByteInt, USER(slot)),
    /* 12 */ Field(4, kChunkUser, kInt32, USER(carId)),
    /* 13 */ Field(2, kChunkUser, kWordInt, USER(parts), kPartTypeCount),
    /* 14 */ Field(4, kChunkFrame, kInt32, 0),
    /* 15 */ Field(4, kChunkCar, kFloatKeep, CAR(position) + kX),
    /* 16 */ Field(4, kChunkCar, kFloatKeep, CAR(position) + kY),
    /* 17 */ Field(4, kChunkCar, kFloatKeep, CAR(position) + kZ),
    /* 18 */ U15(kChunkCar, CAR(orientation) + kW, -1.0f, 1.0f),
    /* 19 */ U15(kChunkCar, CAR(orientation) + kQx, -1.0f, 1.0f),
    /* 20 */ U15(kChunkCar, CAR(orientation) + kQy, -1.0f, 1.0f),
    /* 21 */ U15(kChunkCar, CAR(orientation) + kQz, -1.0f, 1.0f),
    /* 22 */ U15(kChunkCar, CAR(velocity) + kX, -1000.0f, 1000.0f),
    /* 23 */ U15(kChunkCar, CAR(velocity) + kY, -1000.0f, 1000.0f),
    /* 24 */ U15(kChunkCar, CAR(velocity) + kZ, -1000.0f, 1000.0f),
    /* 25 */ U15(kChunkCar, CAR(steering), -1.0f, 1.0f),
    /* 26 */ U15(kChunkCar, CAR(throttle), 0.0f, 1.0f),
    /* 27 */ U15(kChunkCar, CAR(brake), 0.0f, 1.0f),
    /* 28 */ U15(kChunkCar, CAR(aligningTorque), -1.0f, 1.0f),
    /* 29 */ U15(kChunkCar, CAR(feedbackExtra), -1.0f, 1.0f),
    /* 30 */ U15(kChunkCar, CAR(engineSpeed), -1000.0f, 20000.0f),
    /* 31 */ U15(kChunkCar, CAR(speed), 0.0f, 1000.0f),
    /* 32 */ U15(kChunkCar, CAR(forceInputValue), -1.0f, 1.0f),
    /* 33 */ Field(2, kChunkCar, kWordInt, CAR(gear)),
    /* 34 */ Field(4, kChunkCar, kInt32, CAR(flags)),
    /* 35 */ Field(1, kChunkWheel, kByteSurface, WHEEL(surface)),
    /* 36 */ U15(kChunkWheel, WHEEL(compression), -1.0f, 1.0f),
    /* 37 */ U15(kChunkWheel, WHEEL(wheelAngle), 0.0f, kRecordedWheelAngleRange),
    /* 38 */ U15(kChunkWheel, WHEEL(wheelSpeed), -300.0f, 300.0f),
    /* 39 */ U15(kChunkWheel, WHEEL(slipRatio), -10.0f, 10.0f),
    /* 40 */ U15(kChunkWheel, WHEEL(travelAngle), -kPi, kPi),
    /* 41 */ U15(kChunkWheel, WHEEL(contactLoad), 0.0f, 10000.0f),
    /* 42 */ Field(4, kChunkWheel, kInt32, WHEEL(flags)),
    /* 43 */ U15(kChunkWheel, WHEEL(contactLoad), -1000.0f, 10000.0f),
    /* 44 */ Field(8, kChunkUser, kRaw8, USER(decals), kDecalSlotCount),
    /* 45 */ Field(1, kChunkInfo, kByteInt, INFO(collisionShape)),
    /* 46 */ U15(kChunkWheel, WHEEL(currentLoad), -1000.0f, 10000.0f),
    /* 47 */ PreviousBody(0),
    /* 48 */ PreviousBody(1),
    /* 49 */ PreviousBody(2),
    /* 50 */ PreviousBody(3),
    /* 51 */ PreviousBody(4),
    /* 52 */ PreviousBody(5),
    /* 53 */ PreviousBody(6),
    /* 54 */ PreviousBody(7),
    /* 55 */ PreviousBody(8),
    /* 56 */ PreviousBody(9),
    /* 57 */ PreviousBody(10),
    /* 58 */ PreviousBody(11),
    /* 59 */ PreviousBody(12),
    /* 60 */ PreviousBody(13),
    /* 61 */ PreviousBody(14),
    /* 62 */ PreviousBody(15),
    /* 63 */ PreviousBody(16),
    /* 64 */ PreviousBody(17),
    /* 65 */ PreviousBody(18),
    /* 66 */ Field(4, kChunkUser, kInt32, USER(extra)),
    /* 67 */ Field(2, kChunkInfo, kWordInt, INFO(field67Value)),
    /* 68 */ Field(1, kChunkInfo, kByteInt, INFO(teamCount)),
    /* 69 */ U8(kChunkCar, CAR(contactOffset) + kX, -2.0f, 2.0f),
    /* 70 */ U8(kChunkCar, CAR(contactOffset) + kY, -4.0f, 1.0f),
    /* 71 */ U8(kChunkCar, CAR(contactOffset) + kZ, 0.0f, 2.0f),
    /* 72 */ U8(kChunkCar, CAR(contactHeading), -kPi, kPi),
    /* 73 */ Field(4, kChunkCar, kFloat, CAR(effectValues) + 0),
    /* 74 */ Field(4, kChunkCar, kFloat, CAR(effectValues) + 4),
    /* 75 */ Field(4, kChunkCar, kFloat, CAR(effectValues) + 8),
    /* 76 */ U8(kChunkCar, CAR(effectValue), 0.0f, 1.0f),
    /* 77 */ Field(1, kChunkInfo, kByteBool, INFO(dualMode)),
    /* 78 */ Field(1, kChunkInfo, kByteBool, INFO(reverseRoute)),
    /* 79 */ Field(1, kChunkInfo, kByteInt, INFO(carCount)),
    /* 80 */ Field(1, kChunkCar, kByteInt, CAR(gear)),
    /* 81 */ U15(kChunkCar, CAR(engineSpeed), -100.0f, 2000.0f),
    /* 82 */ U15(kChunkCar, CAR(tyreWear) + 0, 0.0f, 1.0f),
    /* 83 */ U15(kChunkCar, CAR(tyreWear) + 4, 0.0f, 1.0f),
    /* 84 */ U15(kChunkCar, CAR(tyreWear) + 8, 0.0f, 1.0f),
    /* 85 */ U15(kChunkCar, CAR(tyreWear) + 12, 0.0f, 1.0f),
    /* 86 */ Field(2, kChunkCar, kWordInt, CAR(tyreStage) + 0),
    /* 87 */ Field(2, kChunkCar, kWordInt, CAR(tyreStage) + 4),
    /* 88 */ Field(2, kChunkCar, kWordInt, CAR(tyreStage) + 8),
    /* 89 */ Field(2, kChunkCar, kWordInt, CAR(tyreStage) + 12),
    /* 90 */ U15(kChunkCar, CAR(fuel), 0.0f, 1.0f),
    /* 91 */ U15(kChunkCar, CAR(durability), 0.0f, 100.0f),
    /* 92 */ Field(4, kChunkCar, kFloat, CAR(lifespan)),
    /* 93 */ Field(1, kChunkInfo, kByteBool, INFO(singleCar)),
    /* 94 */ Field(4, kChunkCar, kFloat, CAR(finishTime)),
    /* 95 */ Field(1, kChunkCar, kByteBool, CAR(finishA)),
    /* 96 */ Field(1, kChunkCar, kByteBool, CAR(finishB)),
    /* 97 */ U15(kChunkCar, CAR(brakeHeat) + 0, 0.0f, 1.0f),
    /* 98 */ U15(kChunkCar, CAR(brakeHeat) + 4, 0.0f, 1.0f),
    /* 99 */ U15(kChunkCar, CAR(brakeHeat) + 8, 0.0f, 1.0f),
    /* 100 */ U15(kChunkCar, CAR(brakeHeat) + 12, 0.0f, 1.0f),
    /* 101 */ Field(1, kChunkInfo, kByteBool, INFO(roomFlagA)),
    /* 102 */ Field(1, kChunkCar, kByteInt, CAR(eventCode)),
    /* 103 */ Field(4, kChunkCar, kFloat, CAR(driftPoints)),
    /* 104 */ Field(4, kChunkCar, kFloat, CAR(bankedDriftPoints)),
    /* 105 */ Field(1, kChunkInfo, kByteInt, INFO(timeOfDay)),
};

#undef INFO
#undef USER
#undef CAR
#undef WHEEL

// Put together byte by byte, so the file is little-endian on any machine and p needs no alignment.
// The casts come before the shifts because p[3] << 24 as an int could overflow.
std::uint32_t Load32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t Load16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

void Store32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

void Store16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

template <typename T>
T Get(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// T sets how many bytes are written, so it must have the width of the target member; callers name
// it outright instead of letting the argument decide.
template <typename T>
void Put(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

float BitsToFloat(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t FloatToBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Returns false for a raw float that was not finite (stored as 0).
bool DecodeElement(const ReplayFieldOp& op, const std::uint8_t* in, std::uint8_t* out)
{
    switch (Codec(op.codec)) {
    case kPad:
        break;
    case kInt32:
        Put<std::uint32_t>(out, Load32(in));
        break;
    case kFloat: {
        const float value = BitsToFloat(Load32(in));
        // The false reaches DecodeChunk, which reports the field, while the target still gets a
        // usable 0.
        if (!IsFinite(value)) {
            Put<float>(out, 0.0f);
            return false;
        }
        Put<float>(out, value);
        break;
    }
    case kFloatKeep:
        Put<float>(out, BitsToFloat(Load32(in)));
        break;
    case kByteInt:
        Put<std::int32_t>(out, std::int8_t(in[0]));
        break;
    case kByteBool:
        Put<bool>(out, in[0] != 0);
        break;
    case kByteSurface:
        // Byte 12 becomes 9, and 0xFF, read as -1, becomes 0.
        Put<std::int32_t>(out, ClampInt(std::int8_t(in[0]), 0, kMaxSurfaceIndex));
        break;
    case kWordInt:
        Put<std::int32_t>(out, Load16(in));
        break;
    case kWordChar:
        Put<char16_t>(out, char16_t(Load16(in)));
        break;
    case kQuantU8:
        Put<float>(out, DecodeU8(in[0], op.low, op.high));
        break;
    case kQuantU15:
        Put<float>(out, DecodeU15(Load16(in), op.low, op.high));
        break;
    case kShapeName: {
        // Nine bytes, so that a name filling all 8 still ends with a zero.
        char name[9] = {};
        std::memcpy(name, in, 8);
        Put<std::int32_t>(out, CollisionShapeFromName(name));
        break;
    }
    case kRaw8:
        Put<DecalEntry>(out, DecalEntry{Load32(in), Load32(in + 4)});
        break;
    }
    return true;
}

// Padding and shape names write nothing, so their bytes keep what the buffer held; the caller must
// zero it beforehand for them to be 0.
void EncodeElement(const ReplayFieldOp& op, const std::uint8_t* in, std::uint8_t* out)
{
    switch (Codec(op.codec)) {
    case kPad:
    case kShapeName:
        break;
    case kInt32:
        Store32(out, Get<std::uint32_t>(in));
        break;
    case kFloat:
    case kFloatKeep:
        Store32(out, FloatToBits(Get<float>(in)));
        break;
    case kByteInt:
    case kByteSurface:
        // Only the low byte is kept: -1 goes out as 0xFF and kByteInt reads it back as -1, but a
        // value outside -128..127 does not survive.
        out[0] = std::uint8_t(Get<std::int32_t>(in));
        break;
    case kByteBool:
        out[0] = Get<bool>(in) ? 1 : 0;
        break;
    case kWordInt:
        Store16(out, std::uint32_t(Get<std::int32_t>(in)));
        break;
    case kWordChar:
        Store16(out, Get<char16_t>(in));
        break;
    case kQuantU8:
        out[0] = EncodeU8(Get<float>(in), op.low, op.high);
        break;
    case kQuantU15:
        Store16(out, EncodeU15(Get<float>(in), op.low, op.high));
        break;
    case kRaw8: {
        const DecalEntry entry = Get<DecalEntry>(in);
        Store32(out, entry.partId);
        Store32(out + 4, entry.extra);
        break;
    }
    }
}

// The share of [low, high] that value covers, in steps (clamped; NaN counts as low).
double Steps(float value, float low, float high, int steps)
{
    // The negated test is also true for NaN, which would otherwise reach the encoders' cast to
    // int, where it is undefined.
    if (!(value >= low))
        value = low;
    if (value > high)
        value = high;
    // For 0 in [-1, 1] with 32767 steps this is 1 * (32767 / 2) = 16383.5.
    return (double(value) - double(low)) * (double(steps) / (double(high) - double(low)));
}

}  // namespace

std::uint16_t EncodeU15(float value, float low, float high)
{
    // The cast cuts off the fraction: 16383.5 plus the slack of about 0.0078 becomes 16383. A
    // decoded value that comes out as 16382.9999 is lifted over the step and gives 16383 again,
    // where plain truncation would lose one.
    const int code = int(Steps(value, low, high, kU15Steps) + kStepSlack);
    return std::uint16_t(ClampInt(code, 0, kU15Steps));
}

float DecodeU15(std::uint16_t code, float low, float high)
{
    // 0 decodes to low and 32767 to high; 16383 over [-1, 1] gives about -0.00003. The mask drops
    // the top bit, so 0x8001 decodes as 1.
    return float(double(low) + (double(high) - double(low)) * double(code & 0x7FFF) / double(kU15Steps));
}

std::uint8_t EncodeU8(float value, float low, float high)
{
    // Over [0, 1], 0.5 comes to 127.5 steps and is stored as 127, which decodes to about 0.498.
    const int code = int(Steps(value, low, high, kU8Steps) + kStepSlack);
    return std::uint8_t(ClampInt(code, 0, kU8Steps));
}

float DecodeU8(std::uint8_t code, float low, float high)
{
    return float(double(low) + (double(high) - double(low)) * double(code) / double(kU8Steps));
}

int ReplayFieldKind(int fieldId)
{
    if (fieldId < 0 || fieldId >= kReplayFieldCount)
        return -1;
    return kFields[fieldId].kind;
}

// The ops keep the order of the descriptors, because DecodeChunk and EncodeChunk find their bytes
// by adding up sizes. ops is emptied first, so a vector can be used again.
void CompileChunkLayout(int kind, const ChunkLayout& layout, std::vector<ReplayFieldOp>& ops)
{
    ops.clear();
    ops.reserve(layout.fields.size());
    for (std::uint32_t descriptor : layout.fields) {
        const int id = int(descriptor & 0xFFFF);
        // The high half is the repeat and the low half the id: 0x0011000A is field 10 seventeen
        // times. A repeat of 0 means 1.
        int repeat = int(descriptor >> 16);
        if (repeat == 0)
            repeat = 1;
        if (id >= kReplayFieldCount || repeat > kMaxFieldRepeat)
            continue;  // refused by the header check; never in a layout in use
        const FieldSpec& entry = kFields[id];
        // A field of another chunk kind becomes padding of the same size. Its offset counts from a
        // different struct, so writing it here would hit the wrong bytes, yet its own bytes must
        // still be passed over.
        const bool moved = entry.kind == kind && entry.codec != kPad;
        ReplayFieldOp op{};
        op.codec = moved ? entry.codec : kPad;
        op.size = entry.size;
        op.fieldId = std::uint16_t(id);
        op.repeat = std::uint16_t(repeat);
        op.capacity = moved ? entry.capacity : 0;
        op.stride = StrideOf(entry.codec);
        op.offset = entry.offset;
        op.low = entry.low;
        op.high = entry.high;
        ops.push_back(op);
    }
}

namespace {

// Follows the rules of CompileChunkLayout, with a repeat of 0 counted as 1 and the same
// descriptors left out, so the total equals the bytes its ops pass over. Change one and the other
// must follow, or reading drifts out of step.
std::uint32_t ChunkSizeOf(const ChunkLayout& layout)
{
    std::uint32_t total = 0;
    for (std::uint32_t descriptor : layout.fields) {
        const int id = int(descriptor & 0xFFFF);
        int repeat = int(descriptor >> 16);
        if (repeat == 0)
            repeat = 1;
        if (id < kReplayFieldCount && repeat <= kMaxFieldRepeat)
            total += std::uint32_t(kFields[id].size) * std::uint32_t(repeat);
    }
    return total;
}

ChunkLayout MakeLayout(std::initializer_list<std::uint32_t> fields)
{
    ChunkLayout layout;
    layout.fields = fields;
    layout.byteSize = ChunkSizeOf(layout);
    return layout;
}

std::uint32_t F(int id, int repeat = 1)
{
    return ReplayFieldDescriptor(id, repeat);
}

// The car chunk of versions 3 and 4, and their wheel chunk.
ChunkLayout OldCarLayout()
{
    return MakeLayout({F(15), F(16), F(17), F(18), F(19), F(20), F(21), F(22), F(23), F(24), F(25), F(26), F(27),
                       F(28), F(29), F(30), F(31), F(32), F(33), F(34)});
}

// 20 bytes. The pads after the surface and after the load put the 2-byte values on even offsets
// and the flags at offset 16.
ChunkLayout OldWheelLayout()
{
    return MakeLayout({F(35), F(0), F(36), F(37), F(38), F(39), F(40), F(41), F(1), F(42)});
}

// The entries stand in the order info, user, frame, car, wheel, because ReadWhole picks a layout
// by its kind. The info chunk comes to 4 + 4 + 1 + 3 * 4 = 21 bytes, the last 12 of them padding.
// The user chunk has room for one unit of the name.
ReplayLayouts Version3Layouts()
{
    return {MakeLayout({F(3), F(4), F(5), F(2, 3)}),
            MakeLayout({F(10), F(11), F(0), F(12), F(13, 31), F(1)}),
            MakeLayout({F(14)}),
            OldCarLayout(),
            OldWheelLayout()};
}

// The frame chunk is 20 bytes, the mask and 16 of padding. Should the 64 parts exceed the target's
// capacity, the rest are passed over.
ReplayLayouts Version4Layouts()
{
    return {MakeLayout({F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(2, 14)}),
            MakeLayout({F(10, 17), F(11), F(0), F(12), F(13, 64), F(2, 2)}),
            MakeLayout({F(14), F(2, 4)}),
            OldCarLayout(),
            OldWheelLayout()};
}

// There is no padding here, so values can fall on odd offsets, such as the 4-byte carId at offset
// 35 of the user chunk; the byte-wise loads allow that. A car record takes 91 bytes and a wheel
// 11. The collision shape is a number here, not a name, and car fields such as speed and
// aligningTorque are not stored.
ReplayLayouts Version5Layouts()
{
    return {MakeLayout({F(3), F(4), F(5), F(68), F(6), F(7), F(8), F(45), F(67), F(77), F(93), F(78), F(79)}),
            MakeLayout({F(10, 17), F(11), F(12), F(13, 45), F(44, 144), F(66)}),
            MakeLayout({F(14)}),
            MakeLayout({F(15), F(16), F(17), F(18), F(19), F(20), F(21), F(22), F(23), F(24), F(25), F(26), F(27),
                        F(81), F(80), F(34), F(69), F(70), F(71), F(72), F(76), F(82), F(83), F(84), F(85), F(86),
                        F(87), F(88), F(89), F(90), F(91), F(92), F(94), F(95), F(96), F(97), F(98), F(99), F(100),
                        F(102), F(103), F(104)}),
            MakeLayout({F(35), F(36), F(37), F(38), F(42)})};
}

}  // namespace

void ComputeChunkSizes(ReplayLayouts& layouts)
{
    for (ChunkLayout& layout : layouts)
        layout.byteSize = ChunkSizeOf(layout);
}

// Built on the first call and kept until the program ends, so the pointer stays valid and the
// caller must not free it. Null means that no layout is built in for that version.
const ReplayLayouts* BuiltInReplayLayouts(int version)
{
    static const ReplayLayouts kVersion3 = Version3Layouts();
    static const ReplayLayouts kVersion4 = Version4Layouts();
    static const ReplayLayouts kVersion5 = Version5Layouts();
    switch (version) {
    case 3:
        return &kVersion3;
    case 4:
        return &kVersion4;
    case 5:
        return &kVersion5;
    default:
        return nullptr;
    }
}

// Returns the id of the first field whose raw float was not finite, or -1; decoding goes on after
// it. Members that the ops do not name keep their old values. target must be the struct of the
// kind the ops were compiled for, as the offsets are applied to it directly.
int DecodeChunk(const std::vector<ReplayFieldOp>& ops, const std::uint8_t* bytes, std::size_t avail, void* target)
{
    std::uint8_t* base = static_cast<std::uint8_t*>(target);
    int nonFinite = -1;
    std::size_t at = 0;
    for (const ReplayFieldOp& op : ops) {
        const int kept = op.repeat < op.capacity ? op.repeat : op.capacity;
        // Elements beyond the target's capacity, and padding, are passed over.
        for (int i = 0; i < kept; ++i, at += op.size) {
            const std::uint8_t* in = bytes + at;
            std::uint8_t partial[8] = {};
            // Bytes past avail count as 0: with 10 available, a 4-byte element at 8 gets two real
            // bytes and two zeros. In a quantised field zeros decode to low, so a missing throttle
            // is 0 but a missing steering is -1.
            if (at + op.size > avail) {
                if (at < avail)
                    std::memcpy(partial, bytes + at, avail - at);
                in = partial;
            }
            // The decode stands first in the condition so that it still runs for the elements
            // after a bad one.
            if (!DecodeElement(op, in, base + op.offset + std::size_t(i) * op.stride) && nonFinite < 0)
                nonFinite = op.fieldId;
        }
        // With a repeat of 64 and a capacity of 40, 24 elements of 2 bytes move the position on by
        // 48. For padding kept is 0, so the whole op is passed over here.
        at += std::size_t(op.repeat - kept) * op.size;
    }
    return nonFinite;
}

// bytes must have room for the layout's byteSize. Places for elements beyond the capacity are left
// as they were, and a null source leaves the whole chunk so.
void EncodeChunk(const std::vector<ReplayFieldOp>& ops, const void* source, std::uint8_t* bytes)
{
    const std::uint8_t* base = static_cast<const std::uint8_t*>(source);
    std::size_t at = 0;
    for (const ReplayFieldOp& op : ops) {
        const int kept = base ? (op.repeat < op.capacity ? op.repeat : op.capacity) : 0;
        for (int i = 0; i < kept; ++i, at += op.size)
            EncodeElement(op, base + op.offset + std::size_t(i) * op.stride, bytes + at);
        at += std::size_t(op.repeat - kept) * op.size;
    }
}
