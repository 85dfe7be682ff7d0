#pragma once
// Fog: linear OpenGL fog for the drawables that ask for it.
//
// The scene gives the fog its colour and range once (a course does it when it applies its fog);
// every mesh drawable carries a fog mode (kFogNone or kFogLinear) and a density, set on a whole
// node tree with Node::SetFogRecursive. Each drawable applies its own mode just before its
// material, so a fogged course and an unfogged car share one frame; the render queue switches fog
// off after each layer it flushes.
//
//     SetLinearFog(Color(0.7f, 0.8f, 0.9f, 1.0f), 120.0f, 700.0f);   // eye-space metres
//     courseNode->SetFogRecursive(kFogLinear, 1.0f);
//     ... the queue draws: ApplyDrawableFog(mode, density) before each mesh, EndDrawableFog after
//
// ARB programs ignore the fixed-function fog, so while a drawable is fogged the program cache
// binds the fogged form of each program (ProgramCache::Bind): the fragment program with the
// option "ARB_fog_linear" and the vertex program writing the eye distance as the fog coordinate.
// Main thread only, with the GL context current.

#include "core/Vector.h"

#include <string>
#include <string_view>

enum FogMode {
    kFogNone = 0,
    kFogLinear = 1,
};

// The fog colour and its start and end distances from the eye (GL_FOG_COLOR, GL_FOG_START,
// GL_FOG_END). Whether anything is fogged is up to the drawables. Nothing without a loaded GL.
void SetLinearFog(const Color& color, float start, float end);
// Fog on (linear, with density as GL_FOG_DENSITY) for kFogLinear, off for any other mode.
void ApplyDrawableFog(int mode, float density);
// Fog off until the next fogged drawable.
void EndDrawableFog();
// Whether the drawable being drawn is fogged: programs are then bound in their fogged form.
bool IsDrawableFogOn();

// The fogged form of an ARB program's text (from its header through "END"): a vertex program
// (isVertex) also writes the eye-space distance -z as its fog coordinate, a fragment program
// asks for linear fog. Text without the header or the "END" is returned as it is.
std::string MakeFoggedProgramText(bool isVertex, std::string_view program);
