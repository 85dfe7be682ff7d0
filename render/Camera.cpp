#include "render/Camera.h"

Camera::Camera(const Vector3& position, const Vector3& direction, const Vector3& up, const Matrix4& projection)
    : position(position), direction(direction), up(up)
{
    SetProjection(projection);
}

Camera::Camera(const Vector3& position, float angleX, float angleY, float angleZ, const Matrix4& projection)
    : position(position)
{
    SetProjection(projection);
    SetOrientationAngles(angleX, angleY, angleZ);
}

void Camera::SetPosition(const Vector3& newPosition)
{
    position = newPosition;
    viewDirty = true;
}

void Camera::SetDirection(const Vector3& newDirection)
{
    direction = newDirection.Normalized();
    viewDirty = true;
}

void Camera::SetUp(const Vector3& newUp)
{
    up = newUp.Normalized();
    viewDirty = true;
}

void Camera::SetOrientationAngles(float a, float b, float c)
{
    const Matrix3 rotation = Matrix3::FromAxisAngle(Vector3(1, 0, 0), a) * Matrix3::FromAxisAngle(Vector3(0, 1, 0), b) *
                             Matrix3::FromAxisAngle(Vector3(0, 0, 1), c);
    direction = (rotation * Vector3(0, 0, -1)).Normalized();
    up = (rotation * Vector3(0, 1, 0)).Normalized();
    viewDirty = true;
}

void Camera::SetProjection(const Matrix4& newProjection)
{
    projection = newProjection;
    frustum.SetFromMatrix(projection);
}

void Camera::SetViewMatrix(const Matrix4& newView)
{
    view = newView;
    viewDirty = false;
}

const Matrix4& Camera::GetViewMatrix()
{
    if (viewDirty) {
        view = Matrix4::LookAt(position, direction, up);
        viewDirty = false;
    }
    return view;
}
