#pragma once
// The sky "clearNoon" (Data/sky.g): a dome coloured by a cube map of a clear day, and a band of
// clouds that turns slowly about the vertical.
//
//     WriteClearNoonSky("Asset/Sky/ClearNoon");            // dome.vrt, clouds.vrt (committed)
//     DrawClearNoonTextures("build/Asset");   // Sky/ClearNoon/sky_posx.png ... sky_negz.png, clouds.tga
//
// The meshes face inwards (they are seen from the middle); the pictures are drawn at build time,
// and the resource build makes them into the textures sky.tex (a cube map) and clouds.tex
// ("Asset/Sky/ClearNoon/resource.g").

#include <string>

bool WriteClearNoonSky(const std::string& folder);
// The harbour's night sky: the same dome under its own dark material (dome.vrt).
bool WriteHarbourNightSky(const std::string& folder);
bool DrawClearNoonTextures(const std::string& assetDirectory);
