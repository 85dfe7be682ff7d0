// The cursor file readers on arbitrary bytes: ".cur"/".ico" and the animated ".ani".
#include "platform/CursorFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CursorImage image;
    if (ReadCursorFile(data, size, image)) {
        // A picture that was accepted must be whole.
        if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4 ||
            image.hotspotX >= image.width || image.hotspotY >= image.height)
            __builtin_trap();
    }
    CursorAnimation animation;
    if (ReadAnimatedCursorFile(data, size, animation)) {
        if (animation.frames.empty() || animation.sequence.size() != animation.stepDurations.size())
            __builtin_trap();
        for (int frame : animation.sequence)
            if (frame < 0 || static_cast<std::size_t>(frame) >= animation.frames.size())
                __builtin_trap();
        for (std::uint32_t duration : animation.stepDurations)
            if (duration == 0)
                __builtin_trap();
    }
    return 0;
}
