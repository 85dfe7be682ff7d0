/*
 * Packs one step's controls into a buffer and unpacks them in the same order. The record has no
 * tags or length of its own, so a field added, moved or resized in one function needs the same
 * change in the other.
 */
#include "car/CarInput.h"

#include "core/PacketBuffer.h"
#include "core/PacketFields.h"

void WriteCarInput(const CarControls& controls, PacketBuffer& buffer)
{
    buffer.WriteUint32(controls.time);
    WriteQ65500(buffer, -1.0f, 1.0f, controls.steer);
    WriteQ65500(buffer, 0.0f, 1.0f, controls.accel);
    WriteQ65500(buffer, 0.0f, 1.0f, controls.brake);
    WriteQ65500(buffer, 0.0f, 1.0f, controls.clutch);
    // A switch's place in this array is its bit number and has to match the reader's list: shiftUp
    // and horn together give 1 + 8 = 9.
    const std::uint8_t switches[] = {controls.shiftUp, controls.shiftDown, controls.reset, controls.horn,
                                     controls.reverse};
    std::uint8_t bits = 0;
    for (int i = 0; i < 5; ++i)
        bits = static_cast<std::uint8_t>(bits | (switches[i] ? 1u << i : 0u));
    buffer.WriteUint8(bits);
    // The cast keeps the low byte, so 300 is read back as 44.
    buffer.WriteUint8(static_cast<std::uint8_t>(controls.resetTrackpoint));
}

void ReadCarInput(CarControls& controls, PacketBuffer& buffer)
{
    controls.time = buffer.ReadUint32();
    controls.steer = ReadQ65500(buffer, -1.0f, 1.0f);
    controls.accel = ReadQ65500(buffer, 0.0f, 1.0f);
    controls.brake = ReadQ65500(buffer, 0.0f, 1.0f);
    controls.clutch = ReadQ65500(buffer, 0.0f, 1.0f);
    const std::uint8_t bits = buffer.ReadUint8();
    std::uint8_t* switches[] = {&controls.shiftUp, &controls.shiftDown, &controls.reset, &controls.horn,
                                &controls.reverse};
    for (int i = 0; i < 5; ++i)
        *switches[i] = static_cast<std::uint8_t>((bits >> i) & 1u);
    controls.resetTrackpoint = buffer.ReadUint8();
}
