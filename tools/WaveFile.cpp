#include "tools/WaveFile.h"

#include "core/Log.h"
#include "core/SafeFile.h"

#include <cstring>

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> MakeWaveFile(std::uint32_t rate, int bitsPerSample, int channels, const void* data,
                                       std::uint32_t length)
{
    const unsigned frameBytes = unsigned(channels) * unsigned(bitsPerSample) / 8;
    const std::uint32_t padded = length + (length & 1);
    std::vector<std::uint8_t> out;
    out.reserve(44 + padded);
    PutTag(out, "RIFF");
    Put32(out, 4 + (8 + 16) + (8 + padded));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // linear PCM
    Put16(out, unsigned(channels));
    Put32(out, rate);
    Put32(out, rate * frameBytes);
    Put16(out, frameBytes);
    Put16(out, unsigned(bitsPerSample));
    PutTag(out, "data");
    Put32(out, length);
    const std::size_t header = out.size();
    out.resize(header + padded, 0);  // an odd-sized chunk ends in a pad byte
    if (length)
        std::memcpy(out.data() + header, data, length);
    return out;
}

bool WriteWaveFile(const char* path, std::uint32_t rate, int bitsPerSample, int channels, const void* data,
                   std::uint32_t length)
{
    const std::vector<std::uint8_t> file = MakeWaveFile(rate, bitsPerSample, channels, data, length);
    if (!WriteFileReplacing(path, file.data(), file.size())) {
        LogError("Cannot write WAVE file %s", path);
        return false;
    }
    return true;
}
