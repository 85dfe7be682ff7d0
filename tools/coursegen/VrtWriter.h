#pragma once
// VrtWriter: writes a text mesh export (".vrt", version 3) as the modelling tools would: the
// material table, the locators with their attributes, one mesh per material (a new one whenever a
// mesh reaches the 16-bit vertex limit), the lights, and the physics: type 0 (the mesh build cooks
// the meshes of collidable materials), or type 1 with two values and a shape type without data.
//
//     VrtWriter out;
//     const int road = out.Material("material.course.road");
//     out.AddQuad(road, a, b, c, d);                      // counter-clockwise seen from above
//     out.AddLocator("Grid01", frame);
//     out.AddLight(Vector3(-0.4f, -0.3f, -0.87f));
//     out.Save("Asset/Course/HarbourLoop/MergeCore.vrt");
//
// Numbers are written with a fixed number of decimals and trailing zeros dropped, so the same
// geometry always gives the same text.

#include "core/Matrix.h"
#include "core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

class VrtWriter {
public:
    static constexpr std::size_t kMaxMeshVertices = 60000;  // below the node file's 16-bit count

    // The index of a material (a dotted data path), added on first use.
    int Material(const std::string& name);

    void AddLocator(const std::string& name, const Matrix4& frame, const std::vector<std::string>& attributes = {});
    // A light shining in direction.
    void AddLight(const Vector3& direction);
    // Physics type 1: the two values (the first is a movable object's mass) and one shape of a
    // type that takes its size from the node's bounds (1 box, 2 sphere).
    void SetPhysicsShape(float value1, float value2, int shapeType);
    // Physics type 1 with one convex hull round points (in the node's frame) as its shape.
    void SetPhysicsHull(float value1, float value2, const std::vector<Vector3>& points);

    // A vertex of the current mesh of material (textured meshes carry one texture set); its index.
    int AddVertex(int material, const Vector3& position, const Vector3& normal, const Vector2& uv = Vector2(),
                  bool textured = false);
    // A triangle of three vertices made by AddVertex for the same material, with no mesh change
    // between them (ReserveVertices first when sharing vertices).
    void AddTriangle(int material, int a, int b, int c, bool textured = false);
    // Makes sure the current mesh of material has room for count more vertices.
    void ReserveVertices(int material, std::size_t count, bool textured = false);
    // A flat quad a-b-c-d, counter-clockwise seen from the side its normal faces.
    void AddQuad(int material, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);
    // A closed box of half sizes half in frame (its six faces facing out).
    void AddBox(int material, const Matrix4& frame, const Vector3& half);

    int GetTriangleCount() const;
    std::string Text() const;
    // Writes the text through the safe writer; false (logged) when it cannot be written.
    bool Save(const std::string& path) const;

private:
    struct MeshData {
        int material = 0;
        bool textured = false;
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;
        std::vector<Vector2> uvs;
        std::vector<std::uint16_t> indices;
    };
    struct LocatorData {
        std::string name;
        Matrix4 frame;
        std::vector<std::string> attributes;
    };

    MeshData& Current(int material, bool textured, std::size_t room);

    std::vector<std::string> materials;
    std::vector<LocatorData> locators;
    std::vector<MeshData> meshes;
    std::vector<Vector3> lights;
    bool shapePhysics = false;
    float physicsValues[2] = {0.0f, 0.0f};
    int physicsShape = 0;
    std::vector<Vector3> hullPoints;   // the convex shape's (type 3)
};

// "%.3f" (or the given decimals) without trailing zeros; "-0" is written "0".
std::string FormatNumber(double value, int decimals = 3);
