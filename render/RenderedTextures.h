#pragma once
// Pictures the game renders itself and that cost too much to render at every scene's load (the
// dashboards' scales), kept under names of their makers. Unlike the device's texture cache they
// are not swept at a scene switch; RenderDevice::ClearCaches frees them with the other caches,
// while the GL context still exists. Main thread only.
//
//     if (Texture* kept = FindRenderedTexture(key)) ... use it (no reference added)
//     else { ... render made ...; KeepRenderedTexture(key, made, kMaxKept); }

#include <cstddef>
#include <string_view>

class Texture;

// The texture kept under name, or null. No reference is added.
Texture* FindRenderedTexture(std::string_view name);
// Keeps texture under name with a reference of its own. When limit textures are kept already
// they are all let go first, so that a maker whose names keep changing stays bounded.
void KeepRenderedTexture(std::string_view name, Texture* texture, std::size_t limit);
// How many are kept.
std::size_t RenderedTextureCount();
// Lets every kept texture go.
void ClearRenderedTextures();
