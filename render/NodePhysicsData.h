#pragma once
// NodePhysicsData: a node's collision description for the physics world: a box, two values the
// record carries for the world, and the node's collision shapes.
//
// Node files supply it: the packed form through the physics block of each mesh group
// (ReadPhysicsBlock, then SetFromDesc; the box is the node's mesh bounds), the text form through
// ReadText (render/NodePhysicsText.h). Car bodies get theirs from MakeBodyPhysicsData. The
// physics entities turn the shapes into actor shapes; the box and sphere types carry no data and
// take their size from the box. Copies of a node share the shapes (one reference per entry).

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "render/MeshShape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ConvexMeshShape;

// The collision data of one mesh group as node files store it.
struct PhysicsDataDesc {
    float value1 = 0.0f;
    float value2 = 0.0f;
    std::vector<PhysicsShapeDesc> shapes;
};

class NodePhysicsData {
public:
    NodePhysicsData();
    ~NodePhysicsData();
    NodePhysicsData(const NodePhysicsData&) = delete;
    NodePhysicsData& operator=(const NodePhysicsData&) = delete;

    // Drops the record's reference to every shape and empties the list.
    void ReleaseShapes();
    void Clear();
    // value1, value2 and one shape per description, made by its type; the box is the caller's.
    void SetFromDesc(const PhysicsDataDesc& desc);
    // Shares the other record's shapes; copies its values and box and clears the flag.
    void CopyFrom(const NodePhysicsData& other);
    // The physics body of a text node file (defined in render/NodePhysicsText.h).
    template <class Reader>
    void ReadText(Reader& reader);

    bool flag = false;              // false when created and when copied
    BoundingBox box;                // the node's mesh box (or the car body's box)
    float value1 = 0.0f;            // carried unchanged
    float value2 = 0.0f;            // carried unchanged
    std::vector<MeshShape*> shapes; // one reference held per entry
};

// The car body's physics data from the body node's mesh box: the box with its bottom raised by
// 12 % of its height, and one shape of shapeType without data, or for capsules (type 5) two
// capsules along the sides.
NodePhysicsData* MakeBodyPhysicsData(const BoundingBox& meshBox, std::uint32_t shapeType);

// Cooks the convex hull of points (the faces are the text file's; the hull is computed from the
// points) and creates it in shape. False after a log line when the points make no hull or no SDK
// is running: the caller then skips the shape.
bool CookConvexShape(ConvexMeshShape& shape, const std::vector<Vector3>& points, const std::vector<std::uint32_t>& faces);

// The mesh build's cooking: the cooked bytes of a hull of points, or of a triangle mesh (three
// indices per triangle). False (out untouched) when the input makes no mesh, the reason in *failure.
bool CookConvexData(const std::vector<Vector3>& points, std::vector<std::uint8_t>& out, const char** failure = nullptr);
bool CookTriangleMeshData(const std::vector<Vector3>& points, const std::vector<std::uint32_t>& indices,
                          std::vector<std::uint8_t>& out, const char** failure = nullptr);

// The physics block of a node file's mesh group, read at offset (advanced past it). The shapes'
// data point into data. False when the block runs past size.
bool ReadPhysicsBlock(const std::uint8_t* data, std::size_t size, std::size_t& offset, PhysicsDataDesc& out);
// Appends the block as node files store it (value1 is stored plus 1.0, which readers keep). False
// (nothing appended) when it holds more shapes than a 16-bit count.
bool WritePhysicsBlock(std::vector<std::uint8_t>& out, const PhysicsDataDesc& desc);
