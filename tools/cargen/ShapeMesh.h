#pragma once
// ShapeMesh: a car part's triangles held in memory while the generator shapes it, then written
// into a text mesh export. Besides adding geometry it answers where a ray meets the surface, so
// that what lies on a body (lamps, the livery, decal placements, the grille) can be laid onto its
// curves instead of floating over them:
//
//     ShapeMesh body;
//     const int paint = body.Material("material.car.body");
//     const int a = body.Vertex(paint, p0, n0), b = ..., c = ...;
//     body.Triangle(paint, a, b, c);              // counter-clockwise seen from outside
//     ShapeMesh::Hit hit;
//     if (body.Raycast(Vector3(2, 0, 0.5f), Vector3(-1, 0, 0), hit)) ...   // the right side's surface
//     body.WriteTo(out);                          // a VrtWriter; one mesh per material
//
// Vertices keep their normals; a hit interpolates them, so a skin laid over a curved panel shades
// as the panel does.

#include "core/MathGeometry.h"
#include "core/Vector.h"

#include <string>
#include <vector>

class VrtWriter;

class ShapeMesh {
public:
    struct Point {
        Vector3 position;
        Vector3 normal;
        Vector2 uv;
    };
    struct Group {
        std::string material;
        bool textured = false;
        std::vector<Point> vertices;
        std::vector<int> indices;
    };
    struct Hit {
        Vector3 position;
        Vector3 normal;   // interpolated from the vertices', unit length
        float distance = 0.0f;
        int material = -1;
    };

    // The index of a material's group (textured groups carry texture coordinates), made on first
    // use.
    int Material(const std::string& name, bool textured = false);
    int Vertex(int material, const Vector3& position, const Vector3& normal, const Vector2& uv = Vector2());
    void Triangle(int material, int a, int b, int c);
    // A quad a-b-c-d, counter-clockwise seen from the side it faces, with the normals given.
    void Quad(int material, const Point& a, const Point& b, const Point& c, const Point& d);
    // A flat quad with its own normal.
    void FlatQuad(int material, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
    // A closed box of half sizes half in frame.
    void Box(int material, const Matrix4& frame, const Vector3& half);
    // A closed cylinder along axis (unit) from base, of radius, with segments sides and flat ends.
    void Cylinder(int material, const Vector3& base, const Vector3& axis, float length, float radius, int segments);

    // The nearest crossing of the ray origin + t dir (t > 0) with a triangle of the groups for
    // which accept(material) holds (every group without a filter).
    bool Raycast(const Vector3& origin, const Vector3& dir, Hit& hit, bool (*accept)(const std::string&) = nullptr) const;

    BoundingBox Bounds() const;
    // Moves every vertex outside box onto its nearest face.
    void ClampTo(const BoundingBox& box);
    int TriangleCount() const;
    int VertexCount() const;
    const std::vector<Group>& Groups() const { return groups; }
    std::vector<Group>& MutableGroups() { return groups; }

    // Every group as meshes of out's materials of the same names.
    void WriteTo(VrtWriter& out) const;

private:
    std::vector<Group> groups;
};
