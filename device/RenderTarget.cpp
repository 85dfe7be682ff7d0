/*
 * Makes off-screen colour targets on framebuffer objects that are pooled by size. Make gives a
 * target its texture, takes a framebuffer of its size from the pool and binds the two together as
 * a trial; Attach later swaps the target's texture into the shared framebuffer when another one is
 * there. Two records spare GL calls: gBoundFramebuffer for what is bound, and attachedTexture with
 * attachedFace for what is attached. They hold only as long as framebuffer bindings go through
 * this code or are put back afterwards.
 */
#include "device/RenderTarget.h"

#include "core/Log.h"
#include "platform/Gl.h"

// One framebuffer object and depth buffer per distinct size, shared by every target of it.
struct RenderTarget::SharedFramebuffer {
    int width = 0;                    // pixels
    int height = 0;                   // pixels
    int users = 0;                    // targets using it
    int poolIndex = 0;                // its place in the pool
    GLuint framebuffer = 0;           // GL framebuffer object
    GLuint depthBuffer = 0;           // GL renderbuffer, depth only
    unsigned attachedTexture = 0;     // GL name of the colour attachment, 0 = none yet
    int attachedFace = -1;            // its cube face, -1 for a 2-D texture
};

namespace {

bool gUseFramebufferObjects = true;
int gDepthBits = 24;  // of the window
GLuint gBoundFramebuffer = 0;  // last bound by this file; 0 = the window
// Slots 0 to gPoolCount - 1 are filled without gaps, and each entry's poolIndex equals its slot.
RenderTarget::SharedFramebuffer* gPool[RenderTarget::kMaxFrameBuffers];
int gPoolCount = 0;

// Skips the GL call when the record already names the framebuffer. Code that binds past this
// function has to leave gBoundFramebuffer matching GL, or a later bind here is wrongly skipped.
void BindFramebuffer(GLuint framebuffer)
{
    if (framebuffer != gBoundFramebuffer) {
        gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        gBoundFramebuffer = framebuffer;
    }
}

GLenum DepthStorageFormat()
{
    switch (gDepthBits) {
    case 16:
        return GL_DEPTH_COMPONENT16;
    case 24:
        return GL_DEPTH_COMPONENT24;
    case 32:
        return GL_DEPTH_COMPONENT32;
    default:
        LogError("Unknown GL_DEPTH_COMPONENT value=%d", gDepthBits);
        return GL_DEPTH_COMPONENT24;
    }
}

const char* FramebufferStatusName(GLenum status)
{
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        return "FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        return "FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT";
    case 0x8CD8:  // GL_FRAMEBUFFER_INCOMPLETE_DUPLICATE_ATTACHMENT_EXT, gone from current headers
        return "FRAMEBUFFER_INCOMPLETE_DUPLICATE_ATTACHMENT_EXT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        return "FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        return "FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        return "FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        return "FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        return "FRAMEBUFFER_UNSUPPORTED";
    default:
        return "FRAMEBUFFER_UNKNOWN";
    }
}

bool CheckFramebufferStatus()
{
    GLenum status = gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    LogError("%s", FramebufferStatusName(status));
    return false;
}

// Finds a framebuffer by exact size or makes one with no colour attached; each successful call
// needs one ReleaseFramebuffer. The search comes before the limit test, so with all 30 sizes in
// use another 256x256 target still succeeds if that size is pooled, while a new size gets null.
RenderTarget::SharedFramebuffer* AcquireFramebuffer(int width, int height)
{
    for (int i = 0; i < gPoolCount; ++i) {
        if (gPool[i]->width == width && gPool[i]->height == height) {
            ++gPool[i]->users;
            return gPool[i];
        }
    }
    if (gPoolCount == RenderTarget::kMaxFrameBuffers) {
        LogError("Exceeded MAX_FRAME_BUFFERS");
        return nullptr;
    }
    auto* shared = new RenderTarget::SharedFramebuffer;
    shared->width = width;
    shared->height = height;
    shared->users = 1;
    shared->poolIndex = gPoolCount;
    gl.GenRenderbuffersEXT(1, &shared->depthBuffer);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, shared->depthBuffer);
    // The depth format is fixed here: a later SetDepthBits does not change pooled framebuffers,
    // nor the targets that join them.
    gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, DepthStorageFormat(), width, height);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gl.GenFramebuffersEXT(1, &shared->framebuffer);
    // A generated name becomes a framebuffer object when it is first bound. These binds bypass
    // BindFramebuffer, so the record is set by hand.
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, shared->framebuffer);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gBoundFramebuffer = 0;
    gPool[gPoolCount++] = shared;
    return shared;
}

void ReleaseFramebuffer(RenderTarget::SharedFramebuffer* shared)
{
    if (--shared->users > 0)
        return;
    // GL falls back to the window when the bound framebuffer is deleted; so does the record.
    if (gBoundFramebuffer == shared->framebuffer)
        gBoundFramebuffer = 0;
    gl.DeleteFramebuffersEXT(1, &shared->framebuffer);
    gl.DeleteRenderbuffersEXT(1, &shared->depthBuffer);
    // The last entry fills the freed slot: removing slot 0 of 3 moves slot 2 there and leaves a
    // count of 2. When shared is itself the last, it is written back to its own slot, which is why
    // the slot past the end is cleared afterwards.
    RenderTarget::SharedFramebuffer* last = gPool[--gPoolCount];
    gPool[shared->poolIndex] = last;
    last->poolIndex = shared->poolIndex;
    gPool[gPoolCount] = nullptr;
    delete shared;
}

// GL's default minifying filter reads mipmaps, and Make fills level 0 only; linear filtering needs
// no other level. Clamping stops samples at an edge from blending in the opposite side.
void SetColourSampling(GLenum target)
{
    gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

}  // namespace

void RenderTarget::SetUseFramebufferObjects(bool use)
{
    gUseFramebufferObjects = use;
    if (use) {
        // Called before any target exists: the pool is empty and the window is bound. Records of
        // targets still alive are kept, so that destroying those stays safe.
        gBoundFramebuffer = 0;
    } else {
        LogError("Render targets need framebuffer objects; pbuffers are not supported: no render targets");
    }
}

void RenderTarget::SetDepthBits(int bits)
{
    gDepthBits = bits;
}

RenderTarget* RenderTarget::Create(int width, int height, unsigned colourTexture)
{
    return Make(width, height, false, colourTexture);
}

RenderTarget* RenderTarget::CreateCube(int width, int height, unsigned colourTexture)
{
    return Make(width, height, true, colourTexture);
}

// A new target is bound once before it is returned, a cube once per face, so that an incomplete
// framebuffer shows up here and not in the middle of a pass. On success the colour texture stays
// bound to its texture target.
RenderTarget* RenderTarget::Make(int width, int height, bool cube, unsigned colourTexture)
{
    if (!gUseFramebufferObjects || !gl.GenFramebuffersEXT) {
        LogError("Cannot create a %dx%d render target without framebuffer objects", width, height);
        return nullptr;
    }
    if (width < 1 || height < 1) {
        LogError("Cannot create a %dx%d render target", width, height);
        return nullptr;
    }
    auto* target = new RenderTarget;
    target->textureName = colourTexture;
    if (!colourTexture) {
        GLuint name = 0;
        gl.GenTextures(1, &name);
        target->textureName = name;
        target->ownsTexture = true;
    }

    GLenum textureTarget = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // A caller's texture goes through the same steps, so its former level 0 image is replaced.
    gl.BindTexture(textureTarget, target->textureName);
    SetColourSampling(textureTarget);
    if (cube) {
        // Faces are drawn at level 0 and sampled linearly from it: a mip chain below would be a
        // third more storage nothing writes or reads. The chain ends at level 0, so the cube
        // stays complete under any filter a material sets.
        for (int face = 0; face < 6; ++face)
            gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, width, height, 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    }

    target->framebuffer = AcquireFramebuffer(width, height);
    bool bound = target->framebuffer != nullptr;
    if (bound && cube) {
        for (int face = 0; face < 6 && bound; ++face)
            bound = BindCubeFace(target, face);
    } else if (bound) {
        bound = Bind(target);
    }
    if (!bound) {
        // Destroy copes with a target that got no framebuffer. A shared framebuffer may live on
        // for other targets and still be bound, so the window is bound explicitly afterwards.
        Destroy(&target);
        BindFramebuffer(0);
        return nullptr;
    }
    // Creation leaves drawing on the window.
    BindFramebuffer(0);
    return target;
}

// Binds first, since the attachment calls act on the bound framebuffer. With two 256x256 targets A
// and B, binding B after A replaces the colour attachment, and binding B again returns at the
// comparison. Depth is shared too, so B starts with the depth values A's pass left.
bool RenderTarget::Attach(RenderTarget* target, bool cube, int face)
{
    BindFramebuffer(target ? target->framebuffer->framebuffer : 0);
    if (!target)
        return true;
    SharedFramebuffer* shared = target->framebuffer;
    // The value -1 keeps a 2-D texture distinct from face 0 of a cube.
    int attachedFace = cube ? face : -1;
    if (shared->attachedTexture == target->textureName && shared->attachedFace == attachedFace)
        return true;
    shared->attachedTexture = target->textureName;
    shared->attachedFace = attachedFace;
    GLenum textureTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, textureTarget, target->textureName, 0);
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                  shared->depthBuffer);
    return CheckFramebufferStatus();
}

bool RenderTarget::Bind(RenderTarget* target)
{
    if (target && !target->framebuffer)
        return false;
    return Attach(target, false, 0);
}

bool RenderTarget::CopyFromWindow(RenderTarget* target, int x, int y, int width, int height)
{
    if (!target || !target->framebuffer || !gl.BlitFramebufferEXT || width <= 0 || height <= 0 ||
        gBoundFramebuffer != 0)
        return false;
    // A multisampled window resolves only at its own size (asked while the window is bound).
    GLint sampleBuffers = 0;
    gl.GetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers != 0 || !Bind(target))
        return false;
    const SharedFramebuffer* shared = target->framebuffer;
    // Bind set both the read and draw framebuffers to the target; only reading goes back to the
    // window. gBoundFramebuffer keeps naming the target throughout, and the last bind makes that
    // true for reading again.
    gl.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
    gl.BlitFramebufferEXT(x, y, x + width, y + height, 0, 0, shared->width, shared->height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, shared->framebuffer);
    return true;
}

bool RenderTarget::BindCubeFace(RenderTarget* target, int face)
{
    if (target && !target->framebuffer)
        return false;
    // Attach adds face to the GL constant of the first face, so it must lie in 0 to 5; 7, for
    // instance, is logged and replaced by face 0.
    if (face < 0 || face > 5) {
        LogError("Unexpected cube map face %d", face);
        face = 0;
    }
    return Attach(target, true, face);
}

unsigned RenderTarget::GetTextureName(RenderTarget* target)
{
    return target ? target->textureName : 0;
}

int RenderTarget::GetWidth(RenderTarget* target)
{
    // The size is kept only in the shared framebuffer, so a target without one reports 0.
    return target && target->framebuffer ? target->framebuffer->width : 0;
}

int RenderTarget::GetHeight(RenderTarget* target)
{
    return target && target->framebuffer ? target->framebuffer->height : 0;
}

unsigned RenderTarget::GetFramebufferName(RenderTarget* target)
{
    return target && target->framebuffer ? target->framebuffer->framebuffer : 0;
}

void RenderTarget::Destroy(RenderTarget** target)
{
    if (!target || !*target)
        return;
    RenderTarget* t = *target;
    if (SharedFramebuffer* shared = t->framebuffer) {
        // A later texture may get this GL name: it must not be taken for attached already.
        if (shared->attachedTexture == t->textureName) {
            shared->attachedTexture = 0;
            shared->attachedFace = -1;
        }
        ReleaseFramebuffer(shared);
    }
    if (t->ownsTexture && gl.DeleteTextures) {
        const GLuint name = t->textureName;
        gl.DeleteTextures(1, &name);
    }
    delete t;
    *target = nullptr;
}

int RenderTarget::GetFramebufferCount()
{
    return gPoolCount;
}

int RenderTarget::GetFramebufferUsers(int width, int height)
{
    // AcquireFramebuffer keeps at most one entry per size, so the first match holds the whole
    // count.
    for (int i = 0; i < gPoolCount; ++i)
        if (gPool[i]->width == width && gPool[i]->height == height)
            return gPool[i]->users;
    return 0;
}
