#include "render/Fog.h"

#include "platform/Gl.h"

namespace {

constexpr const char kVertexHeader[] = "!!ARBvp1.0";
constexpr const char kFragmentHeader[] = "!!ARBfp1.0";

// The eye-space distance along the view axis; the modelview row 2 gives the eye z, which is
// negative in front of the camera.
constexpr const char kVertexFogLines[] =
    "TEMP fogEye;\n"
    "DP4 fogEye.z, state.matrix.modelview.row[2], vertex.position;\n"
    "MOV result.fogcoord.x, -fogEye.z;\n";
constexpr const char kFragmentFogOption[] = "\nOPTION ARB_fog_linear;";

bool gFogOn = false;

}  // namespace

void SetLinearFog(const Color& color, float start, float end)
{
    // A race run headless (no context, the entry points not loaded) has no fog to set.
    if (!gl.Fogfv)
        return;
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    gl.Fogfv(GL_FOG_COLOR, rgba);
    gl.Fogf(GL_FOG_START, start);
    gl.Fogf(GL_FOG_END, end);
}

void ApplyDrawableFog(int mode, float density)
{
    if (mode != kFogLinear) {
        if (gFogOn)
            EndDrawableFog();
        return;
    }
    gl.Fogi(GL_FOG_MODE, GL_LINEAR);
    gl.Fogf(GL_FOG_DENSITY, density);
    gl.Enable(GL_FOG);
    gFogOn = true;
}

void EndDrawableFog()
{
    // Also when nothing was fogged: a context made anew may have been left with fog on.
    if (gl.Disable)
        gl.Disable(GL_FOG);
    gFogOn = false;
}

bool IsDrawableFogOn()
{
    return gFogOn;
}

std::string MakeFoggedProgramText(bool isVertex, std::string_view program)
{
    const std::string_view header = isVertex ? kVertexHeader : kFragmentHeader;
    const std::size_t end = program.rfind("END");
    if (program.substr(0, header.size()) != header || end == std::string_view::npos)
        return std::string(program);
    std::string text;
    if (isVertex) {
        text.append(program.substr(0, end));
        text.append(kVertexFogLines);
        text.append(program.substr(end));
    } else {
        text.append(header);
        text.append(kFragmentFogOption);
        text.append(program.substr(header.size()));
    }
    return text;
}
