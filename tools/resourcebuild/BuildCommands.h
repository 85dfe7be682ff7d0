#pragma once
// The commands of the resource build scripts (tools/resourcebuild/ResourceBuild.h), one
// function each. Every command reads "src" (relative to its script's folder), names its output
// in the directory's outputs, skips an output that is up to date, logs its work on one line
// ("OptimizeTexture: %s -> %s") and writes through a temporary file, so a failure leaves the
// previous output as it was.
//
//     file         src                      the source copied unchanged
//     animation    src *.vra                the animation text copied unchanged
//     cubeTexture  src sky_%s.png, dest     six faces posx negx posy negy posz negz into one .tex
//     data         src *.g                  the data file brought into line with its schema type,
//                                           under its check line (core/DataCheck.h)
//     mesh         src *.vrt                the text mesh export made into a .nod node file
//     texture      src                      an image (png, bmp, tga, dds, tex) into a .tex
//     movie        src *.avi                the movie converted into a .qvm
//     sound        src *.wav                the WAVE sound made into a .snd, faded in and out
//
// Texture keys (words compare ignoring case): "format" rgba rgb luminance dxt1 dxt3 dxt5
// (default dxt1); "clamp" none edge border (default none, a cube map's edge); "minFilter",
// "magFilter", "mipFilter" none nearest linear (default linear; a mip filter other than none
// builds the mip chain of a one-level source); "maxAnisotropy" (default 1); "levels" (a
// texture's, default 0: all) keeps only the first levels of the chain, and "levels 1" builds
// none, so the mip filter is recorded for whoever builds the chain at run time.
//
// Sound key: "fade" inOut (default) or none. A sound that loops keeps its ends with "none":
// faded, it would dip to silence at every turn of the loop.

#include "tools/resourcebuild/ResourceBuild.h"

#include <cstdint>

// The generations of the outputs these commands write; raise one whenever its output changes.
constexpr int kAnimationGeneration = 0;
constexpr int kTextureGeneration = 0;  // textures, cube maps and movies
constexpr int kDataGeneration = 2;  // 2: the check line

BuildResult BuildFile(BuildContext& context);
BuildResult BuildAnimation(BuildContext& context);
BuildResult BuildCubeTexture(BuildContext& context);
BuildResult BuildData(BuildContext& context);
BuildResult BuildMesh(BuildContext& context);
BuildResult BuildTexture(BuildContext& context);
BuildResult BuildMovie(BuildContext& context);
BuildResult BuildSound(BuildContext& context);

// The fades of a converted sound, in place over length bytes of interleaved frames: frame f of
// the first 32 is scaled by f / 32, and the last 32 frames fall from 31 / 32 to silence on the
// last frame; a shorter sound gets both over the same frames. 8-bit samples are unsigned
// (silence 128), 16-bit ones signed little-endian.
void FadeSamples8(std::uint8_t* samples, std::uint32_t length, int channels);
void FadeSamples16(std::uint8_t* samples, std::uint32_t length, int channels);
