#pragma once
// The replay field table at work: moving a chunk's fields between the file's bytes and the
// records (ReplayInfo, ReplayUser, the frame's slot mask, CarStateRecord, WheelStateRecord).
// Used by ReplayFile only.

#include "car/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Fills target (already zeroed) from the chunk's bytes; bytes past avail read as 0. Returns the
// id of the first raw float that was not finite and was read as 0, or -1.
int DecodeChunk(const std::vector<ReplayFieldOp>& ops, const std::uint8_t* bytes, std::size_t avail, void* target);
// Writes source's fields into bytes (the chunk's size, zeroed by the caller); a null source
// leaves every field 0.
void EncodeChunk(const std::vector<ReplayFieldOp>& ops, const void* source, std::uint8_t* bytes);

// The 15- and 8-bit quantisers of the format. Encoding clamps to [low, high] (a NaN counts as
// low) and truncates; decoding maps the step back. A value that decoding gave encodes to the
// same step again.
std::uint16_t EncodeU15(float value, float low, float high);
float DecodeU15(std::uint16_t code, float low, float high);
std::uint8_t EncodeU8(float value, float low, float high);
float DecodeU8(std::uint8_t code, float low, float high);
