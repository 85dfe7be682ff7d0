#pragma once
// RenderTarget: an off-screen colour buffer that the renderer draws into and then samples as a
// texture (the screen filters' half-size buffers, the icon glow, the reflection cube map, car
// previews and icons).
//
// Targets are framebuffer objects. Targets of the same size share one framebuffer object and one
// depth buffer; at most kMaxFrameBuffers sizes exist at once. The colour buffer is a `Texture`
// (render/), made when the target is made: Create and CreateCube are templates on the texture
// class, instantiated where they are called, so this layer needs only the texture's interface
// (GetGlName, RecordRenderTarget, Release) and never includes the texture code.
//
// A pass:
//     RenderTarget::Bind(target);                 // draw into the target from now on
//     gl.Viewport(0, 0, RenderTarget::GetWidth(target), RenderTarget::GetHeight(target));
//     ... draw ...
//     RenderTarget::Bind(nullptr);                // back to the window
//     ... sample RenderTarget::GetTexture(target) ...
//
// Windows' pbuffers, the design's second mechanism for cards without framebuffer objects, do
// not exist here: SetUseFramebufferObjects(false) makes every later creation fail with a log
// line, and callers run without the effect. Main thread only, with the GL context current.

#include <cstdint>

class Texture;

class RenderTarget {
public:
    // Distinct sizes of targets that may exist at once.
    static constexpr int kMaxFrameBuffers = 30;

    // Framebuffer objects (true) for all later targets; called once by engine start-up.
    static void SetUseFramebufferObjects(bool use);

    // A 2-D target (or a cube-map target of six faces); null, after logging why, when it cannot
    // be made. TextureType is the texture class (Texture unless a test stands in for it).
    template <class TextureType = Texture>
    static RenderTarget* Create(int width, int height);
    template <class TextureType = Texture>
    static RenderTarget* CreateCube(int width, int height);

    // Draws into target from now on (null: the window). False, after logging the framebuffer's
    // status, when the framebuffer is not complete. Binding the bound target costs nothing.
    static bool Bind(RenderTarget* target);
    // Draws into one face (0 to 5) of a cube-map target.
    static bool BindCubeFace(RenderTarget* target, int face);

    static Texture* GetTexture(RenderTarget* target);
    // The colour texture's GL name (0 for null), for code of this layer that binds it.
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
    using ReleaseTexture = void (*)(Texture* texture);

    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    template <class TextureType>
    static void ReleaseAs(Texture* texture)
    {
        static_cast<TextureType*>(texture)->Release();
    }

    static RenderTarget* Make(int width, int height, bool cube, Texture* texture, unsigned textureName,
                              ReleaseTexture release);
    static bool Attach(RenderTarget* target, bool cube, int face);

    SharedFramebuffer* framebuffer = nullptr;  // shared by every target of this size
    Texture* texture = nullptr;                // colour buffer, one reference held
    unsigned textureName = 0;                  // its GL name
    ReleaseTexture release = nullptr;          // drops the reference held
};

template <class TextureType>
RenderTarget* RenderTarget::Create(int width, int height)
{
    TextureType* colour = new TextureType;
    colour->RecordRenderTarget(width, height, false);
    return Make(width, height, false, colour, colour->GetGlName(), &ReleaseAs<TextureType>);
}

template <class TextureType>
RenderTarget* RenderTarget::CreateCube(int width, int height)
{
    TextureType* colour = new TextureType;
    colour->RecordRenderTarget(width, height, true);
    return Make(width, height, true, colour, colour->GetGlName(), &ReleaseAs<TextureType>);
}
