#pragma once
// Collision shapes of scene-graph nodes: what the physics world needs to put a node's collision
// geometry into a scene.
//
// A PhysicsShapeDesc describes one shape as node files and the mesh build give it; CreateMeshShape
// makes the shape of its type and MeshShape::Create fills it from the description. Convex and
// triangle meshes are rebuilt in the process's physics SDK from their cooked bytes at that moment
// and released with the last reference to the shape; capsules keep their size and placement;
// every other type is a plain MeshShape without data (the physics entities give it a box or a
// sphere from the node's bounds). Shapes are shared, reference-counted objects held by the nodes'
// NodePhysicsData.
//
//   MeshShape* shape = CreateMeshShape(desc.type);
//   shape->Create(desc);          // a failed mesh creation leaves the mesh pointer null

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "core/RefObject.h"

#include <cstdint>

class ConvexMesh;
class NodePhysicsLink;
class PhysicsSdk;
class TriangleMesh;

// Shape types of node physics data.
enum MeshShapeType : std::uint32_t {
    kShapeBox = 1,       // a box from the node's bounds (no data)
    kShapeSphere = 2,    // a sphere from the node's bounds (no data)
    kShapeConvex = 3,
    kShapeTriangleMesh = 4,
    kShapeCapsule = 5,
};

struct PhysicsShapeDesc {
    std::uint32_t type = 0;               // MeshShapeType; other values: a shape without data
    std::uint32_t flag = 0;               // a triangle mesh keeps it as its surface value
    std::uint32_t dataSize = 0;           // bytes of cooked data
    const std::uint8_t* data = nullptr;   // the cooked mesh (not owned)
    Quaternion orientation{1, 0, 0, 0};
    Vector3 position{0, 0, 0};
    float radius = 0.0f;                  // capsules
    float height = 0.0f;                  // capsules
};

class MeshShape : public RefObject {
public:
    explicit MeshShape(std::uint32_t type) : type(type) {}

    // Fills the shape from its description; the plain shape keeps nothing.
    virtual void Create(const PhysicsShapeDesc& desc);

    std::uint32_t type;
};

class ConvexMeshShape final : public MeshShape {
public:
    ConvexMeshShape() : MeshShape(kShapeConvex) {}
    ~ConvexMeshShape() override;
    void Create(const PhysicsShapeDesc& desc) override;

    ConvexMesh* convexMesh = nullptr;  // null until created, or when the cooked bytes were refused
    PhysicsSdk* sdk = nullptr;         // the SDK that made it
};

class TriMeshShape final : public MeshShape {
public:
    TriMeshShape() : MeshShape(kShapeTriangleMesh) {}
    ~TriMeshShape() override;
    void Create(const PhysicsShapeDesc& desc) override;

    std::uint32_t surface = 0;               // reported by ray casts that hit the mesh
    TriangleMesh* triangleMesh = nullptr;    // null until created, or when the cooked bytes were refused
    NodePhysicsLink* owner = nullptr;        // the node whose physics data holds it, set by the entities
    PhysicsSdk* sdk = nullptr;               // the SDK that made it
};

class CapsuleShape final : public MeshShape {
public:
    CapsuleShape() : MeshShape(kShapeCapsule) {}
    void Create(const PhysicsShapeDesc& desc) override;

    Matrix4 transform = Matrix4::Identity();  // translation(position) x rotation(orientation)
    float radius = 0.0f;                     // m
    float height = 0.0f;                     // m between the two sphere centres, along local y
};

// A new shape of the type's class (a plain MeshShape for types without data), one reference held
// by the caller.
MeshShape* CreateMeshShape(std::uint32_t type);
