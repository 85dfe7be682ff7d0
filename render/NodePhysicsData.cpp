#include "render/NodePhysicsData.h"

#include "render/UserStream.h"

#include "core/Log.h"
#include "platform/Physics.h"

#include <cstring>
#include <limits>

static_assert(sizeof(Vector3) == 12, "points are handed to the cooking as packed floats");

namespace {

constexpr float kPhysicsInfinity = std::numeric_limits<float>::infinity();
// Size of one shape record of a physics block before its cooked data.
constexpr std::size_t kShapeRecordSize = 46;

// A bounded little-endian reader over a file image.
struct Cursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    bool failed = false;

    const std::uint8_t* Take(std::size_t n)
    {
        if (failed || offset > size || size - offset < n) {
            failed = true;
            return nullptr;
        }
        const std::uint8_t* p = data + offset;
        offset += n;
        return p;
    }
    std::uint32_t U32()
    {
        const std::uint8_t* p = Take(4);
        return p ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24 : 0;
    }
    std::uint16_t U16()
    {
        const std::uint8_t* p = Take(2);
        return p ? std::uint16_t(p[0] | p[1] << 8) : 0;
    }
    std::uint8_t U8()
    {
        const std::uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    float F32()
    {
        std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
};

void Put(std::vector<std::uint8_t>& out, const void* bytes, std::size_t n)
{
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    out.insert(out.end(), b, b + n);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    Put(out, b, 4);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    Put(out, b, 2);
}

void PutF32(std::vector<std::uint8_t>& out, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

void CopyStream(const UserStream& stream, std::vector<std::uint8_t>& out)
{
    out.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
}

}  // namespace

NodePhysicsData::NodePhysicsData() : box{{kPhysicsInfinity, kPhysicsInfinity, kPhysicsInfinity}, {-kPhysicsInfinity, -kPhysicsInfinity, -kPhysicsInfinity}} {}

NodePhysicsData::~NodePhysicsData() { Clear(); }

void NodePhysicsData::ReleaseShapes()
{
    // The list is emptied with the references: entries left behind would point at freed shapes.
    for (MeshShape* shape : shapes)
        shape->Release();
    shapes.clear();
}

void NodePhysicsData::Clear()
{
    ReleaseShapes();
    shapes.shrink_to_fit();
}

void NodePhysicsData::SetFromDesc(const PhysicsDataDesc& desc)
{
    value1 = desc.value1;
    value2 = desc.value2;
    for (const PhysicsShapeDesc& shapeDesc : desc.shapes) {
        MeshShape* shape = CreateMeshShape(shapeDesc.type);
        shape->Create(shapeDesc);
        shapes.push_back(shape);
    }
}

void NodePhysicsData::CopyFrom(const NodePhysicsData& other)
{
    if (&other == this)
        return;
    ReleaseShapes();
    flag = false;
    value1 = other.value1;
    value2 = other.value2;
    box = other.box;
    for (MeshShape* shape : other.shapes) {
        shape->AddRef();
        shapes.push_back(shape);
    }
}

NodePhysicsData* MakeBodyPhysicsData(const BoundingBox& meshBox, std::uint32_t shapeType)
{
    auto* data = new NodePhysicsData();
    data->box = meshBox;
    data->box.min.z += 0.12f * (meshBox.max.z - meshBox.min.z);
    if (shapeType != kShapeCapsule) {
        data->shapes.push_back(CreateMeshShape(shapeType));
        return data;
    }
    const float radius = 0.1f;
    const float height = (meshBox.max.y - meshBox.min.y) - 0.2f;
    const float middleY = (meshBox.min.y + meshBox.max.y) / 2;
    for (float x : {meshBox.min.x + 0.1f, meshBox.max.x - 0.1f}) {
        auto* capsule = new CapsuleShape();
        capsule->radius = radius;
        capsule->height = height;
        capsule->transform = Matrix4::FromPose(Vector3{x, middleY, 0.3f}, Quaternion{1, 0, 0, 0});
        data->shapes.push_back(capsule);
    }
    return data;
}

bool CookConvexShape(ConvexMeshShape& shape, const std::vector<Vector3>& points, const std::vector<std::uint32_t>& faces)
{
    ConvexMeshDesc desc;
    desc.pointCount = std::uint32_t(points.size());
    desc.points = points.data();
    desc.triangleCount = std::uint32_t(faces.size() / 3);
    desc.triangles = faces.data();
    UserStream cooked;
    const char* failure = nullptr;
    if (!CookConvexMesh(desc, cooked, &failure)) {
        LogError("NodePhysicsData: convex shape skipped; points=%u reason=%s", desc.pointCount, failure);
        return false;
    }
    // The SDK reads exactly what the cooking wrote, not the stream's spare capacity.
    PhysicsShapeDesc shapeDesc;
    shapeDesc.type = kShapeConvex;
    shapeDesc.data = cooked.GetBuffer();
    shapeDesc.dataSize = cooked.GetLength();
    shape.Create(shapeDesc);
    if (!shape.convexMesh) {
        LogError("NodePhysicsData: convex shape skipped; points=%u reason=%s", desc.pointCount,
                 GetPhysicsSdk() ? "mesh refused" : "no physics SDK");
        return false;
    }
    return true;
}

bool CookConvexData(const std::vector<Vector3>& points, std::vector<std::uint8_t>& out, const char** failure)
{
    ConvexMeshDesc desc;
    desc.pointCount = std::uint32_t(points.size());
    desc.points = points.data();
    UserStream cooked;
    if (!CookConvexMesh(desc, cooked, failure))
        return false;
    CopyStream(cooked, out);
    return true;
}

bool CookTriangleMeshData(const std::vector<Vector3>& points, const std::vector<std::uint32_t>& indices,
                          std::vector<std::uint8_t>& out, const char** failure)
{
    TriangleMeshDesc desc;
    desc.pointCount = std::uint32_t(points.size());
    desc.points = points.data();
    desc.triangleCount = std::uint32_t(indices.size() / 3);
    desc.triangles = indices.data();
    UserStream cooked;
    if (!CookTriangleMesh(desc, cooked, failure))
        return false;
    CopyStream(cooked, out);
    return true;
}

bool ReadPhysicsBlock(const std::uint8_t* data, std::size_t size, std::size_t& offset, PhysicsDataDesc& out)
{
    Cursor in{data, size, offset};
    out.value1 = in.F32();
    out.value2 = in.F32();
    std::uint16_t count = in.U16();
    out.shapes.clear();
    for (std::uint16_t i = 0; i < count && !in.failed; ++i) {
        if (size - in.offset < kShapeRecordSize) {
            in.failed = true;
            break;
        }
        PhysicsShapeDesc shape;
        shape.type = in.U16();
        shape.dataSize = in.U32();
        shape.flag = in.U8();
        in.Take(3);
        shape.radius = in.F32();
        shape.height = in.F32();
        float x = in.F32(), y = in.F32(), z = in.F32(), w = in.F32();
        shape.orientation = Quaternion{w, x, y, z};
        float px = in.F32(), py = in.F32(), pz = in.F32();
        shape.position = Vector3{px, py, pz};
        shape.data = in.Take(shape.dataSize);
        out.shapes.push_back(shape);
    }
    if (in.failed)
        return false;
    offset = in.offset;
    return true;
}

bool WritePhysicsBlock(std::vector<std::uint8_t>& out, const PhysicsDataDesc& desc)
{
    if (desc.shapes.size() > std::numeric_limits<std::uint16_t>::max())
        return false;
    PutF32(out, desc.value1 + 1.0f);
    PutF32(out, desc.value2);
    PutU16(out, std::uint16_t(desc.shapes.size()));
    for (const PhysicsShapeDesc& shape : desc.shapes) {
        PutU16(out, std::uint16_t(shape.type));
        PutU32(out, shape.data ? shape.dataSize : 0);
        const std::uint8_t flagAndPadding[4] = {std::uint8_t(shape.flag), 0, 0, 0};
        Put(out, flagAndPadding, 4);
        PutF32(out, shape.radius);
        PutF32(out, shape.height);
        for (float v : {shape.orientation.x, shape.orientation.y, shape.orientation.z, shape.orientation.w})
            PutF32(out, v);
        for (float v : {shape.position.x, shape.position.y, shape.position.z})
            PutF32(out, v);
        if (shape.data)
            Put(out, shape.data, shape.dataSize);
    }
    return true;
}
