/*
 * Turns a pulled AC-3 byte stream into blocks of samples in a chosen speaker layout. DecodeBlock
 * asks ParseFrame for a frame when none is in progress; ParseFrame finds the sync, hands the frame
 * to liba52 and builds the mix matrix, and the frame's blocks then pass one by one through Mixer
 * and DelayBuffer, in place in one sample array. Channels are matched by slot number (L to LFE)
 * through ChannelLayout, because row order differs from layout to layout. Levels, gains and delay
 * rings live on from frame to frame until Reset.
 */
#include "device/Ac3Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <inttypes.h>

extern "C" {
#include <a52dec/a52.h>
}

namespace {

constexpr double kMinus3dB = 0.7071067811865476;
constexpr double kSqrt2 = 1.4142135623730951;
// Slot numbers, which are also the bit positions in the layout masks and the matrix indexes: 0x0D
// has bits 0, 2 and 3, so L, R and SL.
constexpr int L = 0, C = 1, R = 2, SL = 3, SR = 4, LFE = 5;

// Zeroes after the frame: a damaged frame can make liba52's bit reader run on for a few kilobytes.
constexpr int kFramePadding = 64 * 1024;
// Bytes after a frame that liba52's bit reader reads ahead on a sound frame.
constexpr int kFrameLookAhead = 64;
// The dynamic-range gains a stream can carry: -30 dB to +24 dB.
constexpr float kMinDynamicRange = 1.0f / 32;
constexpr float kMaxDynamicRange = 16.0f;
// liba52 keeps 6 channels of output and 6 of overlap.
constexpr int kA52SampleCount = 256 * 12;

// One row per mode: the low three bits are the stream's acmod and bit 3 adds the LFE channel.
// Entries of decoded and output past channels are zero, which reads as L, so channels must bound
// each use.
struct ModeInfo {
    int channels;
    int front;
    int rear;
    int mask;
    int decoded[kAc3MaxChannels];
    int output[kAc3MaxChannels];
};

// Dual mono carries both its channels (left and right), as its decoded order says.
constexpr ModeInfo kModes[16] = {
    {2, 2, 0, 0x05, {L, R}, {L, R}},
    {1, 1, 0, 0x02, {C}, {C}},
    {2, 2, 0, 0x05, {L, R}, {L, R}},
    {3, 3, 0, 0x07, {L, C, R}, {L, R, C}},
    {3, 2, 1, 0x0D, {L, R, SL}, {L, R, SL}},
    {4, 3, 1, 0x0F, {L, C, R, SL}, {L, R, C, SL}},
    {4, 2, 2, 0x1D, {L, R, SL, SR}, {L, R, SL, SR}},
    {5, 3, 2, 0x1F, {L, C, R, SL, SR}, {L, R, C, SL, SR}},
    {3, 2, 0, 0x25, {L, R, LFE}, {L, R, LFE}},
    {2, 1, 0, 0x22, {C, LFE}, {C, LFE}},
    {3, 2, 0, 0x25, {L, R, LFE}, {L, R, LFE}},
    {4, 3, 0, 0x27, {L, C, R, LFE}, {L, R, C, LFE}},
    {4, 2, 1, 0x2D, {L, R, SL, LFE}, {L, R, LFE, SL}},
    {5, 3, 1, 0x2F, {L, C, R, SL, LFE}, {L, R, C, LFE, SL}},
    {5, 2, 2, 0x3D, {L, R, SL, SR, LFE}, {L, R, LFE, SL, SR}},
    {6, 3, 2, 0x3F, {L, C, R, SL, SR, LFE}, {L, R, C, LFE, SL, SR}},
};

// A mode outside 0 to 15 reads as 2, plain stereo, so the table index stays in range.
const ModeInfo& Mode(int mode)
{
    return kModes[mode >= 0 && mode < 16 ? mode : 2];
}

// Mix levels of the A/52 standard by their 2-bit codes.
constexpr double kCentreLevels[4] = {kMinus3dB, 0.5946035575013605, 0.5, 0.5946035575013605};
// Code 3 repeats the level of code 1 here and in the centre table, so a 2-bit code needs no range
// check.
constexpr double kSurroundLevels[4] = {kMinus3dB, 0.5, 0.0, 0.5};

// In kbit/s, indexed by half the frame size code: two neighbouring codes share a rate and differ
// only in the padding at 44.1 kHz.
constexpr int kBitRates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};

a52_state_t* State(void* state)
{
    return static_cast<a52_state_t*>(state);
}

}  // namespace

// --- Layouts ------------------------------------------------------------------------------

void ChannelLayout::Set(int newMode, int newDolby)
{
    const ModeInfo& info = Mode(newMode);
    mode = newMode >= 0 && newMode < 16 ? newMode : 2;
    dolby = newDolby;
    mask = info.mask;
    // Slots past the channel count are marked as none; the table's zero fill would otherwise make
    // them further L channels.
    for (int i = 0; i < kAc3MaxChannels; ++i)
        slot[i] = i < info.channels ? info.decoded[i] : kAc3SlotNone;
}

int ChannelLayout::Channels() const
{
    return Mode(mode).channels;
}

int ChannelLayout::FrontCount() const
{
    return Mode(mode).front;
}

int ChannelLayout::RearCount() const
{
    return Mode(mode).rear;
}

int LayoutChannels(int mode)
{
    return Mode(mode).channels;
}

// The pointer leads into the constant table, so it stays valid; only the first
// LayoutChannels(mode) entries carry meaning.
const int* LayoutOutputOrder(int mode)
{
    return Mode(mode).output;
}

// --- Frame headers ------------------------------------------------------------------------

int GetAc3FrameLength(const unsigned char* header)
{
    // Six bytes must be readable at header. A result of 0 means that no usable frame starts here.
    if (header[0] != 0x0B || header[1] != 0x77)
        return 0;
    if (header[5] >= 0x60)  // bsid 12 and above is another format
        return 0;
    const int sizeCode = header[4] & 63;
    // Code 38 would already index entry 19, one past the end of the rate table.
    if (sizeCode >= 38)
        return 0;
    const int bitRate = kBitRates[sizeCode >> 1];
    switch (header[4] & 0xC0) {
    case 0x00:
        // A frame holds 1536 samples, which is 32 ms at 48 kHz, or 4 bytes per kbit/s: 384 kbit/s
        // gives 1536 bytes.
        return 4 * bitRate;
    case 0x40:
        // The length is not a whole number of 16-bit words at 44.1 kHz, so the odd size code adds
        // one. For 384 kbit/s, 320 * 384 / 147 is 835 words: code 28 gives 1670 bytes and code 29
        // gives 1672.
        return 2 * (320 * bitRate / 147 + (sizeCode & 1));
    case 0x80:
        return 6 * bitRate;
    default:
        return 0;
    }
}

// Leaves info untouched when it returns false. Eight bytes suffice, as the fields read end in byte
// 7; whether the whole frame is present is not checked.
bool GetA52FrameInfo(const unsigned char* frame, int bytes, Ac3FrameInfo& info)
{
    if (bytes < 8)
        return false;
    const int length = GetAc3FrameLength(frame);
    if (length == 0)
        return false;
    static constexpr int kHalfRate[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    // The length check has already limited byte 5 to below 0x60, so the index is at most 11.
    // Stream versions 9, 10 and 11 halve the rates once, twice and three times: 48000 becomes
    // 24000, 12000 or 6000.
    const int half = kHalfRate[frame[5] >> 3];
    static constexpr int kRates[3] = {48000, 44100, 32000};
    info.frameSize = length;
    info.sampleRate = kRates[frame[4] >> 6] >> half;
    info.bitRate = (kBitRates[(frame[4] & 63) >> 1] * 1000) >> half;
    info.bsid = frame[5] >> 3;
    info.bsmod = frame[5] & 7;

    // Bits from byte 6: acmod (3), then cmixlev, surmixlev and dsurmod when present, then lfeon.
    const std::uint32_t bits = std::uint32_t{frame[6]} << 8 | frame[7];
    int used = 0;
    // Takes the next n bits from the top of the 16-bit word. Each call moves the position on, so
    // the calls below must keep the stream's order; they use at most 8 bits.
    auto take = [&](int n) {
        used += n;
        return static_cast<int>((bits >> (16 - used)) & ((1u << n) - 1));
    };
    const int acmod = take(3);
    // The centre level is present only with three front channels (acmod 3, 5, 7) and the surround
    // level only with rear ones (4 to 7); -1 marks a missing code. Byte 6 = 0xE1 reads as acmod 7,
    // codes 0 and 0, and LFE on, which is mode 15.
    info.centreMixCode = (acmod & 1) && acmod != 1 ? take(2) : -1;
    info.surroundMixCode = (acmod & 4) ? take(2) : -1;
    const int surroundMode = acmod == 2 ? take(2) : 0;
    const int lfe = take(1);
    info.layout.Set(acmod + (lfe ? 8 : 0), surroundMode == 2 ? 1 : 0);
    return true;
}

// --- Mixer --------------------------------------------------------------------------------

Mixer::Mixer()
{
    input.Set(2, 0);
    output.Set(2, 0);
}

// Drops what the last blocks left behind, and moves the gain to its target at once instead of
// letting it creep there. The layouts, levels and matrix stay.
void Mixer::Reset()
{
    std::fill(std::begin(inputPeak), std::end(inputPeak), 0.0);
    std::fill(std::begin(outputPeak), std::end(outputPeak), 0.0);
    gain = gainTarget;
    dynamicGain = 1.0;
}

// Fills matrix[input slot][output slot] from the two layouts and the levels clev, slev and lfelev.
// Later steps overwrite entries of earlier ones, so their order matters. Process only reads the
// result: a change of layout or level has no effect on the matrix until this runs again.
void Mixer::BuildMatrix(bool normalise)
{
    auto& m = matrix;
    for (auto& row : m)
        std::fill(std::begin(row), std::end(row), 0.0);
    const int fi = input.FrontCount(), ri = input.RearCount();
    const int fo = output.FrontCount(), ro = output.RearCount();
    const int dolbyOut = output.dolby;

    // Stereo that is already matrix-encoded goes straight through to an encoded output; encoding
    // it again would disturb the surround it carries.
    if (input.dolby && dolbyOut) {
        m[L][L] = 1;
        m[R][R] = 1;
    } else if (!dolbyOut) {
        const int common = input.mask & output.mask;
        if (common & (1 << L))
            m[L][L] = 1;
        if (common & (1 << R))
            m[R][R] = 1;
        if (common & (1 << C))
            m[C][C] = clev;
        if (common & (1 << SL))
            m[SL][SL] = slev;
        if (common & (1 << SR))
            m[SR][SR] = slev;

        if (fo == 1) {
            if (fi != 1)
                m[L][C] = m[R][C] = kMinus3dB;
            // Replaces the plain clev set above. The sqrt(2) keeps the centre's proportion to the
            // sides, which enter at -3 dB: with clev 0.7071 the centre enters at 1.0 against their
            // 0.7071.
            if (fi == 3)
                m[C][C] = clev * kSqrt2;
            m[SL][C] = slev * kMinus3dB;
            if (ri != 1)
                m[SR][C] = slev * kMinus3dB;
        } else {
            if (fo == 2) {
                if (fi == 1)
                    m[C][L] = m[C][R] = kMinus3dB;
                else if (fi == 3)
                    m[C][L] = m[C][R] = clev;
            }
            // Rear channels without an exact counterpart are folded: one rear channel is split
            // over two outputs at -3 dB each, two go to the front on their own sides, or share a
            // single rear at -3 dB each.
            if (ri == 1 && ro == 0) {
                m[SL][L] = m[SL][R] = slev * kMinus3dB;
            } else if (ri == 1 && ro == 2) {
                m[SL][SL] = m[SL][SR] = slev * kMinus3dB;
            } else if (ri == 2 && ro == 0) {
                m[SL][L] = slev;
                m[SR][R] = slev;
            } else if (ri == 2 && ro == 1) {
                m[SL][SL] = m[SR][SL] = slev * kMinus3dB;
            }
        }

        // Stereo treatments: a wider image from plain stereo, a steadier voice in the centre.
        const bool expand = expandStereo && ri == 0;
        // Voice control needs a front pair without a centre of its own, while expansion needs an
        // input without rear channels; both may apply at once.
        const bool voice = voiceControl && fi == 2;
        if (expand || voice) {
            if (voice && fo != 2)
                m[L][C] = m[R][C] = clev * kMinus3dB;
            bool mixFront = true;
            // The rear outputs get the difference of left and right, so sound common to both
            // cancels there. With two rears, SL receives half of slev * (L - R) and SR the same
            // with the opposite sign.
            if (expand && fi == 2) {
                if (ro == 1) {
                    m[L][SL] = slev;
                    m[R][SL] = -slev;
                } else if (ro == 2) {
                    m[L][SL] = 0.5 * slev;
                    m[R][SL] = -0.5 * slev;
                    m[L][SR] = -0.5 * slev;
                    m[R][SR] = 0.5 * slev;
                }
            } else if (fi == 1) {
                mixFront = false;
            }
            if (mixFront) {
                // The pair a and d scales the sum and the difference of left and right separately:
                // the sum by a - d/2, the difference by a + d/2. Expansion scales the difference
                // by slev, voice control the sum by clev, and both together do both. With
                // expansion alone and slev 1.5, a is 1.25 and the cross term -0.25, so the sum
                // keeps its level.
                double a = 1.0, d = 0.0;
                if (expand && voice) {
                    a = (clev + slev) / 2;
                    d = slev - clev;
                } else if (expand) {
                    a = (slev + 1) / 2;
                    d = slev - 1;
                } else {
                    a = (clev + 1) / 2;
                    d = 1 - clev;
                }
                m[L][L] = a;
                m[R][R] = a;
                m[R][L] = -d / 2;
                m[L][R] = -d / 2;
            }
        }
    } else {
        // Matrix-encoded (Dolby Surround) stereo out. The constants are the encoder's, as written.
        if (fi > 1)
            m[L][L] = m[R][R] = 1;
        if (fi != 2)
            m[C][L] = m[C][R] = clev * 0.7071;
        // The surround enters left and right with opposite signs, which is how a matrix decoder
        // tells it from the centre, present in both with equal sign.
        if (ri == 1) {
            m[SL][L] = -slev * 0.7071;
            m[SL][R] = slev * 0.7071;
        } else if (ri == 2) {
            // Here the two surrounds get unequal weights per side, so they stay distinguishable;
            // the squares of 0.866 and 0.5 add up to 1. In the other case both merge into one
            // surround.
            if (dolbyOut == 3) {
                m[SL][L] = -0.866 * slev;
                m[SR][L] = -0.5 * slev;
                m[SL][R] = 0.5 * slev;
                m[SR][R] = 0.866 * slev;
            } else {
                m[SL][L] = m[SR][L] = -slev;
                m[SL][R] = m[SR][R] = slev;
            }
        }
    }

    if (input.Has(LFE)) {
        if (output.Has(LFE))
            m[LFE][LFE] = lfelev;
        else if (fo < 2)
            m[LFE][C] = lfelev;
        else
            m[LFE][L] = m[LFE][R] = lfelev;
    }

    // Scales the whole matrix so that the largest column sum becomes 1, keeping the balance
    // between channels. For 5.1 into stereo with clev and slev 0.7071 and lfelev 1, a side sums to
    // 3.414 and the scale is 0.293. It can also raise: mono into stereo goes from 0.7071 to 1.
    // Signs count, so negative terms lower a sum.
    if (normalise) {
        double largest = 0.0;
        for (int j = 0; j < kAc3MaxChannels; ++j) {
            double sum = 0.0;
            for (int i = 0; i < kAc3MaxChannels; ++i)
                sum += m[i][j];
            largest = std::max(largest, sum);
        }
        const double scale = largest > 0.0 ? 1.0 / largest : 1.0;
        for (auto& row : m)
            for (double& v : row)
                v *= scale;
    }
}

// Works in place: rows are the decoded channels on entry and the output channels on return. The
// block must have kAc3MaxChannels rows, since all of them are copied and the unused ones are
// silenced.
void Mixer::Process(double (*block)[kAc3BlockSamples])
{
    const int inCount = input.Channels();
    const int outCount = output.Channels();

    // Translates the matrix from slots to rows once per block, so the sample loop needs no
    // lookups.
    double reduced[kAc3MaxChannels][kAc3MaxChannels] = {};  // [decoded channel][output channel]
    for (int k = 0; k < inCount; ++k)
        for (int l = 0; l < outCount; ++l)
            if (input.slot[k] < kAc3SlotNone && output.slot[l] < kAc3SlotNone)
                reduced[k][l] = matrix[input.slot[k]][output.slot[l]];

    // A damaged frame can decode to values that are no numbers: they become silence.
    for (int k = 0; k < inCount; ++k)
        for (int i = 0; i < kAc3BlockSamples; ++i)
            if (!std::isfinite(block[k][i]))
                block[k][i] = 0.0;

    std::fill(std::begin(inputPeak), std::end(inputPeak), 0.0);
    for (int k = 0; k < inCount; ++k) {
        const int s = input.slot[k];
        if (s >= kAc3SlotNone || !input.Has(s))
            continue;
        double peak = 0.0;
        for (int i = 0; i < kAc3BlockSamples; ++i)
            peak = std::max(peak, std::fabs(block[k][i]));
        inputPeak[s] = peak;
    }

    // After a reduction the gain creeps back by 0.02% per block, about 3,500 blocks from half to
    // full. The step is smaller than the 0.03% window, so it settles without swinging around the
    // target. Freezing stops only this recovery, not the reduction below. gainTarget is a divisor
    // and must not be zero.
    if (autoGain && !autoGainFrozen) {
        if (std::fabs(gain / gainTarget - 1.0) > 0.0003)
            gain = gain < gainTarget ? gain * 1.0002 : gain / 1.0002;
        else
            gain = gainTarget;
    }

    // liba52 has windowed and overlapped the block already: only the matrix and the gains remain.
    double in[kAc3MaxChannels][kAc3BlockSamples];
    // Each output row needs every input row, so the input is copied before the first row is
    // overwritten.
    std::memcpy(in, block, sizeof in);
    const double g = master * gain * dynamicGain;
    for (int l = 0; l < kAc3MaxChannels; ++l) {
        if (l >= outCount) {
            std::fill(block[l], block[l] + kAc3BlockSamples, 0.0);
            continue;
        }
        for (int i = 0; i < kAc3BlockSamples; ++i) {
            double sum = 0.0;
            for (int k = 0; k < inCount; ++k)
                sum += reduced[k][l] * in[k][i];
            block[l][i] = sum * g;
        }
    }

    auto inOutputMask = [&](int l) { return output.slot[l] < kAc3SlotNone && output.Has(output.slot[l]); };
    if (autoGain) {
        double peak = 0.0;
        for (int l = 0; l < outCount; ++l)
            if (inOutputMask(l))
                for (int i = 0; i < kAc3BlockSamples; ++i)
                    peak = std::max(peak, std::fabs(block[l][i]));
        const double ceiling = master * kMinus3dB;
        // One factor for all channels keeps their balance. With master 1 and a peak of 1.414 the
        // factor is 0.5: this block is halved at once, and the lowered gain carries over to the
        // next ones. The floor of 0.1 applies to the carried gain only.
        if (peak > ceiling) {
            const double k = ceiling / peak;
            gain = std::max(gain * k, 0.1);
            for (int l = 0; l < outCount; ++l)
                for (int i = 0; i < kAc3BlockSamples; ++i)
                    block[l][i] *= k;
        }
    }

    std::fill(std::begin(outputPeak), std::end(outputPeak), 0.0);
    for (int l = 0; l < outCount; ++l) {
        if (!inOutputMask(l))
            continue;
        double peak = 0.0;
        for (int i = 0; i < kAc3BlockSamples; ++i) {
            // The final bound, also when automatic gain is off. master must not be negative, as
            // std::clamp needs its limits in order. The peak is taken after it and so stays within
            // master.
            block[l][i] = std::clamp(block[l][i], -master, master);
            peak = std::max(peak, std::fabs(block[l][i]));
        }
        outputPeak[output.slot[l]] = peak;
    }
}

// --- Delay buffer -------------------------------------------------------------------------

int DelayBuffer::Pending(int slot) const
{
    // Adding the ring size keeps the difference from going negative once write has wrapped. Equal
    // positions mean empty, so a ring can hold at most kRingSamples - 1 samples.
    return (write[slot] - read[slot] + kRingSamples) % kRingSamples;
}

// Silences the waiting samples but leaves the positions alone, so the delays themselves survive.
// While disabled the rings may not be allocated yet, hence the early return.
void DelayBuffer::ClearPending()
{
    if (!enabled)
        return;
    for (int s = 0; s < kAc3MaxChannels; ++s)
        for (int i = read[s]; i != write[s]; i = (i + 1) % kRingSamples)
            ring[s][i] = 0.0;
}

void DelayBuffer::SetEnabled(bool on)
{
    if (on && !enabled) {
        // Only the pending span of a ring is ever read before it is written: that is cleared.
        for (auto& channelRing : ring)
            if (!channelRing)
                channelRing.reset(new double[kRingSamples]);
        // Must be set before ClearPending, which does nothing while disabled.
        enabled = true;
        ClearPending();
    }
    enabled = on;
}

void DelayBuffer::SetDelays(const int (&delays)[kAc3MaxChannels])
{
    // Only differences count: the channel with the smallest delay passes undelayed. Equal delays
    // on all channels therefore delay nothing.
    smallest = *std::min_element(std::begin(delays), std::end(delays));
    for (int s = 0; s < kAc3MaxChannels; ++s) {
        delay[s] = delays[s];
        const int relative = std::clamp(delays[s] - smallest, 0, kMaxDelay);
        if (relative == 0) {
            // Equal positions make Process skip this channel.
            read[s] = write[s] = 0;
            continue;
        }
        const int pending = Pending(s);
        const int oldWrite = write[s];
        // The distance from read to write is the delay. Growing from 100 to 300 samples queues 200
        // zeroes, clearing old ring contents; shrinking drops the newest samples. kMaxDelay must
        // stay below kRingSamples, or a full ring would look empty.
        write[s] = (read[s] + relative) % kRingSamples;
        if (enabled && pending < relative)
            for (int i = oldWrite; i != write[s]; i = (i + 1) % kRingSamples)
                ring[s][i] = 0.0;
    }
}

void DelayBuffer::Process(double (*block)[kAc3BlockSamples], const ChannelLayout& layout)
{
    if (!enabled)
        return;
    const int channels = layout.Channels();
    for (int c = 0; c < channels; ++c) {
        const int s = layout.slot[c];
        if (s >= kAc3SlotNone || !layout.Has(s))
            continue;
        const int pending = Pending(s);
        if (pending == 0)
            continue;
        // With 100 samples pending, the row's last 100 go into the ring, the rest moves back by
        // 100 and the 100 oldest fill the start. With more than a block pending, the whole row is
        // exchanged. The pending count ends up unchanged.
        const int n = std::min(pending, kAc3BlockSamples);
        double* row = block[c];
        double* channelRing = ring[s].get();
        for (int i = 0; i < n; ++i) {
            // Writing comes before reading, so the ring needs room for the longest delay plus one
            // block; otherwise unread samples would be overwritten.
            channelRing[write[s]] = row[kAc3BlockSamples - n + i];
            write[s] = (write[s] + 1) % kRingSamples;
        }
        if (n < kAc3BlockSamples)
            std::memmove(row + n, row, sizeof(double) * (kAc3BlockSamples - n));
        for (int i = 0; i < n; ++i) {
            row[i] = channelRing[read[s]];
            read[s] = (read[s] + 1) % kRingSamples;
        }
    }
}

// --- Pull decoder -------------------------------------------------------------------------

PullDecoder::PullDecoder(const ChannelLayout& output)
    : frame(new unsigned char[kAc3MaxFrameBytes + kFramePadding]()),
      state(a52_init(0)),
      outputLayout(output)
{
    mixer.output = output;
    std::memset(samples, 0, sizeof samples);
    Reset();
}

PullDecoder::~PullDecoder()
{
    if (state)
        a52_free(State(state));
}

void PullDecoder::Reset()
{
    blocksRemaining = 0;
    std::memset(samples, 0, sizeof samples);
    // liba52's overlap half still holds the tail of the last block, which would blend into the
    // first block after a seek or restart.
    if (state)
        std::fill_n(a52_samples(State(state)), kA52SampleCount, 0.0f);
    streamCentreLevel = 1.0;
    streamSurroundLevel = 1.0;
    blockRange = 1.0;
    mixer.Reset();
    delay.ClearPending();
}

float PullDecoder::RecordRange(float range, void* self)
{
    // The mixer applies the range itself (raised to its power), so liba52 is told to apply none.
    // liba52 reads the negative range exponents from outside its table: what it makes of them
    // is no gain at all, and is taken as none.
    const bool valid = range >= kMinDynamicRange && range <= kMaxDynamicRange;
    static_cast<PullDecoder*>(self)->blockRange = valid ? range : 1.0;
    return 1.0f;
}

// Runs in two phases told apart by need: first the header, then the whole frame. Returns false
// when input ends or liba52 has no state, and otherwise keeps searching past bad data until a
// frame is accepted.
bool PullDecoder::ParseFrame()
{
    if (!state)
        return false;
    unsigned char* bytes = frame.get();
    int have = 0;
    int need = kAc3HeaderBytes;
    for (;;) {
        while (have < need) {
            const int got = PullInput(bytes + have, need - have);
            if (got <= 0)
                return false;  // a frame read only in part is dropped
            have += std::min(got, need - have);
        }
        if (need == kAc3HeaderBytes) {
            int flags = 0, rate = 0, bitRate = 0;
            const int length = a52_syncinfo(bytes, &flags, &rate, &bitRate);
            // No frame starts here: the window slides on by one byte, so a sync word beginning at
            // any offset is found.
            if (length < 8 || length > kAc3MaxFrameBytes) {
                std::memmove(bytes, bytes + 1, kAc3HeaderBytes - 1);
                have = kAc3HeaderBytes - 1;
                ++syncShifts;
                continue;
            }
            need = length;
            continue;
        }

        // The flags of the first pass are gone, and a52_frame needs them. Passing the stream's own
        // flags asks for no downmix, so the channels match frameLayout.
        int flags = 0, rate = 0, bitRate = 0;
        a52_syncinfo(bytes, &flags, &rate, &bitRate);
        // The bit reader's look-ahead past a sound frame stays on zeroes; a damaged frame may run
        // further, into what earlier frames left, but never out of the buffer.
        std::memset(bytes + need, 0, kFrameLookAhead);
        sample_t level = 1.0f;
        if (a52_frame(State(state), bytes, &flags, &level, 0.0f) != 0) {
            ++frameErrors;
            have = 0;
            need = kAc3HeaderBytes;
            continue;
        }
        // a52_frame restores liba52's own range handling, so the callback has to be set again
        // after each one.
        a52_dynrng(State(state), RecordRange, this);
        // A block without a range of its own keeps that of the block before; this stops it from
        // carrying over into a new frame.
        blockRange = 1.0;

        GetA52FrameInfo(bytes, need, info);
        ++framesDecoded;
        blocksRemaining = 6;
        frameLayout = info.layout;
        // A frame without a code keeps the level of an earlier frame.
        if (info.centreMixCode >= 0)
            streamCentreLevel = kCentreLevels[info.centreMixCode];
        if (info.surroundMixCode >= 0)
            streamSurroundLevel = kSurroundLevels[info.surroundMixCode];
        mixer.input = frameLayout;
        mixer.output = outputLayout;
        // The stream's levels are meant for folding: the centre level applies only to two front
        // outputs, the surround level only without rear outputs. Otherwise the channels enter at
        // full level.
        mixer.clev = outputLayout.FrontCount() == 2 ? streamCentreLevel : 1.0;
        mixer.slev = outputLayout.RearCount() == 0 ? streamSurroundLevel : 1.0;
        mixer.lfelev = 1.0;
        mixer.BuildMatrix(true);
        return true;
    }
}

// Leaves one mixed block in samples. False can mean the end of input or a damaged block; in the
// latter case the rest of that frame is dropped and the next call starts on a new one.
bool PullDecoder::DecodeBlock()
{
    if (blocksRemaining <= 0 && !ParseFrame())
        return false;
    std::memset(samples, 0, sizeof samples);
    if (a52_block(State(state)) != 0) {
        ++frameErrors;
        blocksRemaining = 0;
        return false;
    }
    // liba52 puts the low-frequency channel first; the decoded order puts it last.
    const sample_t* out = a52_samples(State(state));
    const int channels = frameLayout.Channels();
    const bool lfe = frameLayout.mode >= 8;
    // For 5.1, liba52's channel 0 goes to row 5 and its channels 1 to 5 go to rows 0 to 4.
    const int full = channels - (lfe ? 1 : 0);
    const int first = lfe ? 1 : 0;
    for (int k = 0; k < full; ++k)
        for (int i = 0; i < kAc3BlockSamples; ++i)
            samples[k][i] = out[(first + k) * kAc3BlockSamples + i];
    if (lfe)
        for (int i = 0; i < kAc3BlockSamples; ++i)
            samples[full][i] = out[i];
    ApplyLevels(frameLayout);
    MixBlock();
    --blocksRemaining;
    return true;
}

void PullDecoder::ApplyLevels(const ChannelLayout&) {}

void PullDecoder::MixBlock()
{
    // The power scales the range in decibels: a range of 0.25 (-12 dB) with power 0.5 gives 0.5
    // (-6 dB), and power 0 gives no change.
    if (dynamicRange)
        mixer.dynamicGain = std::pow(blockRange, dynamicRangePower);
    mixer.Process(samples);
    // Comes after the mixer because the delays belong to output channels, and the rows follow
    // outputLayout only from here on.
    delay.Process(samples, outputLayout);
}
