#pragma once
// XvidEncoder: encodes pictures of packed 24-bit BGR (rows top-down) into an XviD stream, one
// compressed frame per picture, without B-frames, at a fixed quantiser. Used by the logo-movie
// tool and by tests that need a real stream; it can hand back the encoder's own reconstruction
// of each frame (what a decoder must show), converted to the same BGR layout.
//
//     XvidEncoder encoder;
//     if (!encoder.Create(320, 240, 25, 3)) ...
//     std::vector<unsigned char> frame;
//     encoder.Encode(bgr, frame, &reconstruction);

#include <vector>

class XvidEncoder {
public:
    XvidEncoder() = default;
    ~XvidEncoder();
    XvidEncoder(const XvidEncoder&) = delete;
    XvidEncoder& operator=(const XvidEncoder&) = delete;

    // quantiser 1 (best) to 31; a key frame at least every keyInterval frames.
    bool Create(int width, int height, int framesPerSecond, int quantiser, int keyInterval = 250);
    // Appends nothing and returns false on failure; frame receives the compressed bytes.
    bool Encode(const unsigned char* bgr, std::vector<unsigned char>& frame,
                std::vector<unsigned char>* reconstruction = nullptr);

    int Width() const { return width; }
    int Height() const { return height; }

private:
    static int Plugin(void* handle, int operation, void* param1, void* param2);

    void* handle = nullptr;
    int width = 0;
    int height = 0;
    int quantiser = 3;
    std::vector<unsigned char> bitstream;
    std::vector<unsigned char>* reconstruction = nullptr;   // filled by the plugin during Encode
};
