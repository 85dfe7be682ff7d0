// The AC3 pull decoder on any bytes: frame sync, frame and block parsing, mixing and delays
// must neither crash nor read outside their buffers, stop when the input ends, and keep every
// sample within the mixer's limits.
#include "engine/Ac3Decoder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Source : public PullDecoder {
public:
    Source(const ChannelLayout& layout, const std::uint8_t* data, std::size_t size)
        : PullDecoder(layout), data_(data), size_(size)
    {
    }
    int PullInput(unsigned char* buffer, int bytes) override
    {
        const std::size_t n = std::min(static_cast<std::size_t>(bytes), size_ - position_);
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return static_cast<int>(n);
    }
    bool Exhausted() const { return position_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the output layout among those the movie player uses.
    static constexpr int kModes[5] = {1, 2, 6, 7, 15};
    ChannelLayout layout;
    layout.Set(kModes[data[0] % 5], 0);
    Source source(layout, data + 1, size - 1);
    source.GetDelayBuffer().SetEnabled(true);
    const int delays[kAc3MaxChannels] = {2000, 0, 2000, 0, 0, 0};
    source.GetDelayBuffer().SetDelays(delays);
    for (int guard = 0; guard < 100000; ++guard) {
        if (source.DecodeBlock()) {
            for (int c = 0; c < layout.Channels(); ++c)
                for (int i = 0; i < kAc3BlockSamples; ++i)
                    if (!(std::fabs(source.Block()[c][i]) <= 1.0))
                        std::abort();
        } else if (source.Exhausted()) {
            return 0;
        }
    }
    std::abort();  // the input is finite: the decoder must come to its end
}
