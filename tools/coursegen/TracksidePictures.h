#pragma once
// The pictures every course's trackside wears, drawn by the program ("coursegen textures") into
// "Course/Common/" of a source asset tree, made into textures by its resource.g:
//   - "crowd.tga": a row of spectators, shoulder to shoulder, for the grandstands' crowds
//     (tiled along a stand, one picture 8 m of it);
//   - "chequer.tga": the start gantry's chequered banner;
//   - "stripes.tga": the red and white band along the top of the barriers;
//   - "boards.tga": the sponsors' boards along the barriers, four stacked (a board's v range is
//     a quarter of the picture, the first at the top).
// The same bytes on every run; false after a log line naming the file it could not write.

#include <string>

bool DrawTracksidePictures(const std::string& assetDir);
