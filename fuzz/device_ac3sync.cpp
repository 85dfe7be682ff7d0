// The AC3 pull decoder on any bytes: frame sync, frame and block parsing, mixing and delays
// must neither crash nor read outside their buffers, stop when the input ends, and keep every
// sample within the mixer's limits.
#include "device/Ac3Decoder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Source : public PullDecoder {
public:
    explicit Source(const ChannelLayout& layout) : PullDecoder(layout) {}
    // A new stream: the decoder starts over as a movie's rewind starts it over.
    void Begin(const std::uint8_t* bytes, std::size_t count)
    {
        data = bytes;
        size = count;
        position = 0;
        Reset();
    }
    int PullInput(unsigned char* buffer, int bytes) override
    {
        const std::size_t n = std::min(static_cast<std::size_t>(bytes), size - position);
        std::memcpy(buffer, data + position, n);
        position += n;
        return static_cast<int>(n);
    }
    bool Exhausted() const { return position >= size; }

private:
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

// One decoder per output layout, made once: making one (its rings and liba52's tables) costs
// far more than a short input.
Source& SourceFor(int mode)
{
    static Source* sources[16] = {};
    if (!sources[mode]) {
        ChannelLayout layout;
        layout.Set(mode, 0);
        sources[mode] = new Source(layout);
        sources[mode]->GetDelayBuffer().SetEnabled(true);
        const int delays[kAc3MaxChannels] = {2000, 0, 2000, 0, 0, 0};
        sources[mode]->GetDelayBuffer().SetDelays(delays);
    }
    return *sources[mode];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the output layout among those the movie player uses.
    static constexpr int kModes[5] = {1, 2, 6, 7, 15};
    Source& source = SourceFor(kModes[data[0] % 5]);
    source.Begin(data + 1, size - 1);
    const int channels = source.OutputLayout().Channels();
    for (int guard = 0; guard < 100000; ++guard) {
        if (source.DecodeBlock()) {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < kAc3BlockSamples; ++i)
                    if (!(std::fabs(source.Block()[c][i]) <= 1.0))
                        std::abort();
        } else if (source.Exhausted()) {
            return 0;
        }
    }
    std::abort();  // the input is finite: the decoder must come to its end
}
