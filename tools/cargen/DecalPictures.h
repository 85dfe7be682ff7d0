#pragma once
// The decal pictures, drawn by the program: one a row of a table, saved as TGA files (rgba, alpha
// kept) that the resource build makes into textures.
//   - "Car/Sample/numberPlate.tga" (256 x 256): the sample car's number plate, 4 x 4 cells of 64
//     x 64 texels, number 0 in the bottom-left cell, 15 in the top-right; each cell a white plate
//     with a rim of its own colour and the number in black, clear around the plate.
//   - "Car/Decal/<name>.tga": the decals the part shop sells and the sponsors' logos: "stripe" (a
//     racing stripe), "numberPlate" (a blank plate), "blueWaveSquare", "blueWaveStrip",
//     "redArrowSquare", "redArrowStrip", and the part shop's empty decal location "_Adefault"
//     (a dashed outline) and its highlight "_Ablink" (a bright filled frame); "number000" ..
//     "number009", the part shop's number decals, a plate with the figure.
//
//     WriteDecalPictures("build/Asset");   // beside the other car pictures
//
// False after a log line naming the file that could not be written.

#include <string>

bool WriteDecalPictures(const std::string& assetDir);

// The texel of the number plate sheet at (x, y), y counted from the top; rgba.
void NumberPlateTexel(int x, int y, unsigned char rgba[4]);
