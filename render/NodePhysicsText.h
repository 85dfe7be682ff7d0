#pragma once
// The physics body of a text node file: NodePhysicsData::ReadText and the convex cooking of
// its points and faces.
//
// After the type line: value1 and value2, then a shape type t. t = 3: a count, then that many
// convex shapes, each a point count with its points and a face count with its faces, cooked at
// load time; a shape whose points make no hull is skipped with a log line. t = 5: a count, then
// that many capsules (radius, height, orientation x y z w, position). t = 4: nothing more (text
// files carry no triangle meshes). Any other t: one shape of that type without data.
//
// Reader is the line reader of text node files (TextReader): ReadFloat, ReadInt, ReadQuaternion,
// ReadVector, ReadPoint and ReadFace(std::uint16_t[3]); each reads one line and throws Error
// when the line does not hold what it should.

#include "render/MeshShape.h"
#include "render/NodePhysicsData.h"

#include <cstdint>
#include <vector>

// Reads the lines of one convex shape: a point count with its points, a face count with its faces.
template <class Reader>
void ReadConvexShapeLines(Reader& reader, std::vector<Vector3>& points, std::vector<std::uint32_t>& faces)
{
    for (int count = reader.ReadInt(), i = 0; i < count; ++i)
        points.push_back(reader.ReadPoint());
    for (int count = reader.ReadInt(), i = 0; i < count; ++i) {
        std::uint16_t face[3];
        reader.ReadFace(face);
        faces.insert(faces.end(), {face[0], face[1], face[2]});
    }
}

// Reads one convex shape (points, then faces) and cooks it into shape; false when it was skipped.
template <class Reader>
bool CookConvexShape(ConvexMeshShape& shape, Reader& reader)
{
    std::vector<Vector3> points;
    std::vector<std::uint32_t> faces;
    ReadConvexShapeLines(reader, points, faces);
    return CookConvexShape(shape, points, faces);
}

template <class Reader>
void NodePhysicsData::ReadText(Reader& reader)
{
    ReleaseShapes();
    value1 = reader.ReadFloat();
    value2 = reader.ReadFloat();
    int type = reader.ReadInt();
    if (type == kShapeConvex) {
        for (int count = reader.ReadInt(), i = 0; i < count; ++i) {
            // The lines are read before the shape exists: a read that throws leaves nothing behind.
            std::vector<Vector3> points;
            std::vector<std::uint32_t> faces;
            ReadConvexShapeLines(reader, points, faces);
            auto* shape = new ConvexMeshShape();
            if (CookConvexShape(*shape, points, faces))
                shapes.push_back(shape);
            else
                shape->Release();
        }
    } else if (type == kShapeCapsule) {
        for (int count = reader.ReadInt(), i = 0; i < count; ++i) {
            PhysicsShapeDesc desc;
            desc.type = kShapeCapsule;
            desc.radius = reader.ReadFloat();
            desc.height = reader.ReadFloat();
            desc.orientation = reader.ReadQuaternion();
            desc.position = reader.ReadVector();
            auto* shape = new CapsuleShape();
            shape->Create(desc);
            shapes.push_back(shape);
        }
    } else if (type != kShapeTriangleMesh) {
        MeshShape* shape = CreateMeshShape(std::uint32_t(type));
        shape->Create(PhysicsShapeDesc{});
        shapes.push_back(shape);
    }
}
