/*
 * Gathers triangles in groups, one for each pair of material name and textured flag, then
 * measures, trims and writes them. The shape builders all end in Vertex and Triangle, and an index
 * from Vertex counts only within its own group. Raycast and Bounds read the positions as they
 * stand, so an earlier ClampTo changes their answers. WriteTo leaves the groups as they are and
 * copies them into a VrtWriter in pieces that fit its mesh limit.
 */
#include "tools/cargen/ShapeMesh.h"

#include "core/Matrix.h"
#include "tools/coursegen/VrtWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kShapePi = 3.14159265f;

}  // namespace

// The name and the flag are matched together, so one name can own two groups. Groups are only
// appended here, so an index handed out earlier still fits after later calls; a reference into
// groups may not, since the vector can move its storage.
int ShapeMesh::Material(const std::string& name, bool textured)
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].material == name && groups[i].textured == textured)
            return int(i);
    }
    Group& group = groups.emplace_back();
    group.material = name;
    group.textured = textured;
    return int(groups.size() - 1);
}

// Adds a new point even when an equal one exists; triangles share a vertex only where the caller
// reuses its index.
int ShapeMesh::Vertex(int material, const Vector3& position, const Vector3& normal, const Vector2& uv)
{
    std::vector<ShapeMesh::Point>& vertices = groups[std::size_t(material)].vertices;
    vertices.push_back({position, normal, uv});
    return int(vertices.size() - 1);
}

void ShapeMesh::Triangle(int material, int a, int b, int c)
{
    groups[std::size_t(material)].indices.insert(groups[std::size_t(material)].indices.end(), {a, b, c});
}

// Cuts the quad along a-c, so one whose corners are not in a plane folds on that diagonal.
void ShapeMesh::Quad(int material, const ShapeMesh::Point& a, const ShapeMesh::Point& b, const ShapeMesh::Point& c,
                     const ShapeMesh::Point& d)
{
    const int ia = Vertex(material, a.position, a.normal, a.uv);
    const int ib = Vertex(material, b.position, b.normal, b.uv);
    const int ic = Vertex(material, c.position, c.normal, c.uv);
    const int id = Vertex(material, d.position, d.normal, d.uv);
    Triangle(material, ia, ib, ic);
    Triangle(material, ia, ic, id);
}

void ShapeMesh::FlatQuad(int material, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    Vector3 normal = Vector3::Cross(b - a, c - a);
    // With a and b in one place the first cross product is zero, and the triangle a-c-d supplies
    // the normal instead. A quad with no area in either half gets the upward normal, as a zero
    // vector has no direction to normalize.
    if (!normal.IsNonZero())
        normal = Vector3::Cross(c - a, d - a);
    normal = normal.IsNonZero() ? normal.Normalized() : Vector3(0.0f, 0.0f, 1.0f);
    Quad(material, {a, normal, Vector2(0.0f, 0.0f)}, {b, normal, Vector2(1.0f, 0.0f)}, {c, normal, Vector2(1.0f, 1.0f)},
         {d, normal, Vector2(0.0f, 1.0f)});
}

// Each face names its corners counter-clockwise seen from outside, and FlatQuad takes the normal
// from that order. A frame that mirrors would turn the faces inward.
void ShapeMesh::Box(int material, const Matrix4& frame, const Vector3& half)
{
    auto corner = [&](float x, float y, float z) { return frame.TransformPoint(Vector3(x * half.x, y * half.y, z * half.z)); };
    FlatQuad(material, corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1));
    FlatQuad(material, corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), corner(-1, -1, -1));
    FlatQuad(material, corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1));
    FlatQuad(material, corner(1, 1, -1), corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1));
    FlatQuad(material, corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1));
    FlatQuad(material, corner(-1, 1, -1), corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1));
}

void ShapeMesh::Cylinder(int material, const Vector3& base, const Vector3& axis, float length, float radius, int segments)
{
    // Two directions across the axis.
    const Vector3 helper = std::fabs(axis.z) < 0.9f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(1.0f, 0.0f, 0.0f);
    // The helper is chosen away from the axis, so this product cannot vanish. With a unit axis, u,
    // v and axis are right-handed, and the angle below runs counter-clockwise seen from the top.
    const Vector3 u = Vector3::Cross(axis, helper).Normalized();
    const Vector3 v = Vector3::Cross(axis, u);
    const Vector3 top = base + axis * length;
    const int baseHub = Vertex(material, base, -axis);
    const int topHub = Vertex(material, top, axis);
    std::vector<int> ring0, ring1, cap0, cap1;
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kShapePi * float(i) / float(segments);
        const Vector3 d = u * std::cos(a) + v * std::sin(a);
        // Each rim point is stored once with the outward normal for the side and once with the
        // axis normal for the cap, which keeps the edge sharp in shading. Eight segments make 4 x
        // 8 + 2 = 34 vertices.
        ring0.push_back(Vertex(material, base + d * radius, d));
        ring1.push_back(Vertex(material, top + d * radius, d));
        cap0.push_back(Vertex(material, base + d * radius, -axis));
        cap1.push_back(Vertex(material, top + d * radius, axis));
    }
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        Triangle(material, ring0[std::size_t(i)], ring0[std::size_t(j)], ring1[std::size_t(j)]);
        Triangle(material, ring0[std::size_t(i)], ring1[std::size_t(j)], ring1[std::size_t(i)]);
        Triangle(material, baseHub, cap0[std::size_t(j)], cap0[std::size_t(i)]);
        Triangle(material, topHub, cap1[std::size_t(i)], cap1[std::size_t(j)]);
    }
}

// The distance counts lengths of dir: with dir (2, 0, 0) a surface 10 m away gives 5. hit is
// written only when something is met, so after false it holds what the caller put there.
bool ShapeMesh::Raycast(const Vector3& origin, const Vector3& dir, Hit& hit, bool (*accept)(const std::string&)) const
{
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        if (accept && !accept(group.material))
            continue;
        for (std::size_t t = 0; t + 2 < group.indices.size(); t += 3) {
            const ShapeMesh::Point& a = group.vertices[std::size_t(group.indices[t])];
            const ShapeMesh::Point& b = group.vertices[std::size_t(group.indices[t + 1])];
            const ShapeMesh::Point& c = group.vertices[std::size_t(group.indices[t + 2])];
            // Moeller-Trumbore, both faces.
            const Vector3 e1 = b.position - a.position, e2 = c.position - a.position;
            const Vector3 p = Vector3::Cross(dir, e2);
            const float det = Vector3::Dot(e1, p);
            // A determinant near zero means a ray parallel to the triangle or a triangle without
            // area; dividing by it would give useless numbers.
            if (std::fabs(det) < 1e-12f)
                continue;
            const float inv = 1.0f / det;
            const Vector3 s = origin - a.position;
            const float u = Vector3::Dot(s, p) * inv;
            if (u < 0.0f || u > 1.0f)
                continue;
            const Vector3 q = Vector3::Cross(s, e1);
            const float v = Vector3::Dot(dir, q) * inv;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float distance = Vector3::Dot(e2, q) * inv;
            if (distance <= 0.0f || distance >= best)
                continue;
            best = distance;
            found = true;
            hit.distance = distance;
            hit.position = origin + dir * distance;
            // u and v are the weights of b and c, and a takes the rest: u = v = 0.25 gives a half.
            // Normals that cancel out fall back to the triangle's own.
            Vector3 normal = a.normal * (1.0f - u - v) + b.normal * u + c.normal * v;
            if (!normal.IsNonZero())
                normal = Vector3::Cross(e1, e2);
            hit.normal = normal.Normalized();
            hit.material = int(g);
        }
    }
    return found;
}

BoundingBox ShapeMesh::Bounds() const
{
    BoundingBox box = BoundingBox::Empty();
    for (const Group& group : groups) {
        for (const ShapeMesh::Point& v : group.vertices)
            box = BoundingBox::Extend(box, v.position);
    }
    return box;
}

// Each axis is clamped by itself and normals stay as they were, so a triangle wholly beyond a face
// is flattened onto it, not removed. std::clamp needs min no greater than max.
void ShapeMesh::ClampTo(const BoundingBox& box)
{
    for (Group& group : groups) {
        for (Point& v : group.vertices) {
            v.position.x = std::clamp(v.position.x, box.min.x, box.max.x);
            v.position.y = std::clamp(v.position.y, box.min.y, box.max.y);
            v.position.z = std::clamp(v.position.z, box.min.z, box.max.z);
        }
    }
}

int ShapeMesh::TriangleCount() const
{
    std::size_t count = 0;
    for (const Group& group : groups)
        count += group.indices.size() / 3;
    return int(count);
}

int ShapeMesh::VertexCount() const
{
    std::size_t count = 0;
    for (const Group& group : groups)
        count += group.vertices.size();
    return int(count);
}

void ShapeMesh::WriteTo(VrtWriter& out) const
{
    for (const Group& group : groups) {
        if (group.indices.empty())
            continue;
        const int material = out.Material(group.material);
        // A group larger than one mesh holds goes in pieces of whole triangles.
        std::vector<int> written(group.vertices.size(), -1);
        std::size_t used = 0;
        for (std::size_t t = 0; t + 2 < group.indices.size(); t += 3) {
            // Assumes the next triangle brings three new vertices, so a piece may close a little
            // early but cannot pass the limit. Forgetting the written indices makes the new piece
            // store its own copies of shared vertices.
            if (used + 3 > VrtWriter::kMaxMeshVertices || t == 0) {
                std::fill(written.begin(), written.end(), -1);
                out.ReserveVertices(material, std::min(group.vertices.size(), VrtWriter::kMaxMeshVertices), group.textured);
                used = 0;
            }
            int index[3];
            for (int k = 0; k < 3; ++k) {
                const std::size_t source = std::size_t(group.indices[t + std::size_t(k)]);
                if (written[source] < 0) {
                    const ShapeMesh::Point& v = group.vertices[source];
                    written[source] = out.AddVertex(material, v.position, v.normal, v.uv, group.textured);
                    ++used;
                }
                index[k] = written[source];
            }
            out.AddTriangle(material, index[0], index[1], index[2], group.textured);
        }
    }
}
