#pragma once
// Writes linear PCM as a RIFF/WAVE file: the source form of a sound for the resource build's
// "sound" command, which the generators (cargen) write their sounds in.
//
//     std::vector<std::int16_t> samples = ...;
//     WriteWaveFile("Asset/Sound/Car/horn.wav", 22050, 16, 1, samples.data(), samples.size() * 2);
//
// The file holds a 16-byte "fmt " chunk (format 1) and the "data" chunk, with a pad byte after
// an odd-sized one. Written through the safe writer: a failure (after one log line) leaves the
// file as it was.

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of the file; data holds length bytes of interleaved frames (8-bit unsigned or
// 16-bit signed little-endian samples).
std::vector<std::uint8_t> MakeWaveFile(std::uint32_t rate, int bitsPerSample, int channels, const void* data,
                                       std::uint32_t length);
bool WriteWaveFile(const char* path, std::uint32_t rate, int bitsPerSample, int channels, const void* data,
                   std::uint32_t length);
