/*
 * Turns a stream of wheel positions into a mark on the road. AddPoint writes into a ring whose
 * head slot is a live cross-section that follows the wheel, while the slots behind it stay fixed.
 * Draw runs Layout, which rebuilds the vertices from the ring, and then Upload, which copies them
 * to the GL buffer. Two flags link the steps: AddPoint and Clear set changed, Layout clears it
 * together with uploaded, and Upload sets uploaded again.
 */
#include "car/looks/SkidMarks.h"

#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"

#include <algorithm>
#include <cstddef>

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
    VertexFormatDesc desc;
    desc.stride = sizeof(Vertex);
    desc.slots[kSlotPosition] = {kComponentFloat3, static_cast<std::uint32_t>(offsetof(Vertex, x))};
    desc.slots[kSlotTexCoord0] = {kComponentFloat2, static_cast<std::uint32_t>(offsetof(Vertex, u))};
    desc.slots[kSlotColor] = {kComponentFloat4, static_cast<std::uint32_t>(offsetof(Vertex, r))};
    format.Init(desc);
}

SkidMarks::~SkidMarks()
{
    if (buffer && gl.DeleteBuffersARB)
        gl.DeleteBuffersARB(1, &buffer);
}

void SkidMarks::Clear()
{
    changed = true;
    tail = head = 0;
    // The next skidding point then counts as a change of state, so it is committed at once
    // whatever lastCommitted still holds.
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
    changed = true;
    Point& newest = ring[head];
    newest.left = position + orientation.RotateVector(Vector3{-0.5f * width, 0.0f, kLift});
    newest.right = position + orientation.RotateVector(Vector3{0.5f * width, 0.0f, kLift});
    newest.skidding = skidding;
    distance = (position - lastCommitted).Length();
    const bool same = skidding == lastSkidding;
    lastSkidding = skidding;
    // A change of state is committed at any distance: the point that ends a skid stays in the ring
    // with skidding false, which separates one run from the next.
    if (same && distance <= width)
        return;
    lastCommitted = position;
    distance = 0.0f;
    const Point committed = newest;
    head = (head + 1) % kRingSize;
    // The new head starts as a copy of the fixed point, so the mark never ends in an old slot's
    // leftovers.
    ring[head] = committed;
    // A full ring gives up its oldest point; otherwise head would equal tail, which means empty.
    if (head == tail)
        tail = (tail + 1) % kRingSize;
    if (head > kWrapIndex)
        wrapped = true;
}

// Until wrapped is set, each point is opaque. After that, start slides from 0 to -0.1 as the wheel
// covers one width, so when a full ring drops its tail the remaining points carry on from the
// alpha they had. With distance at half a width, start is -0.05 and the point at offset 3 gets
// 0.25.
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

// Turning swaps 0 and 1 in both u and v, a half turn of the texture, while the corners keep their
// order round the quad as GL_QUADS needs.
void SkidMarks::AddCap(const Point& a, const Point& b, float alphaA, float alphaB, bool turned)
{
    const float u0 = turned ? 1.0f : 0.0f;
    const float u1 = turned ? 0.0f : 1.0f;
    vertices.push_back(Vertex{a.left.x, a.left.y, a.left.z, u0, u0, 1.0f, 1.0f, 1.0f, alphaA});
    vertices.push_back(Vertex{a.right.x, a.right.y, a.right.z, u1, u0, 1.0f, 1.0f, 1.0f, alphaA});
    vertices.push_back(Vertex{b.right.x, b.right.y, b.right.z, u1, u1, 1.0f, 1.0f, 1.0f, alphaB});
    vertices.push_back(Vertex{b.left.x, b.left.y, b.left.z, u0, u1, 1.0f, 1.0f, 1.0f, alphaB});
}

// For seven points whose skidding flags are 1 1 1 0 1 1 1 from the tail, the strips cover points 0
// to 2 and 5 to 6, as runs {0, 6} and {6, 4}. The caps fill 2 to 3 and, turned, 4 to 5, so caps is
// {10, 8}.
bool SkidMarks::Layout()
{
    if (!changed)
        return false;
    changed = false;
    uploaded = false;
    vertices.clear();
    strips.clear();
    caps = Run{0, 0};
    if (IsEmpty())
        return true;
    // The head counts too, and adding kRingSize keeps the remainder from going negative: tail 10
    // and head 9 give 256.
    const int count = (head - tail + kRingSize) % kRingSize + 1;
    auto at = [&](int j) -> const Point& { return ring[(tail + j) % kRingSize]; };
    // The tail point and the one before it count as skidding; nothing follows the head.
    auto skids = [&](int j) { return j <= 0 ? true : j >= count ? false : at(j).skidding; };

    // The body: a strip begins where a point and both its neighbours skid, and ends after a
    // point whose successor does not; v runs along it in widths.
    bool open = false;
    float v = 0.0f;
    for (int j = 0; j < count; ++j) {
        // Asking the successor to skid as well gives each strip at least two points, enough for
        // one quad.
        if (!open && skids(j - 1) && skids(j) && skids(j + 1)) {
            strips.push_back(Run{static_cast<int>(vertices.size()), 0});
            open = true;
            v = 0.0f;
        }
        if (!open)
            continue;
        const Point& p = at(j);
        const float alpha = GetAlphaAt(j);
        vertices.push_back(Vertex{p.left.x, p.left.y, p.left.z, 0.0f, v, 1.0f, 1.0f, 1.0f, alpha});
        vertices.push_back(Vertex{p.right.x, p.right.y, p.right.z, 1.0f, v, 1.0f, 1.0f, 1.0f, alpha});
        strips.back().count += 2;
        if (j + 1 < count && width > 0.0f)
            v += (Middle(at(j + 1)) - Middle(p)).Length() / width;
        if (!skids(j + 1))
            open = false;
    }
    // The caps: at the end of a run, and turned round at its start.
    caps.first = static_cast<int>(vertices.size());
    for (int j = 0; j + 1 < count; ++j) {
        if (skids(j - 1) && skids(j) && !skids(j + 1))
            AddCap(at(j), at(j + 1), GetAlphaAt(j), GetAlphaAt(j + 1), false);
        else if (!skids(j - 1) && skids(j) && skids(j + 1))
            AddCap(at(j), at(j + 1), GetAlphaAt(j), GetAlphaAt(j + 1), true);
    }
    caps.count = static_cast<int>(vertices.size()) - caps.first;
    return true;
}

bool SkidMarks::Upload()
{
    if (!gl.GenBuffersARB || !gl.BindBufferARB || !gl.BufferDataARB)
        return false;
    if (!buffer) {
        gl.GenBuffersARB(1, &buffer);
        if (!buffer)
            return false;
    }
    // Bound on every draw, even with nothing to copy, because Draw applies the vertex format next
    // and its offsets refer to the bound buffer.
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    if (!uploaded && !vertices.empty()) {
        const std::size_t bytes = vertices.size() * sizeof(Vertex);
        if (bytes > bufferBytes || !gl.BufferSubDataARB) {
            // Room for a whole ring at once, so that the marks never grow it again.
            bufferBytes = std::max(bytes, vertices.capacity() * sizeof(Vertex));
            gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bufferBytes), nullptr,
                             GL_DYNAMIC_DRAW_ARB);
        }
        gl.BufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(bytes), vertices.data());
    }
    uploaded = true;
    return true;
}

void SkidMarks::Draw()
{
    if (IsEmpty() || !bodyMaterial)
        return;
    Layout();
    if (vertices.empty() || !Upload())
        return;
    gl.Disable(GL_CULL_FACE);
    if (!strips.empty() && bodyMaterial->Apply(&params, &format))
        for (const Run& strip : strips)
            gl.DrawArrays(GL_QUAD_STRIP, strip.first, strip.count);
    if (caps.count > 0 && headMaterial && headMaterial->Apply(&params, &format))
        gl.DrawArrays(GL_QUADS, caps.first, caps.count);
    gl.Enable(GL_CULL_FACE);
}
