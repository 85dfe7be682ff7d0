#pragma once
// PixelReads: single pixels of the picture on screen, asked for by code above the device and read
// at the end of the next drawn frame, before the buffers are swapped.
//
// After a swap the front buffer cannot be trusted (a remote X server hands back stale pixels;
// offscreen surfaces have no second buffer), so a pixel is read from the buffer being drawn,
// once the whole frame is in it. The answer therefore comes one frame after the question:
//
//     class Eyedropper : public PixelReadListener {
//         void OnPixelRead(int x, int y, const float rgb[3]) override { ... }
//     };
//     device.GetPixelReads().Request(120, 40, &eyedropper);   // window pixels, from the bottom left
//     ... the frame is drawn ...
//     device.EndFrame();                                      // eyedropper.OnPixelRead(120, 40, rgb)
//
// One request per listener: a newer one replaces the one still waiting (a pointer dragged across
// the screen is read once a frame, where it stands last). A listener that goes away cancels its
// request. A pixel outside the viewport is not read and its listener hears nothing. Main thread
// only.

#include <vector>

class PixelReadListener {
public:
    virtual ~PixelReadListener() = default;
    // The pixel's red, green and blue, each 0..1.
    virtual void OnPixelRead(int x, int y, const float rgb[3]) = 0;
};

class PixelReads {
public:
    void Request(int x, int y, PixelReadListener* listener);
    // Drops the listener's request, waiting or being answered.
    void Cancel(PixelReadListener* listener);
    bool IsWaiting(const PixelReadListener* listener) const;
    bool IsEmpty() const { return waiting.empty() && answering.empty(); }
    // Reads every waiting pixel of the current GL context's draw buffer inside a viewport of
    // width x height pixels, then tells the listeners in the order they asked. A listener may
    // ask again or cancel others while it is told; what it asks now waits for the next frame.
    void Serve(int width, int height);

private:
    struct Entry {
        int x = 0;
        int y = 0;
        PixelReadListener* listener = nullptr;  // not owned
        float rgb[3] = {0.0f, 0.0f, 0.0f};
    };

    std::vector<Entry> waiting;
    std::vector<Entry> answering;  // read this frame, not yet told
};
