#include "render/MeshShape.h"

#include "render/UserStream.h"

#include "platform/Physics.h"

void MeshShape::Create(const PhysicsShapeDesc&) {}

// The SDK may have been replaced or shut down since a mesh was made; its meshes went with it.
ConvexMeshShape::~ConvexMeshShape()
{
    if (convexMesh && sdk == GetPhysicsSdk())
        sdk->ReleaseConvexMesh(convexMesh);
}

void ConvexMeshShape::Create(const PhysicsShapeDesc& desc)
{
    sdk = GetPhysicsSdk();
    if (!sdk)
        return;
    UserStream in(desc.data, desc.dataSize);
    convexMesh = sdk->CreateConvexMesh(in);
}

TriMeshShape::~TriMeshShape()
{
    if (triangleMesh && sdk == GetPhysicsSdk())
        sdk->ReleaseTriangleMesh(triangleMesh);
}

void TriMeshShape::Create(const PhysicsShapeDesc& desc)
{
    surface = desc.flag;
    sdk = GetPhysicsSdk();
    if (!sdk)
        return;
    UserStream in(desc.data, desc.dataSize);
    triangleMesh = sdk->CreateTriangleMesh(in);
}

void CapsuleShape::Create(const PhysicsShapeDesc& desc)
{
    transform = Matrix4::FromPose(desc.position, desc.orientation);
    radius = desc.radius;
    height = desc.height;
}

MeshShape* CreateMeshShape(std::uint32_t type)
{
    switch (type) {
    case kShapeConvex:
        return new ConvexMeshShape();
    case kShapeTriangleMesh:
        return new TriMeshShape();
    case kShapeCapsule:
        return new CapsuleShape();
    default:
        return new MeshShape(type);
    }
}
