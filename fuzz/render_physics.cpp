// Node physics data from outside input: the physics block of a node file, the shapes made from
// it, and the bytes taken as cooked meshes.

#include "render/NodePhysicsData.h"
#include "render/UserStream.h"

#include "platform/Physics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PhysicsSdk* sdk = [] {
        PhysicsSdk* created = NewPhysicsSdk();
        SetPhysicsSdk(created);
        return created;
    }();

    PhysicsDataDesc desc;
    std::size_t offset = 0;
    if (ReadPhysicsBlock(data, size, offset, desc)) {
        NodePhysicsData physics;
        physics.SetFromDesc(desc);
    }

    UserStream convexBytes(data, std::uint32_t(size));
    if (ConvexMesh* mesh = sdk->CreateConvexMesh(convexBytes))
        sdk->ReleaseConvexMesh(mesh);
    UserStream meshBytes(data, std::uint32_t(size));
    if (TriangleMesh* mesh = sdk->CreateTriangleMesh(meshBytes))
        sdk->ReleaseTriangleMesh(mesh);
    return 0;
}
