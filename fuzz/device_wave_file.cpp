// The WAVE reader of the resource build on arbitrary bytes: whatever it accepts must lie inside
// the input and describe a layout the sound file can hold.
#include "device/SoundFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SoundFile sound;
    if (ReadWaveFile(data, size, sound)) {
        if (sound.data < data || sound.length > size || std::size_t(sound.data - data) > size - sound.length ||
            (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) || (sound.channels != 1 && sound.channels != 2) ||
            sound.rate == 0 || sound.length % (sound.bitsPerSample / 8 * sound.channels) != 0)
            __builtin_trap();
        volatile std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < sound.length; ++i)
            sum = static_cast<std::uint8_t>(sum + sound.data[i]);
    }
    return 0;
}
