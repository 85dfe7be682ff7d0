/*
 * Turns a CarControls record into its byte form and back. Both functions walk the fields in the
 * same order with the same quantising ranges, and share the switch bits below, so a change to one
 * side has to be made to the other.
 */
#include "car/CarInputCodec.h"

#include "car/CarControls.h"
#include "core/PacketBuffer.h"
#include "core/PacketFields.h"

namespace {

// These values are part of the record's layout; renumbering one breaks reading by a peer that uses
// the old numbers.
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
    WriteQ65500(buffer, -1.0f, 1.0f, c.steer);
    WriteQ65500(buffer, 0.0f, 1.0f, c.accel);
    WriteQ65500(buffer, 0.0f, 1.0f, c.brake);
    WriteQ65500(buffer, 0.0f, 1.0f, c.clutch);
    // Any nonzero switch sets its bit, so a 5 in shiftDown travels as bit value 2 and is read back
    // as 1.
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
    c.steer = ReadQ65500(buffer, -1.0f, 1.0f);
    c.accel = ReadQ65500(buffer, 0.0f, 1.0f);
    c.brake = ReadQ65500(buffer, 0.0f, 1.0f);
    c.clutch = ReadQ65500(buffer, 0.0f, 1.0f);
    const std::uint8_t switches = buffer.ReadUint8();
    c.shiftUp = (switches & kBitShiftUp) ? 1 : 0;
    c.shiftDown = (switches & kBitShiftDown) ? 1 : 0;
    c.reset = (switches & kBitReset) ? 1 : 0;
    c.horn = (switches & kBitHorn) ? 1 : 0;
    c.reverse = (switches & kBitReverse) ? 1 : 0;
    c.resetTrackpoint = buffer.ReadUint8();
}
