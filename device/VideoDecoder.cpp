#include "device/VideoDecoder.h"

#include "core/Log.h"
#include "device/MovieFormat.h"

#include <xvid.h>

#include <cstring>
#include <new>

// The input buffer is not cleared: only the bytes appended (and the padding after them) are read.
namespace {

// Reads bits of a header most significant first; past the end it gives zeroes and says so.
class BitReader {
public:
    BitReader(const unsigned char* data, int bytes) : data(data), bits(static_cast<long>(bytes) * 8) {}
    unsigned Get(int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++position) {
            const int bit = position < bits ? (data[position / 8] >> (7 - position % 8)) & 1 : 0;
            value = value << 1 | static_cast<unsigned>(bit);
        }
        return value;
    }
    bool Overrun() const { return position > bits; }

private:
    const unsigned char* data;
    long bits;
    long position = 0;
};

// The picture size of an MPEG-4 video object layer header (the bytes after its start code);
// false for a header that gives none (not rectangular) or is cut short.
bool ReadLayerSize(const unsigned char* data, int bytes, int& width, int& height)
{
    BitReader bits(data, bytes);
    bits.Get(1);  // random accessible
    bits.Get(8);  // object type
    int version = 1;
    if (bits.Get(1)) {
        version = static_cast<int>(bits.Get(4));
        bits.Get(3);
    }
    if (bits.Get(4) == 15)  // extended pixel aspect ratio
        bits.Get(16);
    if (bits.Get(1)) {  // control parameters
        bits.Get(3);
        if (bits.Get(1))  // buffer parameters
            bits.Get(79);
    }
    const unsigned shape = bits.Get(2);
    if (shape == 3 && version != 1)
        bits.Get(4);
    bits.Get(1);
    const unsigned resolution = bits.Get(16);
    bits.Get(1);
    if (bits.Get(1)) {  // fixed rate: an increment of as many bits as the resolution needs
        int increment = 1;
        while (increment < 16 && (1u << increment) < resolution)
            ++increment;
        bits.Get(increment);
    }
    if (shape != 0)
        return false;
    bits.Get(1);
    width = static_cast<int>(bits.Get(13));
    bits.Get(1);
    height = static_cast<int>(bits.Get(13));
    return !bits.Overrun();
}

// The picture size announced by a stream header that comes before the first picture of data.
bool FindStreamHeaderSize(const unsigned char* data, int bytes, int& width, int& height)
{
    for (int i = 0; i + 4 <= bytes; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const unsigned code = data[i + 3];
        if (code == 0xB6)
            return false;  // a picture comes first
        if (code >= 0x20 && code <= 0x2F)
            return ReadLayerSize(data + i + 4, bytes - i - 4, width, height);
    }
    return false;
}

}  // namespace

VideoDecoder::VideoDecoder() : input(new unsigned char[kInputCapacity + kVideoInputPadding]) {}

VideoDecoder::~VideoDecoder()
{
    Destroy();
}

std::size_t VideoDecoder::PictureBytes() const
{
    return std::size_t{params.width} * params.height * static_cast<std::size_t>(params.bytesPerPixel);
}

bool VideoDecoder::Init(const VideoOutputParams& output, int space)
{
    if (output.bytesPerPixel <= 0 || output.width == 0 || output.height == 0)
        return false;
    if (!input)
        input.reset(new (std::nothrow) unsigned char[kInputCapacity + kVideoInputPadding]);
    if (!input)
        return false;
    params = output;
    colorSpace = space;

    xvid_gbl_init_t global{};
    global.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &global, nullptr);

    const std::size_t bytes = PictureBytes();
    if (!picture || pictureCapacity < bytes) {
        picture.reset(new (std::nothrow) unsigned char[bytes]());
        pictureCapacity = picture ? bytes : 0;
        if (!picture)
            return false;
    }
    readPosition = 0;
    inputCount = 0;
    stats = {};
    // Creating a decoder costs more than decoding a frame, so one is kept for the next stream,
    // which starts with its own stream header. One that last saw a larger stream would write
    // that size into the new picture until then: it is made anew.
    if (handle && streamWidth <= params.width && streamHeight <= params.height)
        return true;
    if (handle) {
        xvid_decore(handle, XVID_DEC_DESTROY, nullptr, nullptr);
        handle = nullptr;
    }
    streamWidth = 0;
    streamHeight = 0;
    // Width and height 0: the stream's own header decides.
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    int result = xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
    handle = create.handle;
    return result != XVID_ERR_FAIL && result >= 0 && handle != nullptr;
}

bool VideoDecoder::Append(const void* data, std::uint32_t size)
{
    if (!input || size > kInputCapacity - kVideoInputPadding - inputCount)
        return false;
    std::memcpy(input.get() + inputCount, data, size);
    inputCount += size;
    // The bit reader looks ahead a few words: keep what it sees defined.
    std::memset(input.get() + inputCount, 0, kVideoInputPadding);
    return true;
}

void VideoDecoder::ResetInput()
{
    readPosition = 0;
    inputCount = 0;
}

int VideoDecoder::Decode(const void* input, int length, void* output, VideoDecodeStats& stats)
{
    if (!handle)
        return XVID_ERR_FAIL;
    // After a refused stream header the decoder works at the announced size: nothing more is
    // decoded until Init makes a new one.
    if (streamWidth > params.width || streamHeight > params.height)
        return XVID_ERR_FORMAT;
    // A stream header for a larger picture is refused before the decoder sees it: the decoder
    // would first make room for that picture, whatever its size.
    int announcedWidth = 0, announcedHeight = 0;
    if (length > 0 && FindStreamHeaderSize(static_cast<const unsigned char*>(input), length, announcedWidth, announcedHeight) &&
        (announcedWidth > params.width || announcedHeight > params.height)) {
        stats.type = XVID_TYPE_VOL;
        stats.width = announcedWidth;
        stats.height = announcedHeight;
        LogError("VideoDecoder: stream header announces %dx%d, larger than the %dx%d picture", announcedWidth,
                 announcedHeight, params.width, params.height);
        return XVID_ERR_FORMAT;
    }
    xvid_dec_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.general = 0;
    frame.bitstream = const_cast<void*>(input);
    frame.length = length;
    frame.output.csp = colorSpace;
    frame.output.plane[0] = output;
    frame.output.stride[0] = params.width * params.bytesPerPixel;
    xvid_dec_stats_t xs{};
    xs.version = XVID_VERSION;
    int result = xvid_decore(handle, XVID_DEC_DECODE, &frame, &xs);
    stats.type = xs.type;
    stats.width = 0;
    stats.height = 0;
    if (xs.type == XVID_TYPE_VOL) {
        stats.width = xs.data.vol.width;
        stats.height = xs.data.vol.height;
        streamWidth = stats.width;
        streamHeight = stats.height;
        // The picture buffer holds the configured size only: a larger stream would be written past it.
        if (stats.width > params.width || stats.height > params.height) {
            LogError("VideoDecoder: stream header announces %dx%d, larger than the %dx%d picture", stats.width,
                     stats.height, params.width, params.height);
            return XVID_ERR_FORMAT;
        }
    }
    return result;
}

int VideoDecoder::DecodeStep(bool flush)
{
    if (!input)
        return XVID_ERR_FAIL;
    const int length = flush ? -1 : static_cast<int>(inputCount - readPosition);
    return Decode(input.get() + readPosition, length, picture.get(), stats);
}

void VideoDecoder::Flush()
{
    if (handle && picture) {
        // The decoder gives back at most one held picture, then reports the end.
        for (int guard = 0; guard < 4 && DecodeStep(true) >= 0; ++guard) {
        }
    }
    ResetInput();
}

bool VideoDecoder::DecodePicture(int& consumed)
{
    int result = 0;
    for (;;) {
        result = DecodeStep(false);
        if (result < 0)
            break;
        if (std::uint64_t{readPosition} + static_cast<std::uint32_t>(result) > inputCount) {
            LogError("Fatal Error: xvid buffer overrun!");
            return false;
        }
        readPosition += static_cast<std::uint32_t>(result);
        if (stats.type >= XVID_TYPE_IVOP || readPosition >= inputCount || result == 0)
            break;
    }
    if (result == XVID_ERR_FORMAT && stats.type == XVID_TYPE_VOL)
        return false;  // refused stream header, logged by Decode
    consumed = result;
    return true;
}

int VideoDecoder::DecodeBuffer(const void* input, int length, void* output, VideoDecodeStats* out)
{
    VideoDecodeStats local;
    int result = Decode(input, length, output, out ? *out : local);
    stats = out ? *out : local;
    return result;
}

void VideoDecoder::Release()
{
    Flush();
}

void VideoDecoder::Destroy()
{
    if (handle) {
        xvid_decore(handle, XVID_DEC_DESTROY, nullptr, nullptr);
        handle = nullptr;
    }
    streamWidth = 0;
    streamHeight = 0;
    picture.reset();
    pictureCapacity = 0;
    // The input buffer stays for the next movie: it is the one large allocation of a decoder.
    readPosition = 0;
    inputCount = 0;
}
