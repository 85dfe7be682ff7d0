// The sound-file reader on arbitrary bytes: whatever it accepts must lie inside the input.
#include "device/SoundFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SoundFile sound;
    if (sound.Read(data, size)) {
        if (sound.data != data + SoundFile::kHeaderSize || sound.length > size - SoundFile::kHeaderSize ||
            (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) || (sound.channels != 1 && sound.channels != 2) ||
            sound.rate == 0)
            __builtin_trap();
        // Touch every sample byte the record claims.
        volatile std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < sound.length; ++i)
            sum = static_cast<std::uint8_t>(sum + sound.data[i]);
    }
    return 0;
}
