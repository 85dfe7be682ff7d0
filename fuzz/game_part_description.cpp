// Part description texts over arbitrary text: whatever a string table's description holds, the
// filler and the final formatting end without a crash or a sanitizer report, never write past
// the output, always leave it terminated, and either format the text or refuse it whole.
//
// Input: byte 0 picks the part type (0..45), byte 1 the part id (0..3), the rest is the text as
// UTF-16 (little-endian pairs, an odd last byte dropped).

#include "car/CarPhysicsParams.h"
#include "game/CarStatCache.h"
#include "game/PartDescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The output with a guard on each side, and a cache entry for the wheel size.
constexpr std::size_t kOutChars = 48;
constexpr char16_t kGuard = u'\xFFFE';

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static bool ready = false;
    if (!ready) {
        CarStat stat;
        stat.baseInch = 16;
        SetCarStat(101, stat);
        ready = true;
    }
    const int partType = data[0] % (kNoPartType + 1);
    const int partId = data[1] % 4;
    std::vector<char16_t> text;
    for (std::size_t i = 2; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    text.push_back(0);

    static const CarPhysicsParams first;
    static CarPhysicsParams second;
    second.aeroCd = 0.5f;
    const DescriptionCar a{&first, 101};
    const DescriptionCar b{&second, 102};

    std::vector<char16_t> out(kOutChars + 2, kGuard);
    const bool ok = FormatPartDescription(out.data() + 1, kOutChars, text.data(), a, b, partType, partId);
    if (out.front() != kGuard || out.back() != kGuard)
        std::abort();
    bool terminated = false;
    for (std::size_t i = 1; i <= kOutChars && !terminated; ++i)
        terminated = out[i] == 0;
    if (!terminated || (!ok && out[1] != 0))
        std::abort();

    // The filler alone, on a copy the size of a table's text.
    std::vector<char16_t> format(text);
    DescriptionValues values;
    const int made = FillPartDescription(format.data(), a, b, partType, partId, values);
    if (made < 0 || made > kDescriptionValueCount)
        std::abort();
    for (const auto& value : values) {
        bool ends = false;
        for (int i = 0; i < kDescriptionValueChars && !ends; ++i)
            ends = value[i] == 0;
        if (!ends)
            std::abort();
    }
    return 0;
}
