/*
 * Draws a 3D scene as one registered camera would cull it, seen through the widget's own camera,
 * with the first camera's frustum laid over it. AddView, RemoveView and SelectView maintain a list
 * of unowned camera and environment pairs and the index of the one shown, which is -1 when the
 * list is empty. DrawContent reads that pair each time it runs and puts back the OpenGL state it
 * saved. SetPath is separate from this: it fills a list of segments and hides the widget.
 */
#include "tools/dataeditor/CullingTesterWidget.h"

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "render/ShadowVolume.h"
#include "render/UiBatch.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cstdint>

// Adopt takes over the camera made here, so pathCamera is set from the start and SetPath can use
// it without a check.
CullingTesterWidget::CullingTesterWidget()
    : pathCamera(RefPtr<Camera>::Adopt(new Camera(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                                  Vector3(0.0f, 0.0f, 1.0f), Matrix4::Identity())))
{
}

// Defined here, where Camera is a complete type; the header only declares it.
CullingTesterWidget::~CullingTesterWidget() = default;

void CullingTesterWidget::AddView(Camera* camera, SceneEnv* environment)
{
    // A null environment is replaced once, at this moment. Giving the widget another environment
    // later does not change views already added.
    views.push_back({camera, environment ? environment : GetEnvironment()});
    if (views.size() == 1)
        selectedView = 0;
}

void CullingTesterWidget::RemoveView(Camera* camera, SceneEnv* environment)
{
    const View* shown = selectedView >= 0 && static_cast<std::size_t>(selectedView) < views.size()
                            ? &views[static_cast<std::size_t>(selectedView)]
                            : nullptr;
    // Copied because erase moves the elements that shown points to. For the same reason shownGone
    // is worked out before the erase.
    const View kept = shown ? *shown : View{nullptr, nullptr};
    auto gone = [&](const View& view) {
        // With a camera given, the environment is not looked at. With both null nothing matches.
        return camera ? view.camera == camera : (environment && view.environment == environment);
    };
    const bool shownGone = shown && gone(*shown);
    views.erase(std::remove_if(views.begin(), views.end(), gone), views.end());
    if (views.empty()) {
        selectedView = -1;
    } else if (shownGone || !shown) {
        selectedView = 0;
    } else {
        // The shown view may have moved forward: with views A, B and C and C selected, removing A
        // leaves C at index 1.
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (views[i].camera == kept.camera && views[i].environment == kept.environment) {
                selectedView = static_cast<int>(i);
                break;
            }
        }
    }
}

void CullingTesterWidget::SelectView(int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < views.size())
        selectedView = index;
}

void CullingTesterWidget::SetPath(const Segment& p, const Segment& q, int n, const Vector3& up)
{
    pathSegments.clear();
    for (int i = 0; i < n; ++i) {
        // t starts at 0 and stays below 1: for n = 4 it is 0, 0.25, 0.5 and 0.75, so the first
        // segment is q and p itself is not reached. An n of 0 or less leaves the list empty.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        pathSegments.emplace_back(q.first + (p.first - q.first) * t, q.second + (p.second - q.second) * t);
    }
    // Taken only after the loop, since growing the vector moves its elements. pathEnd points one
    // past the last segment.
    pathFirst = pathSegments.empty() ? nullptr : pathSegments.data();
    pathEnd = pathSegments.empty() ? nullptr : pathSegments.data() + pathSegments.size();
    pathCamera->SetUp(up);
    SetVisible(false);
}

void CullingTesterWidget::DrawContent()
{
    Camera* viewer = GetCamera();
    if (!GetEnvironment() || !viewer || selectedView < 0 || static_cast<std::size_t>(selectedView) >= views.size())
        return;
    const View& view = views[static_cast<std::size_t>(selectedView)];
    if (!view.camera || !view.environment)
        return;
    int rect[4];
    GetScreenRect(rect);
    const int w = rect[2] - rect[0];
    // The top edge minus the bottom one: rect[3] is the lower y, as Scissor and Viewport use it
    // for their origin.
    const int h = rect[1] - rect[3];
    if (w <= 0 || h <= 0)
        return;
    // Interface drawing queued so far must come out before the state below changes.
    FlushUiBatch();
    // The attribute stack does not hold the matrices, so these are pushed separately below. Every
    // push has its pop at the end, so no return may be added in between.
    gl.PushAttrib(GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_ENABLE_BIT | GL_SCISSOR_BIT |
                  GL_TRANSFORM_BIT | GL_CURRENT_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    // Clear obeys the scissor box and the depth mask: the box limits it to the widget's area, and
    // with the mask off it would clear nothing.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(rect[0], rect[3], w, h);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.FrontFace(GL_CCW);

    // Culled by the tested camera, drawn through the viewing one.
    const std::int32_t viewport[4] = {rect[0], rect[1], rect[2], rect[3]};
    // Submit has to come first with the tested camera, as it decides what is queued; the viewer is
    // set only for drawing that queue.
    view.environment->Submit(*view.camera);
    view.environment->SetViewCamera(*viewer);
    view.environment->Draw(*viewer, viewport);

    // Loaded again so that the lines use the viewer's matrices whatever the scene drawing left
    // behind.
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(viewer->GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(viewer->GetViewMatrix().m);
    gl.Viewport(rect[0], rect[3], w, h);
    if (gRenderDevice)
        gRenderDevice->SetupUiDrawing(0);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_FOG);
    Frustum frustum;
    // Projection times view maps world space to clip space, so the planes come out in world
    // coordinates, which the matrices loaded above expect.
    frustum.SetFromMatrix(view.camera->GetProjection() * view.camera->GetViewMatrix());
    DrawFrustumLines(frustum.planes);

    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.PopAttrib();
}
