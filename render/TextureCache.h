#pragma once
// The render device's built-in textures.
//
// The texture cache itself is RenderDevice's (LoadTexture and the texture slots in
// render/RenderDevice.h).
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
// A 4 x 4 texture of transparent black with its whole mip chain, named "_default_transparent_":
// what a widget shows where the picture it would draw could not be made. One reference for the
// caller.
Texture* CreateDefaultTransparentTexture();

// Makes "<white>" (also the device's white texture for untextured drawing) and "<lineGradation>".
void CreateBuiltInTextures(RenderDevice& device);
// Releases the built-in textures and the three texture slots.
void ReleaseBuiltInTextures(RenderDevice& device);
