#pragma once
// The AC3 pull decoder: AC3 frames in, blocks of 256 samples per speaker out, in the speaker
// layout the movie's sound is played in.
//
// PullDecoder pulls compressed bytes from its owner (PullInput), finds and parses frames and
// decodes their six audio blocks one at a time with liba52. liba52 does the inverse transform
// with its window and overlap; around it the decoder mixes the decoded channels into the output
// layout with a 6 x 6 matrix (Mixer: downmix, phantom centre, stereo expansion, low-frequency
// routing, normalisation, automatic gain) and delays chosen speakers (DelayBuffer).
//
//     class Source : public PullDecoder { int PullInput(unsigned char* b, int n) override; ... };
//     Source source(layout);
//     while (source.DecodeBlock()) Use(source.Block());   // Block()[channel][0..255], within +-1
//
// Speaker slots: 0 left, 1 centre, 2 right, 3 left surround (or the single surround),
// 4 right surround, 5 low frequency; 6 is "none". A layout mode is the AC3 channel mode
// (0 dual mono ... 7 three front and two rear) plus 8 when a low-frequency channel is present.

#include <cstdint>
#include <memory>

constexpr int kAc3BlockSamples = 256;
constexpr int kAc3MaxChannels = 6;
constexpr int kAc3SlotNone = 6;
constexpr int kAc3HeaderBytes = 7;
constexpr int kAc3MaxFrameBytes = 3840;  // 640 kbit/s at 32 kHz

struct ChannelLayout {
    std::int32_t mode = 2;      // 0..15
    std::int32_t dolby = 0;     // 1 for a Dolby Surround encoded stream
    std::int32_t mask = 0x5;    // speaker slots present, bit per slot
    std::int32_t slot[kAc3MaxChannels] = {0, 2, kAc3SlotNone, kAc3SlotNone, kAc3SlotNone, kAc3SlotNone};

    // Mode, flag, mask and the slots in decoded order.
    void Set(int mode, int dolby);
    int Channels() const;       // the low-frequency channel included
    int FrontCount() const;
    int RearCount() const;
    bool Has(int speakerSlot) const { return (mask >> speakerSlot) & 1; }
};

// Channels of a layout mode, and its slots in the order the PCM channel mask lists them.
int LayoutChannels(int mode);
const int* LayoutOutputOrder(int mode);

// The length in bytes of the AC3 frame whose first 7 bytes are header; 0 when they are no frame
// start (no sync word 0x0B77, or an unknown rate or size code).
int GetAc3FrameLength(const unsigned char* header);

// What the header of one frame says.
struct Ac3FrameInfo {
    ChannelLayout layout;
    int frameSize = 0;          // bytes
    int sampleRate = 0;         // Hz
    int bitRate = 0;            // bit/s
    int centreMixCode = -1;     // 2-bit code; -1 when the mode has no centre to mix
    int surroundMixCode = -1;   // 2-bit code; -1 when the mode has no surround
    int bsid = 0;
    int bsmod = 0;
};
// Reads the header of a frame (at least 8 bytes); false when it is no frame start.
bool GetA52FrameInfo(const unsigned char* frame, int bytes, Ac3FrameInfo& info);

class Mixer {
public:
    Mixer();

    // Fills the matrix from the two layouts and the levels; normalise scales the loudest output
    // column to a sum of 1.
    void BuildMatrix(bool normalise);
    // Mixes a block in place: rows of the input layout's channels in, of the output layout's out.
    void Process(double (*block)[kAc3BlockSamples]);
    // Clears peaks and sets the gain back to its target.
    void Reset();

    double Entry(int inputSlot, int outputSlot) const { return matrix[inputSlot][outputSlot]; }

    ChannelLayout input;
    ChannelLayout output;
    double inputPeak[kAc3MaxChannels] = {};
    double outputPeak[kAc3MaxChannels] = {};
    double clev = 1.0;          // centre mix level
    double slev = 1.0;          // surround mix level
    double lfelev = 1.0;        // low-frequency level
    double master = 1.0;        // peak output level
    double dynamicGain = 1.0;   // dynamic-range gain of the current block
    double gainTarget = 1.0;
    double gain = 1.0;          // automatic gain, moving towards gainTarget
    bool autoGain = true;
    bool autoGainFrozen = false;
    bool expandStereo = true;
    bool voiceControl = true;
    double matrix[kAc3MaxChannels][kAc3MaxChannels] = {};  // [input slot][output slot]
};

class DelayBuffer {
public:
    static constexpr int kRingSamples = 48000;
    static constexpr int kMaxDelay = 0xBA80;

    // Switching on allocates the rings and silences what is pending.
    void SetEnabled(bool on);
    // Delays in samples by slot; the smallest is taken out of all.
    void SetDelays(const int (&delays)[kAc3MaxChannels]);
    // Delays each channel of the block (rows in the layout's order) by its pending count.
    void Process(double (*block)[kAc3BlockSamples], const ChannelLayout& layout);
    // Silences what is pending, keeping the delays.
    void ClearPending();
    int Pending(int slot) const;
    bool Enabled() const { return enabled; }

private:
    std::unique_ptr<double[]> ring[kAc3MaxChannels];
    int read[kAc3MaxChannels] = {};
    int write[kAc3MaxChannels] = {};
    int delay[kAc3MaxChannels] = {};
    bool enabled = false;
    int smallest = 0;
};

class PullDecoder {
public:
    explicit PullDecoder(const ChannelLayout& output);
    virtual ~PullDecoder();
    PullDecoder(const PullDecoder&) = delete;
    PullDecoder& operator=(const PullDecoder&) = delete;

    // Forgets the stream position's state: pending blocks, levels, gain, delayed samples.
    virtual void Reset();
    // Up to bytes of compressed data into buffer; 0 at the end.
    virtual int PullInput(unsigned char* buffer, int bytes) = 0;
    // Reads and parses the next frame; false when the input ends first.
    virtual bool ParseFrame();
    // The next block of 256 samples per output channel; false at the end or on a bad block.
    virtual bool DecodeBlock();
    // A level stage on each decoded block, before the mix: the decoder keeps it switched off, so
    // the block passes unchanged.
    virtual void ApplyLevels(const ChannelLayout& layout);

    // The last block, one row per output channel of the output layout.
    const double (*Block() const)[kAc3BlockSamples] { return samples; }
    const ChannelLayout& OutputLayout() const { return outputLayout; }
    const ChannelLayout& FrameLayout() const { return frameLayout; }
    const Ac3FrameInfo& FrameInfo() const { return info; }
    Mixer& GetMixer() { return mixer; }
    DelayBuffer& GetDelayBuffer() { return delay; }
    std::uint32_t FramesDecoded() const { return framesDecoded; }
    std::uint32_t FrameErrors() const { return frameErrors; }
    std::uint32_t SyncShifts() const { return syncShifts; }

protected:
    void SetOutputLayout(const ChannelLayout& layout) { outputLayout = layout; mixer.output = layout; }

private:
    void MixBlock();
    static float RecordRange(float range, void* self);

    std::unique_ptr<unsigned char[]> frame;   // the current frame, then zeroes liba52 may read past a bad one
    void* state = nullptr;            // liba52's decoder state
    double samples[kAc3MaxChannels][kAc3BlockSamples];
    Mixer mixer;
    ChannelLayout frameLayout;
    ChannelLayout outputLayout;
    Ac3FrameInfo info;
    DelayBuffer delay;
    int blocksRemaining = 0;
    double blockRange = 1.0;          // dynamic-range value of the block, from the stream
    bool dynamicRange = true;
    double dynamicRangePower = 1.0;
    double streamCentreLevel = 1.0;
    double streamSurroundLevel = 1.0;
    std::uint32_t framesDecoded = 0;
    std::uint32_t frameErrors = 0;
    std::uint32_t syncShifts = 0;     // bytes dropped while searching for a frame start
};
