/*
 * Draws a 3-D scene into the widget's screen rectangle. The two camera setters write a projection
 * into the camera once, when called, and keep the mirror flag; DrawContent reuses both. The
 * perspective aspect is therefore that of the rectangle at the SetCamera call, and DrawContent
 * does not recompute it after a resize.
 */
#include "ui/EnvironmentWidget.h"

#include "core/Matrix.h"
#include "core/MathUtil.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/UiBatch.h"
#include "world/SceneEnv.h"

#include <cstdint>

namespace {

// The matrix is stored column by column, so indices 0, 4, 8 and 12 form its first row.
Matrix4 MirroredX(Matrix4 m, bool mirror)
{
    if (mirror) {
        // Negating the first row flips x in clip space.
        for (int column = 0; column < 4; ++column)
            m.m[column * 4] = -m.m[column * 4];
    }
    return m;
}

}  // namespace

void EnvironmentWidget::SetCamera(Camera* newCamera, float fovDegrees, bool mirror)
{
    camera = newCamera;
    mirrored = mirror;
    if (!camera)
        return;
    int rect[4];
    GetScreenRect(rect);
    const int w = rect[2] - rect[0];
    // Screen y grows upward here: rect[1] is the upper edge and rect[3] the lower, which is why
    // the scissor box starts at rect[3].
    const int h = rect[1] - rect[3];
    const float aspect = h > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    camera->SetProjection(MirroredX(Matrix4::Perspective(fovDegrees * kPi / 180.0f, aspect, 0.1f, 1000.0f), mirror));
}

void EnvironmentWidget::SetOrthoCamera(Camera* newCamera, float left, float right, float bottom, float top, bool mirror)
{
    camera = newCamera;
    mirrored = mirror;
    if (camera)
        camera->SetProjection(MirroredX(Matrix4::Ortho(left, right, bottom, top, -2000.0f, 2000.0f), mirror));
}

void EnvironmentWidget::DrawContent()
{
    if (!environment || !camera)
        return;
    int rect[4];
    GetScreenRect(rect);
    const std::int32_t viewport[4] = {rect[0], rect[1], rect[2], rect[3]};
    const int w = rect[2] - rect[0];
    const int h = rect[1] - rect[3];
    if (w <= 0 || h <= 0)
        return;
    FlushUiBatch();  // the scene draws over the quads gathered before it
    // Attributes do not include the matrices, so those are pushed separately. The empty-rectangle
    // return must stay above this line to keep pushes and pops paired.
    gl.PushAttrib(GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_SCISSOR_BIT |
                  GL_TRANSFORM_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    // Only the widget's own part of the depth buffer is cleared.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(rect[0], rect[3], w, h);
    // A clear obeys the depth mask; with writes off it would leave the old depths standing.
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    // A mirrored projection turns the winding of every face round.
    gl.FrontFace(mirrored ? GL_CW : GL_CCW);
    environment->Submit(*camera);
    environment->Draw(*camera, viewport);
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
}
