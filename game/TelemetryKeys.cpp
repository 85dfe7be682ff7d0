/*
 * Describes the fields of a car state record as a table of named keys and reads values through it.
 * The table is built once, in display order, from the record's own field offsets.
 * ReadTelemetryValue uses a key's offset, type and mask to turn raw bytes into a double, which
 * FormatTelemetryValue makes into text. A change to the record's layout reaches the reader through
 * offsetof, except for the steps of 4 between components, which are written out here.
 */
#include "game/TelemetryKeys.h"

#include "car/CarStateRecord.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Widens byte by byte, which is right for ASCII only; the key names and formatted numbers passed
// here are ASCII.
std::u16string Wide(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

void AddTelemetryKey(std::vector<TelemetryKey>& keys, const char* name, std::size_t offset, std::int32_t type,
                     std::uint32_t mask = 0)
{
    keys.push_back({Wide(name), std::int32_t(offset), type, mask});
}

std::vector<TelemetryKey> BuildTelemetryKeys()
{
    using R = CarStateRecord;
    std::vector<TelemetryKey> keys;
    // The sections add up to the constant: 10 for position, orientation and velocity, 7 speeds and
    // controls, 5 integers, 24 flags, 4 torque and debug values, 19 presim values and 4 wheels of
    // 8 make 101. Adding a key means changing the constant too.
    keys.reserve(kTelemetryKeyCount);
    const std::size_t pos = offsetof(R, position);
    AddTelemetryKey(keys, "pos.x", pos, kTelemetryFloat);
    AddTelemetryKey(keys, "pos.y", pos + 4, kTelemetryFloat);
    AddTelemetryKey(keys, "pos.z", pos + 8, kTelemetryFloat);
    // The orientation is read with w first, at the field's start, and x, y and z after it.
    const std::size_t ori = offsetof(R, orientation);
    AddTelemetryKey(keys, "ori.w", ori, kTelemetryFloat);
    AddTelemetryKey(keys, "ori.x", ori + 4, kTelemetryFloat);
    AddTelemetryKey(keys, "ori.y", ori + 8, kTelemetryFloat);
    AddTelemetryKey(keys, "ori.z", ori + 12, kTelemetryFloat);
    const std::size_t vel = offsetof(R, velocity);
    AddTelemetryKey(keys, "linVel.x", vel, kTelemetryFloat);
    AddTelemetryKey(keys, "linVel.y", vel + 4, kTelemetryFloat);
    AddTelemetryKey(keys, "linVel.z", vel + 8, kTelemetryFloat);
    AddTelemetryKey(keys, "velMag (mph)", offsetof(R, velMag), kTelemetryFloat);
    AddTelemetryKey(keys, "velForward (mph)", offsetof(R, velForward), kTelemetryFloat);
    AddTelemetryKey(keys, "steer", offsetof(R, steering), kTelemetryFloat);
    AddTelemetryKey(keys, "accel", offsetof(R, throttle), kTelemetryFloat);
    AddTelemetryKey(keys, "brake", offsetof(R, brake), kTelemetryFloat);
    AddTelemetryKey(keys, "engineVel", offsetof(R, engineSpeed), kTelemetryFloat);
    AddTelemetryKey(keys, "rpm", offsetof(R, rpm), kTelemetryFloat);
    AddTelemetryKey(keys, "gear", offsetof(R, gear), kTelemetryInteger);
    AddTelemetryKey(keys, "rank", offsetof(R, rank), kTelemetryInteger);
    // Label and field names differ here: "lap" reads eventCode and "lapTime" reads raceValue. The
    // label is only what the list shows; the offset decides what is read.
    AddTelemetryKey(keys, "lap", offsetof(R, eventCode), kTelemetryInteger);
    AddTelemetryKey(keys, "lapTime", offsetof(R, raceValue), kTelemetryInteger);
    AddTelemetryKey(keys, "gear", offsetof(R, gear), kTelemetryInteger);
    // Listed in display order, not bit order, so each name carries its own bit. All share the
    // offset of the one flag word and differ by mask: "horn" at bit 12 gets 1u << 12, which is
    // 4096. Bits 1 and 18 have no key.
    const struct {
        const char* name;
        int bit;
    } flags[] = {{"light", 0},           {"horn", 12},           {"ebrake", 24},          {"backfire", 25},
                 {"slipsqueal", 2},      {"spinsqeual", 3},      {"tcs_throttle", 4},     {"tcs_brake", 5},
                 {"stabilitycontrol", 6}, {"reset", 7},          {"strong_cartocar", 9},  {"weak_cartocar", 10},
                 {"car_to_terrain", 11}, {"start_touch", 16},    {"touch", 8},            {"end_touch", 17},
                 {"lin_discrepancy", 13}, {"ang_discrepancy", 14}, {"clamped", 19},       {"clamp_lin_mag", 20},
                 {"clamp_lin_z", 21},    {"clamp_ang_mag", 22},  {"clamp_ang_xyz", 23},   {"exited", 15}};
    for (const auto& flag : flags)
        AddTelemetryKey(keys, flag.name, offsetof(R, flags), kTelemetryFlag, 1u << flag.bit);
    AddTelemetryKey(keys, "aligningTorque", offsetof(R, aligningTorque), kTelemetryFloat);
    AddTelemetryKey(keys, "frictionTorque", offsetof(R, feedbackExtra), kTelemetryFloat);
    AddTelemetryKey(keys, "debug1", offsetof(R, speed), kTelemetryFloat);
    AddTelemetryKey(keys, "debug2", offsetof(R, forceInputValue), kTelemetryFloat);
    // The order must follow the floats of previousBody, since name i is paired with the float at
    // byte i * 4. The loop runs to kPreviousBodyFloatCount, so the array needs at least that many
    // names.
    const char* const presim[] = {"presim.pos.x",     "presim.pos.y",     "presim.pos.z",     "presim.ori.w",
                                  "presim.ori.x",     "presim.ori.y",     "presim.ori.z",     "presim.linVel.x",
                                  "presim.linVel.y",  "presim.linVel.z",  "presim.angVel.x",  "presim.angVel.y",
                                  "presim.angVel.z",  "presim.force.x",   "presim.force.y",   "presim.force.z",
                                  "presim.torque.x",  "presim.torque.y",  "presim.torque.z"};
    for (int i = 0; i < kPreviousBodyFloatCount; ++i)
        AddTelemetryKey(keys, presim[i], offsetof(R, previousBody) + std::size_t(i) * 4, kTelemetryFloat);
    // Position in this array is the wheel's index in the record: 0 is "fl" and 3 is "br".
    const char* const wheels[] = {"fl", "fr", "bl", "br"};
    for (int w = 0; w < kCarStateWheelCount; ++w) {
        // Byte offset of wheel w; the offsets in the table below count from there.
        const std::size_t b = offsetof(R, wheels) + std::size_t(w) * sizeof(WheelStateRecord);
        const struct {
            const char* name;
            std::size_t offset;
            std::int32_t type;
        } fields[] = {{"surface", offsetof(WheelStateRecord, surface), kTelemetryInteger},
                      {"disp", offsetof(WheelStateRecord, compression), kTelemetryFloat},
                      {"pitch", offsetof(WheelStateRecord, wheelAngle), kTelemetryFloat},
                      {"angVel", offsetof(WheelStateRecord, wheelSpeed), kTelemetryFloat},
                      {"slipRatio", offsetof(WheelStateRecord, slipRatio), kTelemetryFloat},
                      {"slipAngle", offsetof(WheelStateRecord, travelAngle), kTelemetryFloat},
                      {"load", offsetof(WheelStateRecord, contactLoad), kTelemetryFloat},
                      {"springLoad", offsetof(WheelStateRecord, currentLoad), kTelemetryFloat}};
        for (const auto& field : fields) {
            // The longest name, such as "fl.springLoad", takes 13 characters and the terminator;
            // snprintf would cut a name longer than 31.
            char name[32];
            std::snprintf(name, sizeof name, "%s.%s", wheels[w], field.name);
            AddTelemetryKey(keys, name, b + field.offset, field.type);
        }
    }
    return keys;
}

}  // namespace

const std::vector<TelemetryKey>& TelemetryKeys()
{
    // Built on the first call and constant from then on, so callers may keep the reference or
    // pointers to its keys.
    static const std::vector<TelemetryKey> keys = BuildTelemetryKeys();
    return keys;
}

double ReadTelemetryValue(const void* record, const TelemetryKey& key)
{
    // The negative test is needed on its own: -1 as size_t plus 4 wraps round to 3 and would pass
    // the size test. In a record of 472 bytes the last offset accepted is 468. Only the key is
    // checked, so the caller must pass a whole record.
    if (!record || key.offset < 0 || std::size_t(key.offset) + 4 > sizeof(CarStateRecord))
        return 0.0;
    const unsigned char* bytes = static_cast<const unsigned char*>(record) + key.offset;
    if (key.type == kTelemetryFloat) {
        float value;
        // Copied rather than cast, so neither the alignment of the bytes nor the aliasing rules
        // matter.
        std::memcpy(&value, bytes, sizeof value);
        return double(value);
    }
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    // A flag becomes 1 or 0 whatever its bit's weight, so it can be drawn as a curve like the
    // others.
    if (key.type == kTelemetryFlag)
        return (word & key.mask) != 0 ? 1.0 : 0.0;
    // Goes through the signed type so that negative integers survive: 0xFFFFFFFF reads as -1, not
    // 4294967295. A type that is neither float nor flag ends here too.
    return double(std::int32_t(word));
}

std::u16string FormatTelemetryValue(double value)
{
    // Ample for what ReadTelemetryValue returns: the largest float has 39 digits before the point.
    // 12.5 comes out as "12.500" behind seven spaces, 13 characters in all.
    char text[100];
    std::snprintf(text, sizeof text, "% 13.3f", value);
    return Wide(text);
}

Vector4 TelemetryColour(int n)
{
    static const Vector4 kPalette[kTelemetryPaletteSize] = {{0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},
                                                           {0.3f, 0.3f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
                                                           {1.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}};
    // The second modulo brings negative numbers into range: -1 % 6 is -1, plus 6 is 5, the last
    // colour. 7 gives 1, red.
    return kPalette[((n % kTelemetryPaletteSize) + kTelemetryPaletteSize) % kTelemetryPaletteSize];
}
