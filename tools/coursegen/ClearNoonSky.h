#pragma once
// The sky "clearNoon" (Data/sky.g): a dome coloured by a cube map of a clear day, and a band of
// clouds that turns slowly about the vertical.
//
//     WriteClearNoonSky("Asset/Sky/ClearNoon");            // dome.vrt, clouds.vrt (committed)
//     DrawClearNoonTextures("build/run/Resource");          // Sky/ClearNoon/sky.tex, clouds.tex
//
// The meshes face inwards (they are seen from the middle); the pictures are drawn at build time.

#include <string>

bool WriteClearNoonSky(const std::string& folder);
bool DrawClearNoonTextures(const std::string& resourceDirectory);
