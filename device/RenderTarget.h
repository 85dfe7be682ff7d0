#pragma once
// RenderTarget: an off-screen colour buffer that the renderer draws into and then samples as a
// texture (the screen filters' half-size buffers, the icon glow, the reflection cube map, car
// previews and icons).
//
// Targets are framebuffer objects. Targets of the same size share one framebuffer object and one
// depth buffer (of the window's depth bits); at most kMaxFrameBuffers sizes exist at once. The
// colour buffer is a plain GL texture: the target makes and deletes its own, or draws into one
// its caller made and keeps (a renderer texture that materials sample by name).
//
// A pass:
//     RenderTarget::Bind(target);                 // draw into the target from now on
//     gl.Viewport(0, 0, RenderTarget::GetWidth(target), RenderTarget::GetHeight(target));
//     ... draw ...
//     RenderTarget::Bind(nullptr);                // back to the window
//     ... sample RenderTarget::GetTextureName(target) ...
//
// Windows' pbuffers, the design's second mechanism for cards without framebuffer objects, do
// not exist here: SetUseFramebufferObjects(false) makes every later creation fail with a log
// line, and callers run without the effect. Main thread only, with the GL context current.

#include <cstdint>

class RenderTarget {
public:
    // Distinct sizes of targets that may exist at once.
    static constexpr int kMaxFrameBuffers = 30;

    // Framebuffer objects (true) for all later targets; called once by engine start-up.
    static void SetUseFramebufferObjects(bool use);
    // The depth bits of the depth buffers made from now on (the window's; GlDevice::CreateWindow
    // sets them). 16, 24 or 32; anything else is logged at use and taken as 24.
    static void SetDepthBits(int bits);

    // A 2-D target (or a cube-map target of six faces); null, after logging why, when it cannot
    // be made. colourTexture 0: the target makes its own colour texture and deletes it with
    // itself; otherwise the GL name of a texture of the caller's, which must outlive the target
    // and is given the target's size and format.
    static RenderTarget* Create(int width, int height, unsigned colourTexture = 0);
    static RenderTarget* CreateCube(int width, int height, unsigned colourTexture = 0);

    // Draws into target from now on (null: the window). False, after logging the framebuffer's
    // status, when the framebuffer is not complete. Binding the bound target costs nothing.
    static bool Bind(RenderTarget* target);
    // Draws into one face (0 to 5) of a cube-map target.
    static bool BindCubeFace(RenderTarget* target, int face);

    // Scales the window's rectangle of width x height pixels from (x, y) (GL's window
    // coordinates, from the bottom left) onto the whole of a 2-D target, filtered linearly as a
    // texture read at the target's pixel centres would be, and leaves drawing on target. False,
    // with nothing done, where the driver cannot: no framebuffer blit, a multisampled window, a
    // target without a framebuffer object, or a target (not the window) bound for drawing.
    // Callers then copy through a texture.
    static bool CopyFromWindow(RenderTarget* target, int x, int y, int width, int height);

    // The colour texture's GL name (0 for null).
    static unsigned GetTextureName(RenderTarget* target);
    static int GetWidth(RenderTarget* target);
    static int GetHeight(RenderTarget* target);
    // Releases *target and sets it to null; a null target is ignored.
    static void Destroy(RenderTarget** target);

    // The shared framebuffers: how many sizes exist, and how many targets use the one of a size
    // (0 when there is none).
    static int GetFramebufferCount();
    static int GetFramebufferUsers(int width, int height);
    // The framebuffer object of a target (0 for null).
    static unsigned GetFramebufferName(RenderTarget* target);

    // The framebuffer object and depth buffer of one size (defined with the pool).
    struct SharedFramebuffer;

private:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    static RenderTarget* Make(int width, int height, bool cube, unsigned colourTexture);
    static bool Attach(RenderTarget* target, bool cube, int face);

    SharedFramebuffer* framebuffer = nullptr;  // shared by every target of this size
    unsigned textureName = 0;                  // GL name of the colour texture
    bool ownsTexture = false;                  // made here, deleted with the target
};
