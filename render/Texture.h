#pragma once
// Texture: one OpenGL texture object made from an ImageInfo (a 2-D texture, a cube map or a 3-D
// texture) with the image's filters, wrap mode, anisotropy and mip levels.
//
// Textures are reference counted and shared through the device's texture cache; materials and
// the device bind them by their GL name. An upload that cannot be made is logged and leaves the
// texture as it was; uploads never throw.
//
//     Texture* texture = new Texture;                 // one reference, a fresh GL name
//     texture->SetImage("Texture/road.tex", &info, false);
//     ... gl.BindTexture(texture->GetTarget(), texture->GetGlName()) ...
//     texture->Release();
//
// The configured quality applies: with a low texture quality (the device's value, from
// "textureQuality") a mipmapped 2-D or cube texture drops its largest level; with
// "trilinearFiltering" off, mipmaps are sampled from the nearest level and anisotropy is off.
// Main thread only.
//
// A texture made while no GL context is loaded (a tool or a test that only reads a car's
// figures, whose placeholder node still carries the checkerboard material) touches no GL: it
// keeps its pixels and has no GL name until GetGlName is first called with a context, which
// makes the name and uploads them then.

#include <cstdint>
#include <string>

#include "core/RefObject.h"

class Image;
struct ImageInfo;

class Texture : public RefObject {
public:
    Texture();
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads info under name: six faces make a cube map, a depth above 1 a 3-D texture, else a
    // 2-D texture. With keepCopy the texture keeps its own copy of the pixels (GetImage).
    void SetImage(const char* name, const ImageInfo* info, bool keepCopy);
    void Upload2D(const char* name, const ImageInfo& info);
    void UploadCube(const char* name, const ImageInfo& info);
    void Upload3D(const char* name, const ImageInfo& info);
    // An empty 2-D RGBA texture of that size, linear and clamped: the target of movie frames and
    // rendered text.
    void AllocateStorage(int width, int height);
    // Records contents made elsewhere: a render target of that size draws into this texture,
    // a 2-D one or a cube map.
    void RecordRenderTarget(int width, int height, bool cube);

    // The GL name; a texture whose pixels wait for a context makes and fills it here.
    unsigned GetGlName() const { return pending ? UploadPending() : glName; }
    // Whether the pixels still wait for a GL context (nothing went to GL yet).
    bool IsUploadPending() const { return pending != nullptr; }
    // GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_3D: what the last upload made.
    unsigned GetTarget() const { return target; }
    const std::string& GetName() const { return name; }
    // Size of level 0 as last asked for (also by an upload that failed).
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // Bytes this texture adds to the device's texture-memory total.
    int GetMemoryBytes() const { return memoryBytes; }
    // The kept copy of the pixels, or null.
    Image* GetImage() const { return image; }

private:
    // Binds this texture on the active unit and sets filters, anisotropy and wrap from info.
    void ApplySampling(unsigned target, const ImageInfo& info, bool wrapR) const;
    // Uploads one face's mip chain to faceTarget with the quality reduction; returns the byte
    // count it walked over and puts the number of GL levels it filled into uploaded.
    std::size_t UploadLevels(unsigned faceTarget, const ImageInfo& info, const std::uint8_t* data, int& uploaded) const;
    // Ends the texture's chain at its last uploaded level. A chain that stops short of 1 x 1 (a
    // one-level picture, a cut chain, the quality reduction's last levels) would otherwise be
    // incomplete under a mip filter, and GL samples an incomplete texture black.
    void SetLastLevel(unsigned target, int uploaded) const;
    // The GL side of the three uploads, for an info already checked; the name exists.
    void Send2D(const char* name, const ImageInfo& info) const;
    void SendCube(const char* name, const ImageInfo& info) const;
    void Send3D(const ImageInfo& info) const;
    // The one of the three for glTarget.
    void Send(const char* path, const ImageInfo& info, unsigned glTarget) const;
    // Sends a checked info with a context loaded, else keeps it for GetGlName (DeferUpload).
    void SendOrDefer(const char* path, const ImageInfo& info, unsigned glTarget);
    void Uploaded(const char* name, const ImageInfo& info, unsigned target);
    void ReleaseImage();
    void ReleasePending() const;
    // Makes the GL name when there is none yet; false (and nothing made) without a loaded context.
    bool EnsureGlName() const;
    // Keeps a copy of info's pixels for the upload GetGlName makes once a context is there.
    void DeferUpload(const char* name, const ImageInfo& info, unsigned target);
    // The deferred upload, when a context is loaded now; returns the GL name (0 without one).
    unsigned UploadPending() const;

    mutable unsigned glName;  // GL texture name; 0 until made with a context
    mutable Image* pending;   // pixels waiting for a GL context (one reference), or null
    unsigned target;       // GL target of the contents
    std::string name;      // the path the texture was uploaded under
    int memoryBytes;       // bytes counted in the device's texture total
    Image* image;          // kept copy of the pixels (one reference), or null
    int width;             // pixels
    int height;            // pixels
};

// The GL values of the image's settings; a value outside the known ones logs and gives the
// fallback the comments name.
unsigned TextureInternalFormat(int format);            // GL_RGBA8
unsigned TexturePixelFormat(int format);               // GL_BGRA
unsigned CubeFaceTarget(int face);                     // GL_TEXTURE_CUBE_MAP_POSITIVE_X
unsigned TextureMinFilter(int minFilter, int mipFilter);  // GL_LINEAR (or GL_NEAREST)
unsigned TextureMagFilter(int magFilter);              // GL_LINEAR
unsigned TextureWrapMode(int clamp);                   // GL_REPEAT

// A new image (one reference, owned by the caller) read from a ".tex" resource through the
// resource manager; any other extension, or a file that cannot be read, gives the checkerboard.
Image* LoadEngineImage(const char* path);

// A new texture (one reference) of the resource at path, never null: a ".tex" file that maps
// and parses is uploaded as it stands; anything else (another extension, a missing or malformed
// file, a 2-D file asked for as a cube map or the other way round) gives the checkerboard of the
// kind asked for, with its mip chain, so the texture binds cleanly where the caller uses it.
Texture* LoadTextureResource(const char* path, bool keepCopy, bool cube);

// A new checkerboard texture (one reference) under name: 2-D, or six faces when cube.
Texture* CreateCheckerboardTexture(const char* name, bool cube);
