/*
 * Tests collision shapes, the physics record that holds them, and the text and binary forms the
 * record is filled from. PhysicsDataDesc stands in the middle of the binary path: the block
 * functions carry it to and from bytes, and SetFromDesc turns it into reference-counted shapes.
 * The text path instead pulls lines from a reader passed to ReadText. Tests that cook or create
 * meshes use a fixture that installs the process-wide SDK first. The last test covers the bind
 * pose and influences copied for skinned vertices.
 */
#include "render/BoneWeightList.h"
#include "render/MeshShape.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsText.h"

#include "core/Error.h"
#include "core/Log.h"
#include "platform/Physics.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The process's physics SDK for the duration of a test.
class WithPhysicsSdk : public testing::Test {
protected:
    void SetUp() override
    {
        sdk.reset(NewPhysicsSdk());
        SetPhysicsSdk(sdk.get());
    }
    // Runs before the fixture's unique_ptr destroys the SDK, so the process-wide pointer never
    // refers to a dead object.
    void TearDown() override { SetPhysicsSdk(nullptr); }

    std::unique_ptr<PhysicsSdk> sdk;
};

// A line reader over a list of lines, failing as the text node reader does.
class LineReader {
public:
    explicit LineReader(std::vector<std::string> lines) : lines(std::move(lines)) {}

    int ReadInt()
    {
        // Left unset because Scan either fills it or throws.
        int v;
        Scan("%d", 1, "integer", &v);
        return v;
    }
    float ReadFloat()
    {
        float v;
        Scan("%f", 1, "float", &v);
        return v;
    }
    Vector3 ReadPoint() { return ReadThree("point"); }
    Vector3 ReadVector() { return ReadThree("vector"); }
    Quaternion ReadQuaternion()
    {
        Quaternion q;
        // The text order is x, y, z, w, so "0 0 0 1" is no rotation.
        Scan("%f %f %f %f", 4, "quaternion", &q.x, &q.y, &q.z, &q.w);
        return q;
    }
    void ReadFace(std::uint16_t face[3])
    {
        // The %hd conversion needs signed shorts. The cast afterwards keeps the bits, so -1
        // becomes 65535.
        short a, b, c;
        Scan("%hd %hd %hd", 3, "face", &a, &b, &c);
        face[0] = std::uint16_t(a);
        face[1] = std::uint16_t(b);
        face[2] = std::uint16_t(c);
    }

    // Index of the first unread line. Tests read it to see how much of the input was consumed.
    std::size_t next = 0;

private:
    Vector3 ReadThree(const char* what)
    {
        Vector3 v;
        Scan("%f %f %f", 3, what, &v.x, &v.y, &v.z);
        return v;
    }
    template <typename... T>
    void Scan(const char* format, int wanted, const char* what, T*... values)
    {
        // The bounds check has to come first. An empty line makes sscanf return EOF, which is
        // negative and so also below the wanted count. The error counts lines from 1.
        if (next >= lines.size() || std::sscanf(lines[next].c_str(), format, values...) < wanted)
            throw Error("Can't read %s at line %d", what, int(next + 1));
        // Moves on only after a successful read, so after an error it still points at the
        // offending line.
        ++next;
    }

    std::vector<std::string> lines;
};

std::vector<std::string> CubeLines(float half)
{
    std::vector<std::string> lines = {"8"};
    for (int i = 0; i < 8; ++i) {
        char line[64];
        // The bits of i choose the signs of x, y and z: i = 5 gives (+half, -half, +half), and the
        // eight values give the eight corners.
        std::snprintf(line, sizeof line, "%g %g %g", i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
        lines.push_back(line);
    }
    // Two triangles are enough for the reader to step over; together with both counts the list is
    // 12 lines long.
    lines.push_back("2");
    lines.push_back("0 1 3");
    lines.push_back("0 3 2");
    return lines;
}

TEST(MeshShapeTest, ShapesAreMadeByType)
{
    // Types 1, 2 and 77 get a shape of none of the three special classes, yet keep their number.
    // An unknown type is therefore not an error and not null.
    struct Case {
        std::uint32_t type;
        bool convex, mesh, capsule;
    } cases[] = {{1, false, false, false}, {2, false, false, false}, {3, true, false, false},
                 {4, false, true, false},  {5, false, false, true},  {77, false, false, false}};
    for (const Case& c : cases) {
        MeshShape* shape = CreateMeshShape(c.type);
        EXPECT_EQ(shape->type, c.type);
        EXPECT_EQ(dynamic_cast<ConvexMeshShape*>(shape) != nullptr, c.convex) << c.type;
        EXPECT_EQ(dynamic_cast<TriMeshShape*>(shape) != nullptr, c.mesh) << c.type;
        EXPECT_EQ(dynamic_cast<CapsuleShape*>(shape) != nullptr, c.capsule) << c.type;
        // An empty description must be accepted by each shape class, and here without any SDK
        // installed.
        shape->Create(PhysicsShapeDesc{});
        EXPECT_EQ(shape->Release(), 0);
    }
}

TEST(MeshShapeTest, CapsulePlacementIsTranslationTimesRotation)
{
    CapsuleShape capsule;
    PhysicsShapeDesc desc;
    desc.type = kShapeCapsule;
    desc.position = {1, 2, 3};
    desc.radius = 0.5f;
    desc.height = 2.0f;
    capsule.Create(desc);
    // Elements 12 to 14 hold the translation, so the matrix is stored column by column.
    EXPECT_EQ(capsule.transform.m[12], 1.0f);
    EXPECT_EQ(capsule.transform.m[13], 2.0f);
    EXPECT_EQ(capsule.transform.m[14], 3.0f);
    for (int i : {0, 5, 10, 15})
        EXPECT_EQ(capsule.transform.m[i], 1.0f);
    EXPECT_EQ(capsule.transform.m[1], 0.0f);
    EXPECT_EQ(capsule.radius, 0.5f);

    // A quarter turn about z maps x to y.
    desc.orientation = {std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};
    capsule.Create(desc);
    // Elements 0 to 2 are the image of the x axis, here (0, 1, 0). The quaternion's braces take w
    // first, unlike the text form, which puts it last.
    EXPECT_NEAR(capsule.transform.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(capsule.transform.m[0], 0.0f, 1e-6f);
}

TEST_F(WithPhysicsSdk, CookedMeshesComeBackThroughTheirShapes)
{
    // A flat square is fine for a triangle mesh, while the same four points are rejected as a
    // convex shape further down.
    std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(CookTriangleMeshData(points, {0, 1, 3, 0, 3, 2}, bytes));
    PhysicsShapeDesc desc;
    desc.type = kShapeTriangleMesh;
    desc.flag = 6;
    desc.data = bytes.data();
    desc.dataSize = std::uint32_t(bytes.size());
    TriMeshShape* mesh = static_cast<TriMeshShape*>(CreateMeshShape(kShapeTriangleMesh));
    mesh->Create(desc);
    EXPECT_NE(mesh->triangleMesh, nullptr);
    // For a triangle mesh the description's flag ends up as the surface.
    EXPECT_EQ(mesh->surface, 6u);
    mesh->Release();

    // A blob cut short leaves the mesh null.
    desc.dataSize -= 1;
    mesh = static_cast<TriMeshShape*>(CreateMeshShape(kShapeTriangleMesh));
    // A bad blob does not throw; whoever uses the shape has to check the mesh pointer.
    mesh->Create(desc);
    EXPECT_EQ(mesh->triangleMesh, nullptr);
    mesh->Release();
}

TEST(NodePhysicsDataTest, FreshRecordIsEmpty)
{
    NodePhysicsData data;
    EXPECT_FALSE(data.flag);
    EXPECT_TRUE(data.shapes.empty());
    // The empty box is inside out, with its minimum above its maximum, so it cannot be mistaken
    // for a box of zero size at the origin.
    EXPECT_GT(data.box.min.x, data.box.max.x);
    EXPECT_EQ(data.value1, 0.0f);
}

TEST(NodePhysicsDataTest, CopiesShareTheShapes)
{
    NodePhysicsData original;
    PhysicsDataDesc desc;
    desc.value1 = 1.5f;
    desc.value2 = -2.0f;
    desc.shapes.resize(2);
    desc.shapes[0].type = 1;
    desc.shapes[1].type = kShapeCapsule;
    desc.shapes[1].radius = 0.3f;
    original.SetFromDesc(desc);
    original.flag = true;
    original.box = {{0, 0, 0}, {1, 1, 1}};
    ASSERT_EQ(original.shapes.size(), 2u);
    MeshShape* shared = original.shapes[1];
    // The test's own reference keeps the shape alive after both records let go, so the count can
    // still be read at the end.
    shared->AddRef();

    auto copy = std::make_unique<NodePhysicsData>();
    copy->CopyFrom(original);
    // The flag was set on the original, yet it does not travel with the copy.
    EXPECT_FALSE(copy->flag);
    EXPECT_EQ(copy->value1, 1.5f);
    EXPECT_EQ(copy->box.max.y, 1.0f);
    ASSERT_EQ(copy->shapes.size(), 2u);
    EXPECT_EQ(copy->shapes[1], shared);
    // One reference each for the original, the copy and the test. The second copy below must first
    // release what it held, or this would grow to 4.
    EXPECT_EQ(shared->RefCount(), 3);
    // Copying again over a record that has shapes leaves no stale entries behind.
    copy->CopyFrom(original);
    EXPECT_EQ(copy->shapes.size(), 2u);
    EXPECT_EQ(shared->RefCount(), 3);
    copy.reset();
    original.Clear();
    // Destroying the copy takes the count from 3 to 2 and clearing the original takes it to 1, the
    // test's own.
    EXPECT_EQ(shared->RefCount(), 1);
    shared->Release();
}

TEST(NodePhysicsDataTest, BodyPhysicsWithCapsules)
{
    std::unique_ptr<NodePhysicsData> data(MakeBodyPhysicsData({{-1, -2, 0}, {1, 2, 1}}, kShapeCapsule));
    // Only the bottom of the box is raised, from 0 to 0.12; the other sides stay as given.
    EXPECT_FLOAT_EQ(data->box.min.z, 0.12f);
    EXPECT_EQ(data->box.min.x, -1.0f);
    EXPECT_EQ(data->box.max.z, 1.0f);
    ASSERT_EQ(data->shapes.size(), 2u);
    auto* left = dynamic_cast<CapsuleShape*>(data->shapes[0]);
    auto* right = dynamic_cast<CapsuleShape*>(data->shapes[1]);
    ASSERT_TRUE(left && right);
    // The capsules lie along the box's sides: 3.8 plus two radii of 0.1 is the full y extent of 4,
    // and a centre at 0.9 plus the radius reaches the side at 1.
    EXPECT_FLOAT_EQ(left->height, 3.8f);
    EXPECT_FLOAT_EQ(left->radius, 0.1f);
    EXPECT_FLOAT_EQ(left->transform.m[12], -0.9f);
    EXPECT_FLOAT_EQ(right->transform.m[12], 0.9f);
    EXPECT_FLOAT_EQ(right->transform.m[13], 0.0f);
    EXPECT_FLOAT_EQ(right->transform.m[14], 0.3f);

    std::unique_ptr<NodePhysicsData> box(MakeBodyPhysicsData({{-1, -2, 0}, {1, 2, 1}}, 1));
    ASSERT_EQ(box->shapes.size(), 1u);
    EXPECT_EQ(box->shapes[0]->type, 1u);
}

TEST_F(WithPhysicsSdk, TextBodyWithConvexShapes)
{
    // The head is value1, value2, the shape type and, for convex shapes, their count. Each shape
    // then gives its points and its faces, both led by a count.
    std::vector<std::string> lines = {"0.25", "7", "3", "2"};
    for (const std::string& line : CubeLines(0.5f))
        lines.push_back(line);
    // The second shape is flat: it is skipped and the rest of the file is read on.
    lines.insert(lines.end(), {"4", "0 0 0", "1 0 0", "0 1 0", "1 1 0", "1", "0 1 2", "end"});
    LineReader reader(lines);
    NodePhysicsData data;
    LogCapture log;
    data.ReadText(reader);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "NodePhysicsData: convex shape skipped; points=4 reason=the points enclose no volume");
    // The text value is kept as written; only the binary block stores it one greater.
    EXPECT_EQ(data.value1, 0.25f);
    EXPECT_EQ(data.value2, 7.0f);
    ASSERT_EQ(data.shapes.size(), 1u);
    auto* convex = dynamic_cast<ConvexMeshShape*>(data.shapes[0]);
    ASSERT_NE(convex, nullptr);
    EXPECT_NE(convex->convexMesh, nullptr);
    // Only the closing "end" is unread, which shows that the faces of the skipped shape were
    // consumed as well.
    EXPECT_EQ(reader.next, lines.size() - 1);
}

TEST(NodePhysicsDataTest, TextBodyWithCapsulesAndOtherTypes)
{
    // After the head and the count, each capsule takes four lines: radius, height, orientation and
    // position.
    LineReader capsules({"0", "0", "5", "1", "0.4", "1.5", "0 0 0 1", "1 2 3"});
    NodePhysicsData data;
    data.ReadText(capsules);
    ASSERT_EQ(data.shapes.size(), 1u);
    auto* capsule = dynamic_cast<CapsuleShape*>(data.shapes[0]);
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->radius, 0.4f);
    EXPECT_EQ(capsule->height, 1.5f);
    EXPECT_EQ(capsule->transform.m[13], 2.0f);

    // Type 4 reads only the three lines of the head and adds no shape.
    LineReader mesh({"1", "2", "4", "not read"});
    data.ReadText(mesh);
    // The same record is used again, so this also shows that reading drops the capsule from
    // before.
    EXPECT_TRUE(data.shapes.empty());
    EXPECT_EQ(mesh.next, 3u);

    // Type 1 has no count line and gives exactly one shape.
    LineReader box({"1", "2", "1"});
    data.ReadText(box);
    ASSERT_EQ(data.shapes.size(), 1u);
    EXPECT_EQ(data.shapes[0]->type, 1u);

    LineReader shortFile({"1", "2", "5", "1", "0.4"});
    // One capsule is promised but the lines end after its radius, so reading the height throws.
    EXPECT_THROW(data.ReadText(shortFile), Error);
}

TEST_F(WithPhysicsSdk, PhysicsBlockRoundTrip)
{
    std::vector<std::uint8_t> cooked;
    // A tetrahedron has the fewest points that enclose a volume.
    ASSERT_TRUE(CookConvexData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, cooked));
    PhysicsDataDesc desc;
    desc.value1 = 2.0f;
    desc.value2 = 0.5f;
    desc.shapes.resize(3);
    desc.shapes[0].type = kShapeConvex;
    desc.shapes[0].data = cooked.data();
    desc.shapes[0].dataSize = std::uint32_t(cooked.size());
    desc.shapes[1].type = kShapeCapsule;
    desc.shapes[1].radius = 0.25f;
    desc.shapes[1].height = 1.0f;
    desc.shapes[1].orientation = {0.5f, 0.5f, 0.5f, 0.5f};
    desc.shapes[1].position = {1, 2, 3};
    desc.shapes[2].type = 1;
    desc.shapes[2].flag = 9;

    std::vector<std::uint8_t> block = {0xEE};  // something before the block
    ASSERT_TRUE(WritePhysicsBlock(block, desc));
    // The leading byte, a head of 10 bytes, 46 bytes for each shape whatever its type, and the
    // cooked data of the one shape that has any.
    EXPECT_EQ(block.size(), 1 + 10 + 3 * 46 + cooked.size());
    // A byte after the block shows that the reader stops at the block's own end and not at the end
    // of the buffer.
    block.push_back(0xEE);

    std::size_t offset = 1;
    PhysicsDataDesc read;
    ASSERT_TRUE(ReadPhysicsBlock(block.data(), block.size(), offset, read));
    EXPECT_EQ(offset, block.size() - 1);
    EXPECT_EQ(read.value1, 3.0f);  // stored plus one, read as stored
    EXPECT_EQ(read.value2, 0.5f);
    ASSERT_EQ(read.shapes.size(), 3u);
    EXPECT_EQ(read.shapes[0].dataSize, cooked.size());
    EXPECT_EQ(std::memcmp(read.shapes[0].data, cooked.data(), cooked.size()), 0);
    EXPECT_EQ(read.shapes[1].orientation.w, 0.5f);
    EXPECT_EQ(read.shapes[1].position.z, 3.0f);
    EXPECT_EQ(read.shapes[1].height, 1.0f);
    EXPECT_EQ(read.shapes[2].flag, 9u);

    NodePhysicsData data;
    data.SetFromDesc(read);
    ASSERT_EQ(data.shapes.size(), 3u);
    // The blob went through the file form and can still be turned into a mesh, which is why this
    // test needs the SDK.
    EXPECT_NE(static_cast<ConvexMeshShape*>(data.shapes[0])->convexMesh, nullptr);

    // Every cut of the block is refused without reading past it.
    for (std::size_t end = 1; end < block.size() - 1; ++end) {
        // Copied to exactly the cut size, so that a memory checker sees any read past it. The
        // first cut leaves only the byte before the block.
        std::vector<std::uint8_t> cut(block.begin(), block.begin() + std::ptrdiff_t(end));
        std::size_t at = 1;
        EXPECT_FALSE(ReadPhysicsBlock(cut.data(), cut.size(), at, read)) << end;
        // A refused read leaves the caller's offset where it was, although parts of the block may
        // have been read.
        EXPECT_EQ(at, 1u);
    }
}

TEST(BoneWeightListTest, CopiesTheBindPoseAtTheVertexSlots)
{
    // Four vertices of 48 bytes: position at 0, normal at 12.
    std::vector<float> vertices(4 * 12, 0.0f);
    for (int v = 0; v < 4; ++v) {
        // Twelve floats make up a vertex. Elements 0 and 2 are the position's x and z, and element
        // 4 is the normal's y, as the normal starts at byte 12, which is float 3.
        vertices[std::size_t(v) * 12 + 0] = float(v);
        vertices[std::size_t(v) * 12 + 2] = float(10 * v);
        vertices[std::size_t(v) * 12 + 4] = 1.0f;
    }
    // Stride and offsets are in bytes, not floats.
    BoneWeightList list(vertices.data(), 4, 48, 0, 12);
    ASSERT_EQ(list.vertexCount, 4);
    EXPECT_EQ(list.basePositions[3].x, 3.0f);
    EXPECT_EQ(list.basePositions[2].z, 20.0f);
    EXPECT_EQ(list.baseNormals[1].y, 1.0f);
    // Influences are grouped by vertex, two each, so the last entry, bone 6, belongs to vertex 3:
    // 3 * 2 + 1 = 7.
    const BoneInfluence influences[8] = {{0, 1}, {1, 0}, {2, 0.5f}, {3, 0.5f}, {0, 1}, {0, 0}, {5, 0.25f}, {6, 0.75f}};
    list.SetInfluences(2, influences);
    ASSERT_EQ(list.influences.size(), 8u);
    EXPECT_EQ(list.influences[7].bone, 6u);
    EXPECT_EQ(list.influencesPerVertex, 2);
}

}  // namespace
