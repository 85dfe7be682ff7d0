// The packed node file: writing, reading back, and refusing what the format cannot hold.

#include "render/NodeFile.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A record and the buffers its meshes, shapes and shadow blocks point at.
struct SampleNode {
    // Holds raw pointers into the vectors below, so those vectors must not be resized once the
    // constructor has run, and a copied SampleNode would still point at the buffers of the first.
    NodeRecord record;
    std::vector<std::uint16_t> indices{0, 1, 2};
    std::vector<float> vertices;          // 3 vertices: position and normal
    std::vector<std::uint8_t> skinned;    // 4 vertices of 20 bytes
    std::vector<std::uint8_t> influences; // 4 vertices x 2 influences
    std::vector<std::uint8_t> cooked{1, 2, 3, 4, 5};
    // Enough for two vertex pairs, which makes 0 and 1 the only vertex numbers an edge may use.
    std::vector<std::uint8_t> shadowVertices = std::vector<std::uint8_t>(64, 7);
    std::vector<std::uint8_t> shadowEdges = std::vector<std::uint8_t>(36, 0);

    SampleNode()
    {
        // Vertex v is at (v, 2v, 0.5) with normal (0, 0, 1). The last one is (2, 4, 0.5), which
        // gives the box set for the static mesh below.
        for (int v = 0; v < 3; ++v) {
            for (float f : {float(v), float(v * 2), 0.5f, 0.0f, 0.0f, 1.0f})
                vertices.push_back(f);
        }
        // Counts up from 0 to 79 so that each byte is distinct and a block read at a shifted
        // position cannot compare equal.
        for (int i = 0; i < 4 * 20; ++i)
            skinned.push_back(std::uint8_t(i));
        // Counts down from 255 to 192, sharing no value with the skinned vertices, so mixing up
        // the two blocks would show.
        for (int i = 0; i < 4 * 2 * 8; ++i)
            influences.push_back(std::uint8_t(255 - i));
        shadowEdges[4] = 1;  // vertex a = 1, vertex b = 0

        MeshGroupRecord own;
        own.materials.push_back({"material.car.body", ""});
        own.materials.push_back({"material.car.glass", "Lightmap/car.tex"});
        MeshRecord stat;
        // The last valid index for two materials; the range test raises it by one to 2.
        stat.materialIndex = 1;
        stat.geometry.format.stride = 24;
        stat.geometry.primitiveMode = 4;
        stat.geometry.indexCount = 3;
        stat.geometry.vertexCount = 3;
        stat.geometry.box = BoundingBox(Vector3(0, 0, 0.5f), Vector3(2, 4, 0.5f));
        // Slot 0 covers bytes 0 to 11 and slot 3 bytes 12 to 23, which fills the stride of 24
        // exactly. One more byte of offset or one less of stride is therefore an error.
        stat.geometry.format.slots[0] = {kComponentFloat3, 0};
        stat.geometry.format.slots[3] = {kComponentFloat3, 12};
        stat.geometry.indexData = indices.data();
        stat.geometry.vertexData = reinterpret_cast<std::uint8_t*>(vertices.data());
        own.meshes.push_back(stat);
        MeshRecord dyn;
        dyn.materialIndex = 0;
        // The second mesh takes the other path through the format: it has bone influences and sets
        // no indices, where the first has indices and no influences.
        dyn.geometry.dynamic = true;
        dyn.geometry.format.stride = 20;
        dyn.geometry.primitiveMode = 5;
        dyn.geometry.vertexCount = 4;
        dyn.geometry.influencesPerVertex = 2;
        dyn.geometry.box = BoundingBox(Vector3(-1, -2, -3), Vector3(1, 2, 3));
        dyn.geometry.format.slots[0] = {kComponentFloat3, 0};
        // Two floats from byte 12 end at byte 20, again exactly the stride.
        dyn.geometry.format.slots[8] = {kComponentFloat2, 12};
        dyn.geometry.vertexData = skinned.data();
        dyn.geometry.influenceData = reinterpret_cast<const BoneInfluence*>(influences.data());
        own.meshes.push_back(dyn);
        own.physics.value1 = 0.25f;
        own.physics.value2 = 7.0f;
        PhysicsShapeDesc capsule;
        capsule.type = 5;
        capsule.radius = 0.5f;
        capsule.height = 2.0f;
        // A unit quaternion whose components are exact in binary, so the round trip can be
        // compared with plain equality.
        capsule.orientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
        capsule.position = Vector3(1, 2, 3);
        own.physics.shapes.push_back(capsule);
        PhysicsShapeDesc convex;
        convex.type = 3;
        convex.flag = 9;
        // Five arbitrary bytes, not a real cooked mesh: the node file only carries the blob, and a
        // length that is no multiple of four shows that its exact size survives.
        convex.dataSize = std::uint32_t(cooked.size());
        convex.data = cooked.data();
        own.physics.shapes.push_back(convex);
        own.shadowData = {std::uint32_t(shadowVertices.size()), shadowVertices.data(),
                          std::uint32_t(shadowEdges.size()), shadowEdges.data()};
        record.groups.push_back(own);

        // The second group is the opposite of the first: it has instances but no shapes and no
        // shadow data, so empty blocks are written and read as well.
        MeshGroupRecord copies;
        copies.materials.push_back({"abc", "abcd"});
        // Copies the pointers and not the data, so both groups share one set of vertices and
        // indices.
        MeshRecord piece = stat;
        piece.materialIndex = 0;
        copies.meshes.push_back(piece);
        for (int i = 0; i < 3; ++i)
            copies.instances.push_back(Matrix4::Translation(Vector3(float(i), 0, 0)));
        record.groups.push_back(copies);

        Locator wheel;
        wheel.name = "WheelFL";
        wheel.transform = Matrix4::Translation(Vector3(1, 1, 0));
        wheel.inverse = Matrix4::Translation(Vector3(-1, -1, 0));
        wheel.attributes = {"steer", "drive"};
        record.locators.push_back(wheel);
        Locator pit;
        pit.name = "Pit01";
        pit.transform = Matrix4::FromAxisAngle(Vector3(0, 0, 1), 0.5f);
        // A rotation, unlike the wheel's pure translation, so the other matrix elements are tested
        // too. This locator also has no attributes, which covers the empty list.
        pit.inverse = pit.transform.InverseAffine();
        record.locators.push_back(pit);

        LightRecord light;
        light.direction = Vector3(0, 0.6f, -0.8f);
        light.ambient[0] = 0.1f;
        light.ambient[1] = 0.2f;
        light.ambient[2] = 0.3f;
        // Neither alpha is 1, so the test can see that reading replaces them.
        light.ambient[3] = 0.5f;
        light.diffuse[0] = 0.7f;
        light.diffuse[3] = 0.25f;
        record.lights.push_back(light);
    }

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes;
        // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
        // void.
        EXPECT_TRUE(record.Write(bytes));
        return bytes;
    }
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameBytes(const std::uint8_t* a, const void* b, std::size_t n)
{
    // An empty block matches whatever the pointers are, null included. For a block with bytes, a
    // null first pointer makes the comparison fail instead of crashing the test.
    return n == 0 || (a && std::memcmp(a, b, n) == 0);
}

// Compares what the pointers lead to and not the pointers themselves. Byte counts come from the
// written mesh, the side the test knows to be right.
void ExpectSameMesh(const MeshRecord& readMesh, const MeshRecord& writtenMesh)
{
    EXPECT_EQ(readMesh.materialIndex, writtenMesh.materialIndex);
    const MeshGeometryDesc& read = readMesh.geometry;
    const MeshGeometryDesc& written = writtenMesh.geometry;
    EXPECT_EQ(read.dynamic, written.dynamic);
    EXPECT_EQ(read.format.stride, written.format.stride);
    EXPECT_EQ(read.primitiveMode, written.primitiveMode);
    EXPECT_EQ(read.indexCount, written.indexCount);
    EXPECT_EQ(read.vertexCount, written.vertexCount);
    EXPECT_EQ(read.influencesPerVertex, written.influencesPerVertex);
    EXPECT_EQ(read.box, written.box);
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        EXPECT_EQ(read.format.slots[slot].kind, written.format.slots[slot].kind) << slot;
        EXPECT_EQ(read.format.slots[slot].offset, written.format.slots[slot].offset) << slot;
    }
    const auto bytes = [](const void* p) { return static_cast<const std::uint8_t*>(p); };
    // Two bytes an index: 6 bytes for the static mesh and none for the dynamic one, which then
    // passes through the empty case of SameBytes.
    EXPECT_TRUE(SameBytes(bytes(read.indexData), written.indexData, 2 * written.indexCount));
    EXPECT_TRUE(SameBytes(read.vertexData, written.vertexData, written.format.stride * written.vertexCount));
    // Eight bytes an influence, so the dynamic mesh compares 8 * 4 * 2 = 64 bytes.
    EXPECT_TRUE(SameBytes(bytes(read.influenceData), written.influenceData,
                          8 * written.vertexCount * written.influencesPerVertex));
}

TEST(NodeFileTest, SaveThenLoadReproducesEveryField)
{
    LogCapture log;
    SampleNode sample;
    ASSERT_TRUE(sample.record.Save("sample.nod"));
    // Save goes through a temporary file beside the target, and a successful save must not leave
    // it behind.
    EXPECT_FALSE(fs::exists("sample.nod.tmp"));
    const std::vector<std::uint8_t> image = ReadWholeFile("sample.nod");
    // Saving to disk and writing to memory have to give the same image, so the other tests can
    // work on Bytes() alone.
    EXPECT_EQ(image, sample.Bytes());

    NodeRecord read;
    ASSERT_TRUE(read.Load(image.data(), image.size()));
    EXPECT_TRUE(log.Lines().empty());
    const NodeRecord& written = sample.record;
    // Sizes are checked with ASSERT throughout, because the loops below index the read side by the
    // written side's counts.
    ASSERT_EQ(read.groups.size(), written.groups.size());
    for (std::size_t g = 0; g < written.groups.size(); ++g) {
        const MeshGroupRecord& r = read.groups[g];
        const MeshGroupRecord& w = written.groups[g];
        ASSERT_EQ(r.materials.size(), w.materials.size());
        for (std::size_t m = 0; m < w.materials.size(); ++m) {
            EXPECT_EQ(r.materials[m].materialName, w.materials[m].materialName);
            EXPECT_EQ(r.materials[m].lightmapName, w.materials[m].lightmapName);
        }
        ASSERT_EQ(r.meshes.size(), w.meshes.size());
        for (std::size_t m = 0; m < w.meshes.size(); ++m)
            ExpectSameMesh(r.meshes[m], w.meshes[m]);
        ASSERT_EQ(r.instances.size(), w.instances.size());
        for (std::size_t i = 0; i < w.instances.size(); ++i)
            EXPECT_EQ(r.instances[i], w.instances[i]);
        // The first value is stored one greater and read as stored.
        EXPECT_EQ(r.physics.value1, w.physics.value1 + 1.0f);
        EXPECT_EQ(r.physics.value2, w.physics.value2);
        ASSERT_EQ(r.physics.shapes.size(), w.physics.shapes.size());
        for (std::size_t s = 0; s < w.physics.shapes.size(); ++s) {
            const PhysicsShapeDesc& rs = r.physics.shapes[s];
            const PhysicsShapeDesc& ws = w.physics.shapes[s];
            EXPECT_EQ(rs.type, ws.type);
            EXPECT_EQ(rs.flag, ws.flag);
            EXPECT_EQ(rs.radius, ws.radius);
            EXPECT_EQ(rs.height, ws.height);
            EXPECT_EQ(rs.orientation, ws.orientation);
            EXPECT_EQ(rs.position, ws.position);
            EXPECT_EQ(rs.dataSize, ws.dataSize);
            EXPECT_TRUE(SameBytes(rs.data, ws.data, ws.dataSize));
        }
        EXPECT_EQ(r.shadowData.vertexBlockBytes, w.shadowData.vertexBlockBytes);
        EXPECT_EQ(r.shadowData.edgeBlockBytes, w.shadowData.edgeBlockBytes);
        EXPECT_TRUE(SameBytes(r.shadowData.vertexBlock, w.shadowData.vertexBlock, w.shadowData.vertexBlockBytes));
        EXPECT_TRUE(SameBytes(r.shadowData.edgeBlock, w.shadowData.edgeBlock, w.shadowData.edgeBlockBytes));
    }
    ASSERT_EQ(read.locators.size(), written.locators.size());
    for (std::size_t i = 0; i < written.locators.size(); ++i) {
        EXPECT_EQ(read.locators[i].name, written.locators[i].name);
        EXPECT_EQ(read.locators[i].transform, written.locators[i].transform);
        EXPECT_EQ(read.locators[i].inverse, written.locators[i].inverse);
        EXPECT_EQ(read.locators[i].attributes, written.locators[i].attributes);
    }
    ASSERT_EQ(read.lights.size(), 1u);
    const LightRecord& light = read.lights[0];
    EXPECT_EQ(light.direction, written.lights[0].direction);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(light.ambient[c], written.lights[0].ambient[c]);
        EXPECT_EQ(light.diffuse[c], written.lights[0].diffuse[c]);
    }
    // Both alphas read back as 1 whatever they were.
    EXPECT_EQ(light.ambient[3], 1.0f);
    EXPECT_EQ(light.diffuse[3], 1.0f);
}

TEST(NodeFileTest, StringsPadTheirTerminatedTextToFourBytes)
{
    const struct {
        std::string text;
        std::size_t bytes;  // the string's share of the file
    } cases[] = {{"", 2 + 4}, {"abc", 2 + 4}, {"abcd", 2 + 8}, {std::string(7, 'x'), 2 + 8}};
    // The terminator counts before rounding: "abc" needs 4 bytes and stays at 4, "abcd" needs 5
    // and takes 8, and seven characters need exactly 8. Even the empty string takes 4.
    for (const auto& c : cases) {
        NodeRecord record;
        record.locators.push_back(Locator{c.text, Matrix4(), Matrix4(), {}});
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(record.Write(bytes));
        // Twelve bytes come before the name and two matrices of 48 bytes after it. With "abcd"
        // that is 12 + 10 + 96 = 118 bytes.
        EXPECT_EQ(bytes.size(), 8 + 4 + c.bytes + 2 * 48) << c.text;
        std::uint16_t length;
        std::memcpy(&length, bytes.data() + 12, 2);
        // The stored length includes the terminator and the padding, so "abcd" stores 8 and a
        // reader can step over the text without rounding.
        EXPECT_EQ(length, c.bytes - 2);
    }
}

TEST(NodeFileTest, LongNamesAreCutToTheirFields)
{
    NodeRecord record;
    // Locator names and attributes come back with at most 63 characters, so 70 and 80 are both
    // cut.
    record.locators.push_back(Locator{std::string(70, 'L'), Matrix4(), Matrix4(), {std::string(80, 'a')}});
    MeshGroupRecord group;
    // Material and lightmap names come back with at most 259 characters. One is over that limit
    // and is cut, the other is exactly at it and must stay whole.
    group.materials.push_back({std::string(300, 'm'), std::string(259, 'l')});
    record.groups.push_back(group);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(record.Write(bytes));

    NodeRecord read;
    ASSERT_TRUE(read.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(read.locators[0].name, std::string(63, 'L'));
    EXPECT_EQ(read.locators[0].attributes[0], std::string(63, 'a'));
    EXPECT_EQ(read.groups[0].materials[0].materialName, std::string(259, 'm'));
    EXPECT_EQ(read.groups[0].materials[0].lightmapName, std::string(259, 'l'));
}

TEST(NodeFileTest, EveryTruncationIsRefusedAsReadPastTheEnd)
{
    SampleNode sample;
    const std::vector<std::uint8_t> image = sample.Bytes();
    // The sample holds every kind of record, so the cuts fall inside headers, strings, geometry,
    // shapes, shadow data, locators and lights in turn. The whole image is left out because it
    // loads.
    for (std::size_t size = 0; size < image.size(); ++size) {
        // A copy of exactly that size, so that the sanitizers see any read beyond it.
        std::vector<std::uint8_t> cut(image.begin(), image.begin() + std::ptrdiff_t(size));
        LogCapture log;
        NodeRecord read;
        // ASSERT stops at the first size that goes wrong; a loop over every byte would otherwise
        // flood the output.
        ASSERT_FALSE(read.Load(cut.data(), cut.size())) << size;
        ASSERT_EQ(log.Lines(), std::vector<std::string>{"Error reading node (read past end of file)"}) << size;
    }
}

TEST(NodeFileTest, AFailedLoadKeepsOnlyWhatWasReadWhole)
{
    SampleNode sample;
    std::vector<std::uint8_t> image = sample.Bytes();
    // The header promises a third group that the file does not hold.
    image[0] = 3;
    LogCapture log;
    NodeRecord read;
    // With the count raised from 2 to 3 the reader takes the bytes after the second group for
    // another group and runs out of file.
    EXPECT_FALSE(read.Load(image.data(), image.size()));
    EXPECT_EQ(log.Count("Error reading node (read past end of file)"), 1);
    EXPECT_EQ(read.groups.size(), 2u);  // the locators and lights were taken as a third group
    EXPECT_TRUE(read.locators.empty());
}

// Offsets into the image of SampleNode: the first group's second material and first mesh.
std::size_t FirstMeshOffset(const SampleNode& sample)
{
    // The first material starts at byte 16. Each name takes a 2-byte length and its text,
    // terminator included, rounded up to four: 17 characters give (17 + 4) & ~3 = 20. For the
    // sample this adds up to 16 + 28 + 44 = 88.
    std::size_t offset = 8 + 8;
    for (const MaterialNameRecord& m : sample.record.groups[0].materials)
        offset += 2 + ((m.materialName.size() + 4) & ~3u) + 2 + ((m.lightmapName.size() + 4) & ~3u);
    return offset;
}

TEST(NodeFileTest, IndicesAndOffsetsOutsideTheMeshAreRefused)
{
    // Offsets used here, counted from the mesh's start: the material index at 0, the stride at 5,
    // the slots from 40 as pairs of kind and offset bytes, and the index data from 72. So 72 + 2
    // is the second index and 40 + 2 * 3 + 1 is the offset of slot 3.
    const struct {
        const char* what;
        std::size_t at;      // from the first mesh's start
        std::uint8_t value;
        const char* message;
    } cases[] = {
        {"material index", 0, 2, "Error reading node (material index out of range; index=2 materialCount=2)"},
        {"vertex index", 72 + 2, 3, "Error reading node (vertex index out of range; index=3 vertexCount=3)"},
        {"normal offset", 40 + 2 * 3 + 1, 13,
         "Error reading node (vertex attribute beyond the stride; slot=3 offset=13 stride=24)"},
        {"vertex kind", 40 + 2 * 5, 5, "Error reading node (unknown vertex kind; slot=5 kind=5)"},
        {"stride", 5, 23, "Error reading node (vertex attribute beyond the stride; slot=3 offset=12 stride=23)"},
    };
    SampleNode sample;
    const std::vector<std::uint8_t> image = sample.Bytes();
    const std::size_t mesh = FirstMeshOffset(sample);
    for (const auto& c : cases) {
        std::vector<std::uint8_t> broken = image;
        // One byte differs from an image that loads, so the message can only come from that
        // change. Stride 23, for instance, still fits slot 0, which ends at 12, but not slot 3,
        // which ends at 24.
        broken[mesh + c.at] = c.value;
        LogCapture log;
        NodeRecord read;
        EXPECT_FALSE(read.Load(broken.data(), broken.size())) << c.what;
        // The whole log is compared, so reading must stop at the first error and report it once.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << c.what;
        // The broken mesh belongs to the first group, and a group that failed partway is not kept.
        EXPECT_TRUE(read.groups.empty()) << c.what;
    }
}

TEST(NodeFileTest, ShadowEdgesMustNameVerticesOfTheBlock)
{
    SampleNode sample;
    // Changes the buffer the record already points at, so Bytes() picks it up. Writing accepts the
    // edge; the check is made on loading.
    sample.shadowEdges[8] = 2;  // two vertex pairs: 0 and 1 only
    std::vector<std::uint8_t> image = sample.Bytes();
    LogCapture log;
    NodeRecord read;
    EXPECT_FALSE(read.Load(image.data(), image.size()));
    EXPECT_EQ(log.Count("Error reading node (shadow edge vertex out of range; edge=0 a=1 b=2 vertexCount=2)"), 1);
}

TEST(NodeFileTest, SaveRefusesWhatTheFieldsCannotHold)
{
    // One known byte stands in the target beforehand, so a refused save can be shown to have left
    // the old file alone.
    const std::vector<std::uint8_t> previous{42};
    const struct {
        const char* what;
        std::function<void(SampleNode&)> change;
        const char* message;
    } cases[] = {
        {"vertex count", [](SampleNode& s) { s.record.groups[0].meshes[0].geometry.vertexCount = 70000; },
         "Cannot save node: vertexCount=70000 does not fit its 16-bit field"},
        {"stride", [](SampleNode& s) { s.record.groups[0].meshes[0].geometry.format.stride = 256; },
         "Cannot save node: stride=256 does not fit its 8-bit field"},
        {"influences", [](SampleNode& s) { s.record.groups[0].meshes[1].geometry.influencesPerVertex = 65536; },
         "Cannot save node: influencesPerVertex=65536 does not fit its 16-bit field"},
        {"name", [](SampleNode& s) { s.record.locators[0].name = std::string(65532, 'n'); },
         "Cannot save node: locator name length=65532 does not fit its 16-bit field"},
        {"instances", [](SampleNode& s) { s.record.groups[1].instances.resize(65536); },
         "Cannot save node: instanceCount=65536 does not fit its 16-bit field"},
        {"locators", [](SampleNode& s) { s.record.locators.resize(65536); },
         "Cannot save node: locatorCount=65536 does not fit its 16-bit field"},
        {"missing data", [](SampleNode& s) { s.record.groups[0].meshes[0].geometry.vertexData = nullptr; },
         "Cannot save node: a mesh has counts without data; vertexCount=3 indexCount=3"},
    };
    for (const auto& c : cases) {
        SampleNode sample;
        c.change(sample);
        // The stream is a temporary that closes at the end of the statement, so the byte is on
        // disk before Save starts.
        std::ofstream("refused.nod", std::ios::binary).write(reinterpret_cast<const char*>(previous.data()), 1);
        LogCapture log;
        EXPECT_FALSE(sample.record.Save("refused.nod")) << c.what;
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(fs::exists("refused.nod.tmp")) << c.what;
        EXPECT_EQ(ReadWholeFile("refused.nod"), previous) << c.what;
    }
    // The longest name that fits still saves.
    SampleNode sample;
    // 65531 characters and the terminator make 65532, already a multiple of four, so no padding
    // pushes the length over 65535.
    sample.record.locators[0].name = std::string(65531, 'n');
    EXPECT_TRUE(sample.record.Save("refused.nod"));
}

TEST(NodeFileTest, AnUnwritableTargetIsLoggedWithTheTemporaryName)
{
    SampleNode sample;
    LogCapture log;
    // The directory does not exist, so the temporary file cannot be opened. The failure comes back
    // as false and a log line, not as an exception.
    EXPECT_FALSE(sample.record.Save("no/such/dir/x.nod"));
    EXPECT_EQ(log.Count("Cannot open file for writing: no/such/dir/x.nod.tmp"), 1);
}

}  // namespace
