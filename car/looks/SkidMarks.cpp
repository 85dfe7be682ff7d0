#include "car/looks/SkidMarks.h"

#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"

#include <algorithm>

namespace {

constexpr float kLift = 0.01f;         // m above the road
constexpr float kFadeStep = 0.1f;      // alpha gained per point at the old end

Vector3 Middle(const SkidMarks::Point& p)
{
    return (p.left + p.right) * 0.5f;
}

}  // namespace

SkidMarks::SkidMarks(float markWidth) : width(markWidth)
{
    if (gRenderDevice) {
        headMaterial = RefPtr<Material>::Adopt(gRenderDevice->GetMaterial("material.track.skidHead"));
        bodyMaterial = RefPtr<Material>::Adopt(gRenderDevice->GetMaterial("material.track.skidBody"));
    }
}

SkidMarks::~SkidMarks() = default;

void SkidMarks::Clear()
{
    tail = head = 0;
    lastSkidding = false;
    wrapped = false;
    distance = 0.0f;
}

void SkidMarks::AddPoint(const Vector3& position, const Quaternion& orientation, bool skidding)
{
    if (!lastSkidding && !skidding) {
        lastSkidding = skidding;
        return;
    }
    Point& newest = ring[head];
    newest.left = position + orientation.RotateVector(Vector3{-0.5f * width, 0.0f, kLift});
    newest.right = position + orientation.RotateVector(Vector3{0.5f * width, 0.0f, kLift});
    newest.skidding = skidding;
    distance = (position - lastCommitted).Length();
    const bool same = skidding == lastSkidding;
    lastSkidding = skidding;
    if (same && distance <= width)
        return;
    lastCommitted = position;
    distance = 0.0f;
    const Point committed = newest;
    head = (head + 1) % kRingSize;
    ring[head] = committed;
    if (head == tail)
        tail = (tail + 1) % kRingSize;
    if (head > kWrapIndex)
        wrapped = true;
}

float SkidMarks::GetAlphaAt(int offsetFromTail) const
{
    const float start = wrapped && width > 0.0f ? -kFadeStep * distance / width : 1.0f;
    return std::clamp(start + kFadeStep * float(offsetFromTail), 0.0f, 1.0f);
}

void SkidMarks::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    Node::Submit(queue, parentWorld);
    if (!IsVisible() || IsEmpty() || !bodyMaterial)
        return;
    queue.Add(bodyMaterial->GetLayer(), this, GetWorldTransform().m, bodyMaterial.Get(), 0.0f);
}

void SkidMarks::DrawQuad(const Point& a, const Point& b, float alphaA, float alphaB, bool turned)
{
    const float u0 = turned ? 1.0f : 0.0f;
    const float u1 = turned ? 0.0f : 1.0f;
    gl.Begin(GL_QUADS);
    gl.Color4f(1.0f, 1.0f, 1.0f, alphaA);
    gl.TexCoord2f(u0, u0);
    gl.Vertex3f(a.left.x, a.left.y, a.left.z);
    gl.TexCoord2f(u1, u0);
    gl.Vertex3f(a.right.x, a.right.y, a.right.z);
    gl.Color4f(1.0f, 1.0f, 1.0f, alphaB);
    gl.TexCoord2f(u1, u1);
    gl.Vertex3f(b.right.x, b.right.y, b.right.z);
    gl.TexCoord2f(u0, u1);
    gl.Vertex3f(b.left.x, b.left.y, b.left.z);
    gl.End();
}

void SkidMarks::Draw()
{
    if (IsEmpty() || !bodyMaterial)
        return;
    const int count = (head - tail + kRingSize) % kRingSize + 1;
    auto at = [&](int j) -> const Point& { return ring[(tail + j) % kRingSize]; };
    // The tail point and the one before it count as skidding; nothing follows the head.
    auto skids = [&](int j) { return j <= 0 ? true : j >= count ? false : at(j).skidding; };
    gl.Disable(GL_CULL_FACE);

    if (bodyMaterial->Apply(&params, nullptr)) {
        bool open = false;
        float v = 0.0f;
        for (int j = 0; j < count; ++j) {
            if (!open && skids(j - 1) && skids(j) && skids(j + 1)) {
                gl.Begin(GL_QUAD_STRIP);
                open = true;
                v = 0.0f;
            }
            if (open) {
                const Point& p = at(j);
                gl.Color4f(1.0f, 1.0f, 1.0f, GetAlphaAt(j));
                gl.TexCoord2f(0.0f, v);
                gl.Vertex3f(p.left.x, p.left.y, p.left.z);
                gl.TexCoord2f(1.0f, v);
                gl.Vertex3f(p.right.x, p.right.y, p.right.z);
                if (j + 1 < count && width > 0.0f)
                    v += (Middle(at(j + 1)) - Middle(p)).Length() / width;
                if (!skids(j + 1)) {
                    gl.End();
                    open = false;
                }
            }
        }
        if (open)
            gl.End();
    }
    if (headMaterial && headMaterial->Apply(&params, nullptr)) {
        for (int j = 0; j + 1 < count; ++j) {
            if (skids(j - 1) && skids(j) && !skids(j + 1))
                DrawQuad(at(j), at(j + 1), GetAlphaAt(j), GetAlphaAt(j + 1), false);
            else if (!skids(j - 1) && skids(j) && skids(j + 1))
                DrawQuad(at(j), at(j + 1), GetAlphaAt(j), GetAlphaAt(j + 1), true);
        }
    }
    gl.Enable(GL_CULL_FACE);
}
