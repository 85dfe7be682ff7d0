/*
 * Turns an ImageInfo into an OpenGL texture object, and loads images and textures from ".tex"
 * resources with a checkerboard as the fallback. SetImage picks an Upload method, which checks the
 * shape and hands over to SendOrDefer; that either sends the pixels at once or, with no GL entry
 * points loaded, keeps a copy in pending for UploadPending to send on a later GetGlName. The Send
 * methods bind the texture and set its sampling before the levels, then end the chain at the last
 * one. Uploaded keeps the target, the name and the device's byte total in step with the contents.
 */
#include "render/Texture.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "render/Image.h"
#include "render/ImageFile.h"
#include "render/RenderDevice.h"

namespace {

bool IsTexturePowerOfTwo(int v)
{
    // A power of two has one bit set, which v - 1 clears: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // would pass the bit test, hence v > 0.
    return v > 0 && (v & (v - 1)) == 0;
}

// Read at every upload, so that a change in the options applies to the next texture loaded.
bool TrilinearFiltering()
{
    return GetOption(kOptionTrilinearFiltering);
}

// 1 when the device asks for the reduced texture quality.
int QualityReduction()
{
    // Without a device nothing is reduced and textures go up at full size.
    return gRenderDevice ? gRenderDevice->GetLowTextureQuality() : 0;
}

void AddTextureBytes(int delta)
{
    // Textures without counted memory (render targets, the loading screen's own) also live on the
    // loader thread: they must not touch the totals the main thread keeps.
    if (delta != 0 && gRenderDevice)
        gRenderDevice->GetResourceTotals().textureBytes += delta;
}

// Rows of rgb and luminance levels one or two pixels wide are not multiples of 4 bytes: every
// upload reads tightly packed rows, and the alignment the rest of the program sees is kept.
class UnpackAlignment {
public:
    UnpackAlignment()
    {
        gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UnpackAlignment() { gl.PixelStorei(GL_UNPACK_ALIGNMENT, previous); }
    // A copy would restore the alignment a second time from its own destructor.
    UnpackAlignment(const UnpackAlignment&) = delete;
    UnpackAlignment& operator=(const UnpackAlignment&) = delete;

private:
    // 4 is GL's initial alignment, the value to put back should the query write nothing.
    GLint previous = 4;
};

// The level loop counts a level as uploaded when glGetError reports nothing afterwards; an
// error left over by earlier drawing must not be taken for this texture's.
void DrainGlErrors(const char* name)
{
    // The bound ends the loop even when GetError goes on reporting an error at every call.
    for (int i = 0; i < 16; ++i) {
        GLenum error = gl.GetError();
        if (error == GL_NO_ERROR)
            return;
        LogWarning("GL error 0x%x pending before the upload of %s", error, name);
    }
}

}  // namespace

namespace {

// The GL internal format and the pixel format of an image format's uploads.
struct GlImageFormat {
    unsigned internal;
    unsigned pixel;
};

// For the compressed formats both fields hold the same value, and the compressed upload calls read
// only the internal one. The uncompressed colour formats are stored blue first, hence BGRA and
// BGR.
GlImageFormat GlImageFormatOf(int format)
{
    switch (format) {
    case IF_RGBA:
        return {GL_RGBA8, GL_BGRA};
    case IF_RGB:
        return {GL_RGB8, GL_BGR};
    case IF_LUMINANCE:
        return {GL_LUMINANCE8, GL_LUMINANCE};
    case IF_DXT1:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT};
    case IF_DXT3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT};
    case IF_DXT5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    default:
        LogError("Unexpected image format %d", format);
        return {GL_RGBA8, GL_BGRA};
    }
}

}  // namespace

unsigned TextureInternalFormat(int format)
{
    return GlImageFormatOf(format).internal;
}

unsigned TexturePixelFormat(int format)
{
    return GlImageFormatOf(format).pixel;
}

unsigned CubeFaceTarget(int face)
{
    // A face outside 0..5 would give an enum value that is no cube face; face 3, for example, is
    // NEGATIVE_Y.
    if (face < 0 || face >= kCubeFaces) {
        LogError("Unexpected cube face target %d", face);
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    }
    // POSITIVE_X, NEGATIVE_X, POSITIVE_Y, NEGATIVE_Y, POSITIVE_Z, NEGATIVE_Z follow one another.
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<unsigned>(face);
}

// Folds the image's two filter settings into GL's single minification filter. Linear with a linear
// mip filter gives GL_LINEAR_MIPMAP_LINEAR, or GL_LINEAR_MIPMAP_NEAREST while the trilinear option
// is off. A bad minFilter gives plain GL_LINEAR whatever the mip filter is.
unsigned TextureMinFilter(int minFilter, int mipFilter)
{
    bool nearest = minFilter == IFT_NEAREST;
    if (!nearest && minFilter != IFT_LINEAR) {
        LogError("Bad minFilter '%d'", minFilter);
        return GL_LINEAR;
    }
    switch (mipFilter) {
    case IFT_NONE:
        return nearest ? GL_NEAREST : GL_LINEAR;
    case IFT_NEAREST:
        return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    case IFT_LINEAR:
        if (TrilinearFiltering())
            return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
        return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    default:
        // Falls back to sampling level 0 alone, which needs no mip chain, and still honours
        // minFilter.
        LogError("Bad mipFilter '%d'", mipFilter);
        return nearest ? GL_NEAREST : GL_LINEAR;
    }
}

unsigned TextureMagFilter(int magFilter)
{
    switch (magFilter) {
    case IFT_NEAREST:
        return GL_NEAREST;
    case IFT_LINEAR:
        return GL_LINEAR;
    default:
        LogError("Bad magFilter '%d'", magFilter);
        return GL_LINEAR;
    }
}

unsigned TextureWrapMode(int clamp)
{
    switch (clamp) {
    case IC_NONE:
        return GL_REPEAT;
    case IC_EDGE:
        return GL_CLAMP_TO_EDGE;
    case IC_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        LogError("Bad clamp '%d'", clamp);
        return GL_REPEAT;
    }
}

// --- Texture ---

Texture::Texture()
    : glName(0), pending(nullptr), target(GL_TEXTURE_2D), memoryBytes(0), image(nullptr), width(0), height(0)
{
    // The result can be ignored: without a context the name stays 0, and the upload paths call
    // EnsureGlName again.
    EnsureGlName();
}

Texture::~Texture()
{
    // Without a context the name went with it (or was never made).
    if (glName != 0 && gl.DeleteTextures) {
        GLuint name = glName;
        gl.DeleteTextures(1, &name);
    }
    // Takes back exactly what Uploaded added; a texture that never counted any bytes passes 0 and
    // leaves the totals alone.
    AddTextureBytes(-memoryBytes);
    ReleaseImage();
    ReleasePending();
}

bool Texture::EnsureGlName() const
{
    // The entry points are loaded once a context is current and forgotten when it goes.
    if (!gl.GenTextures)
        return false;
    // An existing name is kept, so a repeated upload replaces the contents under the name that
    // materials already bind.
    if (glName == 0) {
        GLuint made = 0;
        gl.GenTextures(1, &made);
        glName = made;
    }
    return true;
}

void Texture::ReleaseImage()
{
    if (image) {
        image->Release();
        image = nullptr;
    }
}

void Texture::ReleasePending() const
{
    if (pending) {
        pending->Release();
        pending = nullptr;
    }
}

// Takes its own copy because the caller's pixels may be gone by the time a context appears:
// LoadTextureResource releases its mapped view and CreateCheckerboardTexture its local image.
// Uploaded runs now, since UploadPending later reads the target and name it records; the bytes are
// counted from here on too.
void Texture::DeferUpload(const char* path, const ImageInfo& info, unsigned glTarget)
{
    ReleasePending();
    pending = new Image;
    pending->CopyFrom(info);
    Uploaded(path, info, glTarget);
}

unsigned Texture::UploadPending() const
{
    // Still no context: pending is kept, so the next GetGlName tries again.
    if (!EnsureGlName())
        return 0;
    // Checked when it was deferred: only the GL side is left.
    Send(name.c_str(), pending->info, target);
    // Only after Send has read the pixels. With pending null, GetGlName returns the name directly
    // from now on.
    ReleasePending();
    return glName;
}

void Texture::Send(const char* path, const ImageInfo& info, unsigned glTarget) const
{
    if (glTarget == GL_TEXTURE_CUBE_MAP)
        SendCube(path, info);
    else if (glTarget == GL_TEXTURE_3D)
        Send3D(info);
    else
        Send2D(path, info);
}

void Texture::SendOrDefer(const char* path, const ImageInfo& info, unsigned glTarget)
{
    if (!EnsureGlName()) {
        DeferUpload(path, info, glTarget);
        return;
    }
    // An older image still waiting would otherwise be sent by the next GetGlName, over the newer
    // contents.
    ReleasePending();
    Send(path, info, glTarget);
    Uploaded(path, info, glTarget);
}

// Bookkeeping only: no GL call is made and no bytes are counted, so the caller has to fill the
// texture itself.
void Texture::RecordRenderTarget(int targetWidth, int targetHeight, bool cube)
{
    width = targetWidth;
    height = targetHeight;
    target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

void Texture::SetImage(const char* name, const ImageInfo* info, bool keepCopy)
{
    if (!info)
        return;
    // Faces are tested before depth, so a six-face image takes the cube path whatever its depth
    // says.
    if (info->faces == kCubeFaces)
        UploadCube(name, *info);
    else if (info->depth > 1)
        Upload3D(name, *info);
    else
        Upload2D(name, *info);
    width = info->width;
    height = info->height;
    // The Upload methods drop an earlier copy themselves, so without keepCopy GetImage returns
    // null after this call.
    if (keepCopy) {
        ReleaseImage();
        image = new Image;
        image->CopyFrom(*info);
        image->name = name ? name : "";
    }
}

// Has to run before the level uploads and SetLastLevel: it makes the binding they act on.
void Texture::ApplySampling(unsigned glTarget, const ImageInfo& info, bool wrapR) const
{
    gl.BindTexture(glTarget, glName);
    gl.TexParameteri(glTarget, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(TextureMinFilter(info.minFilter, info.mipFilter)));
    gl.TexParameteri(glTarget, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(TextureMagFilter(info.magFilter)));
    // With the option off the parameter is not sent, and a fresh GL name has GL's initial value of
    // 1, which means no anisotropy.
    if (TrilinearFiltering())
        gl.TexParameterf(glTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLfloat>(info.maxAnisotropy));
    GLint wrap = static_cast<GLint>(TextureWrapMode(info.clamp));
    gl.TexParameteri(glTarget, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(glTarget, GL_TEXTURE_WRAP_T, wrap);
    if (wrapR)
        gl.TexParameteri(glTarget, GL_TEXTURE_WRAP_R, wrap);
    // A clamp to the border samples the border colour, GL's own default of (0, 0, 0, 0), which
    // nothing in the program changes.
}

void Texture::SetLastLevel(unsigned glTarget, int uploaded) const
{
    // Levels count from 0, so three uploaded levels give a last level of 2. With none uploaded the
    // value would be -1, which GL rejects.
    if (uploaded > 0)
        gl.TexParameteri(glTarget, GL_TEXTURE_MAX_LEVEL, uploaded - 1);
}

// Walks the chain from the largest level down and renumbers what it sends, so the first level that
// goes up becomes GL level 0 even when larger ones were left out.
std::size_t Texture::UploadLevels(unsigned faceTarget, const ImageInfo& info, const std::uint8_t* data, int& uploaded) const
{
    int reduction = QualityReduction();
    // The largest size allowed up. A 256 x 64 image with a reduction of 1 gives 128 x 32: level 0
    // is passed over and level 1 becomes GL level 0.
    int minWidth = std::max(1, info.width >> reduction), minHeight = std::max(1, info.height >> reduction);
    bool compressed = IsCompressedFormat(info.format);
    GLenum internalFormat = TextureInternalFormat(info.format);
    GLenum pixelFormat = TexturePixelFormat(info.format);
    std::size_t walked = 0;
    uploaded = 0;  // GL level of the next level that goes up
    int w = info.width, h = info.height;
    for (int i = 0; i < info.levels; ++i) {
        std::size_t size = GetImageSize(w, h, 1, info.format);
        if (size == 0)
            break;
        // A one-level image goes up at full size despite the reduction, as it has no smaller level
        // to use instead.
        if (info.levels == 1 || (w <= minWidth && h <= minHeight)) {
            if (compressed)
                gl.CompressedTexImage2DARB(faceTarget, uploaded, internalFormat, w, h, 0, static_cast<GLsizei>(size),
                                           data + walked);
            else
                gl.TexImage2D(faceTarget, uploaded, static_cast<GLint>(internalFormat), w, h, 0, pixelFormat,
                              GL_UNSIGNED_BYTE, data + walked);
            // A level GL refuses does not advance the count, so the next smaller one is tried
            // under the same GL level number and the chain keeps no gap.
            if (gl.GetError() == GL_NO_ERROR)
                ++uploaded;
        }
        // Levels that were not sent count as well: data + walked must stay on the next level, and
        // SendCube finds the next face by the total.
        walked += size;
        // Sides halve separately and stop at 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return walked;
}

void Texture::Uploaded(const char* path, const ImageInfo& info, unsigned glTarget)
{
    target = glTarget;
    name = path ? path : "";
    // memoryBytes is an int, so a larger size is held at the int maximum instead of wrapping.
    int bytes = static_cast<int>(std::min<std::size_t>(info.GetDataSize(), 0x7FFFFFFF));
    // Adds only the difference from the previous contents: going from 1000 to 600 bytes changes
    // the total by -400.
    AddTextureBytes(bytes - memoryBytes);
    memoryBytes = bytes;
}

void Texture::Upload2D(const char* name, const ImageInfo& info)
{
    ReleaseImage();
    // The checks come before SendOrDefer, so a refused image changes neither the GL contents nor
    // the recorded name, target and bytes. UploadPending relies on them and checks nothing again.
    if (info.depth != 1) {
        LogError("Image is not 2D (%d,%d,%d)", info.width, info.height, info.depth);
        return;
    }
    if (!IsTexturePowerOfTwo(info.width) || !IsTexturePowerOfTwo(info.height)) {
        LogError("Image dimension must be power of 2 (%d,%d)", info.width, info.height);
        return;
    }
    if (!info.data)
        return;
    SendOrDefer(name, info, GL_TEXTURE_2D);
}

void Texture::Send2D(const char* name, const ImageInfo& info) const
{
    DrainGlErrors(name ? name : "");
    // Lives to the end of the method, so the caller's alignment comes back only after the last
    // level is read.
    UnpackAlignment alignment;
    ApplySampling(GL_TEXTURE_2D, info, false);
    int uploaded = 0;
    UploadLevels(GL_TEXTURE_2D, info, info.data, uploaded);
    SetLastLevel(GL_TEXTURE_2D, uploaded);
}

void Texture::UploadCube(const char* name, const ImageInfo& info)
{
    ReleaseImage();
    if (info.faces != kCubeFaces) {
        LogError("Image does not have 6 faces; faces=%d", info.faces);
        return;
    }
    if (!IsTexturePowerOfTwo(info.width) || !IsTexturePowerOfTwo(info.height)) {
        LogError("Image dimension must be power of 2 (%d,%d)", info.width, info.height);
        return;
    }
    if (!info.data)
        return;
    SendOrDefer(name, info, GL_TEXTURE_CUBE_MAP);
}

void Texture::SendCube(const char* name, const ImageInfo& info) const
{
    DrainGlErrors(name ? name : "");
    UnpackAlignment alignment;
    ApplySampling(GL_TEXTURE_CUBE_MAP, info, true);
    // Each face holds its whole mip chain; the faces follow one another.
    const std::uint8_t* data = info.data;
    int uploaded = 0;
    // UploadLevels returns the bytes of a whole face. A 4 x 4 face of 4-byte texels with three
    // levels takes 64 + 16 + 4 = 84, so face 2 starts at byte 168.
    for (int face = 0; face < kCubeFaces; ++face)
        data += UploadLevels(CubeFaceTarget(face), info, data, uploaded);
    SetLastLevel(GL_TEXTURE_CUBE_MAP, uploaded);
}

void Texture::Upload3D(const char* name, const ImageInfo& info)
{
    ReleaseImage();
    // Depth is checked too, because it is halved from level to level like the other two sides.
    if (!IsTexturePowerOfTwo(info.width) || !IsTexturePowerOfTwo(info.height) || !IsTexturePowerOfTwo(info.depth)) {
        LogError("Image dimension must be power of 2 (%d,%d,%d)", info.width, info.height, info.depth);
        return;
    }
    if (!info.data)
        return;
    SendOrDefer(name, info, GL_TEXTURE_3D);
}

void Texture::Send3D(const ImageInfo& info) const
{
    UnpackAlignment alignment;
    ApplySampling(GL_TEXTURE_3D, info, false);
    bool compressed = IsCompressedFormat(info.format);
    GLenum internalFormat = TextureInternalFormat(info.format);
    GLenum pixelFormat = TexturePixelFormat(info.format);
    const std::uint8_t* data = info.data;
    int w = info.width, h = info.height, d = info.depth;
    int uploaded = 0;
    // The quality reduction does not apply here: levels go up under their own index, starting with
    // the full size.
    for (int i = 0; i < info.levels; ++i, ++uploaded) {
        std::size_t size = GetImageSize(w, h, d, info.format);
        if (size == 0)
            break;
        if (compressed)
            gl.CompressedTexImage3DARB(GL_TEXTURE_3D, i, internalFormat, w, h, d, 0, static_cast<GLsizei>(size), data);
        else
            gl.TexImage3D(GL_TEXTURE_3D, i, static_cast<GLint>(internalFormat), w, h, d, 0, pixelFormat,
                          GL_UNSIGNED_BYTE, data);
        data += size;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        d = std::max(1, d / 2);
    }
    SetLastLevel(GL_TEXTURE_3D, uploaded);
}

void Texture::AllocateStorage(int width, int height)
{
    // Recorded before the context check, so the size can be read even when no storage is made.
    RecordRenderTarget(width, height, false);
    // Waiting pixels would otherwise be uploaded over the new storage by the next GetGlName.
    ReleasePending();
    // Movie frames and rendered text are drawn with a context only; without one there is nothing
    // to make.
    if (!EnsureGlName())
        return;
    gl.BindTexture(GL_TEXTURE_2D, glName);
    // GL's initial minification filter reads mipmaps, and this texture has level 0 only; GL_LINEAR
    // keeps it complete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage without filling it; no pixels are read, so the format and
    // type describe no data.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
}

// --- Loading ---

Image* LoadEngineImage(const char* path)
{
    Image* image = new Image;
    image->name = path;
    if (std::strcmp(ImageFileExtension(path), "tex") != 0) {
        LogError("unsupported engine image format: %s", path);
        image->MakeCheckerboard();
        return image;
    }
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view) {
        image->MakeCheckerboard();
        return image;
    }
    ImageInfo info;
    info.SetDefaults();
    // The copy is made before ReleaseMapped, so the returned image does not depend on the mapped
    // bytes.
    if (info.ParseTex(view->data, view->size, path))
        image->CopyFrom(info);
    else
        image->MakeCheckerboard();
    resources->ReleaseMapped(view);
    return image;
}

Texture* CreateCheckerboardTexture(const char* name, bool cube)
{
    Image board;
    if (cube)
        board.MakeCheckerboardCube();
    else
        board.MakeCheckerboard();
    // Must precede SetImage, which uploads just the levels that info has at that moment.
    board.GenerateMipmaps(false);
    Texture* texture = new Texture;
    // board ends with this function; by then SetImage has sent its pixels or DeferUpload has
    // copied them.
    texture->SetImage(name, &board.info, false);
    return texture;
}

Texture* LoadTextureResource(const char* path, bool keepCopy, bool cube)
{
    if (std::strcmp(ImageFileExtension(path), "tex") != 0) {
        LogError("unsupported engine image format: %s", path);
        return CreateCheckerboardTexture(path, cube);
    }
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view)
        return CreateCheckerboardTexture(path, cube);
    // Stays null when parsing fails or the kind is wrong, so both cases share the release of the
    // view and the fallback below.
    Texture* texture = nullptr;
    ImageInfo info;
    info.SetDefaults();
    if (info.ParseTex(view->data, view->size, path)) {
        // Compares two truths: six faces must go with cube, and any other count with its absence.
        // A 3-D texture therefore passes when cube is false.
        if ((info.faces == kCubeFaces) == cube) {
            texture = new Texture;
            texture->SetImage(path, &info, keepCopy);
        } else {
            LogError("%s is not a %s texture", path, cube ? "cube" : "2-D");
        }
    }
    // Safe to drop only after SetImage, which reads the pixels through info.
    resources->ReleaseMapped(view);
    return texture ? texture : CreateCheckerboardTexture(path, cube);
}
