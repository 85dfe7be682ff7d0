#pragma once
// VideoDecoder: the XviD (MPEG-4 part 2) front end of the movie player and the AVI converter.
//
// Compressed bytes are appended to a 4 MiB input buffer and decoded in place into one picture
// of packed 24-bit BGR (rows top-down, width x 3 bytes each). Frames depend on their
// predecessors, so they are decoded in order; Flush drains what the decoder holds back and
// empties the input before a restart from the first frame.
//
//     VideoDecoder decoder;
//     decoder.Init({3, 64, 64}, kColorSpaceBgr);
//     decoder.Append(frameData, frameSize);
//     int consumed;
//     if (decoder.DecodePicture(consumed)) Show(decoder.Picture());
//
// A stream header that announces a picture larger than the one the decoder was set up for is
// refused (the picture buffer is sized once, from the movie's header).

#include <cstddef>
#include <cstdint>
#include <memory>

// XviD's colour space code for packed 24-bit BGR.
constexpr int kColorSpaceBgr = 1 << 9;

struct VideoOutputParams {
    int bytesPerPixel;    // 3
    std::uint16_t width;  // pixels
    std::uint16_t height; // pixels
};

// What the decoder reported for its last call.
struct VideoDecodeStats {
    int type = 0;         // -1 stream header, 0 nothing, 1 and above a picture
    int width = 0;        // stream header only: the announced size
    int height = 0;
};

class VideoDecoder {
public:
    static constexpr std::uint32_t kInputCapacity = 4 * 1024 * 1024;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Sets the picture size and colour space and creates the decoder (or keeps the one it has);
    // false when either fails.
    bool Init(const VideoOutputParams& params, int colorSpace);
    // Copies bytes after those already in the input; false (nothing copied) when they do not fit.
    bool Append(const void* data, std::uint32_t size);
    // Empties the input without touching the decoder's state.
    void ResetInput();
    // One decode call at the read position (flush: drain a held picture). Bytes consumed, or negative.
    int DecodeStep(bool flush);
    // Drains held pictures, then empties the input.
    void Flush();
    // Decodes until the first picture, the end of the input, or a step that consumed nothing.
    // False after an overrun ("Fatal Error: xvid buffer overrun!") or a refused stream header.
    bool DecodePicture(int& consumed);
    // One decode call on explicit buffers (the output must hold the configured picture).
    int DecodeBuffer(const void* input, int length, void* output, VideoDecodeStats* stats);
    // Empties the input and drains the decoder, keeping it for the next stream.
    void Release();
    // Destroys the decoder and frees the picture; Init may be called again afterwards.
    void Destroy();

    const unsigned char* Picture() const { return picture.get(); }
    std::size_t PictureBytes() const;
    const VideoOutputParams& Params() const { return params; }
    const VideoDecodeStats& Stats() const { return stats; }
    bool IsOpen() const { return handle != nullptr; }

private:
    int Decode(const void* input, int length, void* output, VideoDecodeStats& stats);

    std::unique_ptr<unsigned char[]> input;   // kInputCapacity + padding bytes
    std::uint32_t readPosition = 0;           // offset in input of the next decode call
    std::uint32_t inputCount = 0;             // bytes placed in input
    std::unique_ptr<unsigned char[]> picture;   // width x height x bytesPerPixel, made by Init
    std::size_t pictureCapacity = 0;          // bytes of picture
    void* handle = nullptr;                   // the XviD decoder; null before Init
    VideoOutputParams params{3, 0, 0};
    int colorSpace = kColorSpaceBgr;
    VideoDecodeStats stats;
    int streamWidth = 0;                      // the size the decoder last read in a stream header
    int streamHeight = 0;
};
