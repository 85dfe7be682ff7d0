#pragma once
// Camera: the view of a 3-D scene: the eye, where it looks, which way is up, and the projection.
//
// Every scene has a main camera; the render queue carries the frame's camera for culling; the
// light, the sun and the environment map read it; camera animations and the race camera
// controllers write it. The view matrix is rebuilt lazily, at most once per change, on the next
// GetViewMatrix; the six frustum planes come from the projection alone, so they are eye-space
// planes against which the submitters cull model-view-transformed bounds.
//
//     Camera* camera = new Camera(Vector3(0, -10, 2), Vector3(0, 1, 0), Vector3(0, 0, 1),
//                                 Matrix4::Perspective(1.0f, 4.0f / 3.0f, 0.1f, 1000.0f));
//     gl.LoadMatrixf(camera->GetViewMatrix().m);
//     camera->Release();
//
// The world is right-handed with z up; a camera looks down its negative z axis.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/RefObject.h"
#include "core/Vector.h"

class Camera : public RefObject {
public:
    // Stores the vectors as given (not normalised) and the projection.
    Camera(const Vector3& position, const Vector3& direction, const Vector3& up, const Matrix4& projection);
    // Stores position and projection, then the orientation of the three angles (radians).
    Camera(const Vector3& position, float angleX, float angleY, float angleZ, const Matrix4& projection);

    void SetPosition(const Vector3& position);
    // Stores the unit vector of direction.
    void SetDirection(const Vector3& direction);
    // Stores the unit vector of up.
    void SetUp(const Vector3& up);
    // R = Rx(a) Ry(b) Rz(c): direction = R (0, 0, -1), up = R (0, 1, 0).
    void SetOrientationAngles(float a, float b, float c);
    // Stores the projection and extracts the frustum planes from it.
    void SetProjection(const Matrix4& projection);
    // Uses view unchanged until the next change of position, direction or up.
    void SetViewMatrix(const Matrix4& view);
    // The look-along matrix of position, direction and up, rebuilt when they changed.
    const Matrix4& GetViewMatrix();

    const Vector3& GetPosition() const { return position; }
    const Vector3& GetDirection() const { return direction; }
    const Vector3& GetUp() const { return up; }
    const Matrix4& GetProjection() const { return projection; }
    const Frustum& GetFrustum() const { return frustum; }
    bool IsViewDirty() const { return viewDirty; }

private:
    Vector3 position;    // the eye
    Vector3 direction;   // the viewing direction
    Vector3 up;
    Matrix4 projection;
    Matrix4 view;        // cached
    Frustum frustum;     // eye-space planes of the projection
    bool viewDirty = true;
};
