#pragma once
// The device's texture cache and its built-in textures.
//
// RenderDevice::LoadTexture and the texture slots (environment cube map, course lightmap,
// headlight texture) are defined in TextureCache.cpp: a path is read once and shared by
// reference until a scene switch finds it held by the cache alone (RenderDevice::SweepCaches).
// A path that cannot be used (missing, unreadable, not a ".tex" file) gives the 16 x 16
// checkerboard, cached under that path like any texture. Registered textures (RegisterTexture)
// answer before the cache.
//
// Engine start-up makes the two textures the device keeps for the whole run:
//     CreateBuiltInTextures(device);     // "<white>" and "<lineGradation>"
//     ...
//     ReleaseBuiltInTextures(device);    // at shut-down, while the GL context exists
// Main thread only, with the GL context current.

class RenderDevice;
class Texture;

// A 1 x 1 texture of one colour (r, g, b, a in 0..1), named name; one reference for the caller.
Texture* CreateSolidTexture(const char* name, const float rgba[4]);
// The 128 x 1 grey line that fades in over its first 30 % and out over its last 30 %, named name.
Texture* CreateLineGradationTexture(const char* name);

// Makes "<white>" (also the device's white texture for untextured drawing) and "<lineGradation>".
void CreateBuiltInTextures(RenderDevice& device);
// Releases the built-in textures and the three texture slots.
void ReleaseBuiltInTextures(RenderDevice& device);
