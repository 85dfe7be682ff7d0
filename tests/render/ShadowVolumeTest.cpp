// Shadow volumes on a real context: the silhouette test and its windings, the refusals of bad
// blocks, the device's statistics and memory totals, the builder of blocks from closed meshes
// and the frustum's corners.

#include "render/ShadowVolume.h"
#include "render/ShadowVolumeBuilder.h"

#include "core/Error.h"
#include "core/Matrix.h"
#include "render/Camera.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using render_test::GlCallCounter;
using render_test::LogCapture;

namespace {

// One edge with the normals of the two faces that meet at it. The silhouette test needs no more
// than this, which is why MakeBlocks can leave every position at zero.
struct EdgeSpec {
    std::uint16_t a, b;
    Vector3 normal1, normal2;
};

// The shadow block of vertexCount pairs (all at the origin) and the given edges.
struct Blocks {
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> edges;
    // The view carries byte sizes and the vectors' own data pointers, so it is good only while
    // this object lives and its vectors are not resized.
    ShadowVolumeData View() const
    {
        return {std::uint32_t(vertices.size()), vertices.data(), std::uint32_t(edges.size()), edges.data()};
    }
};

Blocks MakeBlocks(int vertexCount, const std::vector<EdgeSpec>& edges)
{
    Blocks blocks;
    blocks.vertices.assign(std::size_t(vertexCount) * ShadowVolume::kVertexPairBytes, 0);
    for (const EdgeSpec& edge : edges) {
        // A record is 36 bytes: a state byte at 0, the vertices at 4 and 8, the normals at 12 and
        // 24. Zeroing it first leaves state 0, which the reader keeps as an edge, and clears the
        // upper half of the two four-byte vertex fields, of which only two bytes are written
        // below.
        std::uint8_t record[ShadowVolume::kEdgeBytes] = {};
        const float n1[3] = {edge.normal1.x, edge.normal1.y, edge.normal1.z};
        const float n2[3] = {edge.normal2.x, edge.normal2.y, edge.normal2.z};
        std::memcpy(record + 4, &edge.a, 2);
        std::memcpy(record + 8, &edge.b, 2);
        std::memcpy(record + 12, n1, 12);
        std::memcpy(record + 24, n2, 12);
        blocks.edges.insert(blocks.edges.end(), record, record + sizeof record);
    }
    return blocks;
}

// Copies the list, because the next Build or Draw call on the volume replaces it.
std::vector<std::uint16_t> Indices(const ShadowVolume& volume)
{
    return std::vector<std::uint16_t>(volume.GetIndices(), volume.GetIndices() + volume.GetIndexCount());
}

// Each vertex is four floats, 16 bytes. The partners are not interleaved: they follow all the
// vertices, so in a block of n pairs the partner of vertex i is read at index n + i.
Vector4 ReadVertex(const std::vector<std::uint8_t>& block, int index)
{
    float v[4];
    std::memcpy(v, block.data() + 16 * std::size_t(index), sizeof v);
    return Vector4(v[0], v[1], v[2], v[3]);
}

class ShadowVolumeTest : public render_test::GlTest {};

// Stands in for the driver's buffer-name call and hands out name 0 on the chosen call.
struct FailingBufferNames {
    explicit FailingBufferNames(int failingCall)
    {
        real = gl.GenBuffersARB;
        failOn = failingCall;
        calls = 0;
        gl.GenBuffersARB = &Generate;
    }
    ~FailingBufferNames() { gl.GenBuffersARB = real; }
    // Counts calls from 1 and passes all but the chosen one to the driver, so the buffers made
    // before the failure are real ones.
    static void APIENTRY Generate(GLsizei n, GLuint* names)
    {
        if (++calls == failOn) {
            for (GLsizei i = 0; i < n; ++i)
                names[i] = 0;
            return;
        }
        real(n, names);
    }
    // Static because Generate sits in the GL table as a plain function pointer and has no object
    // to read. For the same reason only one of these may live at a time: a second would save
    // Generate itself as the real call and recurse.
    static inline PFNGLGENBUFFERSARBPROC real = nullptr;
    static inline int failOn = 0;
    static inline int calls = 0;
};

// Light along +z; a, b = 3, 7 among n = 10 pairs.
TEST_F(ShadowVolumeTest, OnlyEdgesBetweenALitAndAnUnlitFaceGiveAQuadWoundByTheLitFace)
{
    // A face is lit only when its normal has a positive dot product with the light. The side
    // normal gives exactly 0 and counts as unlit, so it makes a silhouette next to a lit face but
    // none next to another edge-on face.
    const Vector3 up(0, 0, 1), down(0, 0, -1), side(1, 0, 0);
    const struct {
        const char* name;
        Vector3 normal1, normal2;
        // The partner of index i is i + n, here 3 + 10 = 13 and 7 + 10 = 17. With the first face
        // lit the order is a, a + n, b + n, b; with the second lit it is a + n, a, b, b + n, the
        // opposite winding.
        std::vector<std::uint16_t> quad;
        // A line needs just the edge's own two vertices, and its order does not depend on which
        // face is lit.
        std::vector<std::uint16_t> line;
    } cases[] = {
        {"both facing the light", up, up, {}, {}},
        {"both turned away", down, down, {}, {}},
        {"first lit, second away", up, down, {3, 13, 17, 7}, {3, 7}},
        {"first lit, second edge-on", up, side, {3, 13, 17, 7}, {3, 7}},
        {"first edge-on, second lit", side, up, {13, 3, 7, 17}, {3, 7}},
        {"first away, second lit", down, up, {13, 3, 7, 17}, {3, 7}},
        {"both edge-on", side, side, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Blocks blocks = MakeBlocks(10, {{3, 7, c.normal1, c.normal2}});
        auto* volume = new ShadowVolume;
        ASSERT_TRUE(volume->Init(blocks.View()));
        volume->BuildSides(up);
        EXPECT_EQ(Indices(*volume), c.quad);
        volume->BuildSilhouetteLines(up);
        EXPECT_EQ(Indices(*volume), c.line);
        volume->Release();
    }
}

TEST_F(ShadowVolumeTest, DrawingCountsTheSilhouetteIntoTheFrameAndTheIndexTotal)
{
    // 100 edges, every fifth on the silhouette.
    std::vector<EdgeSpec> edges;
    for (int e = 0; e < 100; ++e) {
        // The modulo closes the ring: edge 99 runs from 99 to 0, so no vertex passes the 100
        // pairs. The other normal, (0, 0.6, 0.8), has a dot product of 0.8 with the light, so four
        // edges in five have both faces lit.
        const std::uint16_t a = std::uint16_t(e), b = std::uint16_t((e + 1) % 100);
        edges.push_back({a, b, Vector3(0, 0, 1), e % 5 == 0 ? Vector3(0, 0, -1) : Vector3(0, 0.6f, 0.8f)});
    }
    const Blocks blocks = MakeBlocks(100, edges);
    ResourceTotals& totals = device->GetResourceTotals();
    // A copy, while totals is a reference that follows the device; the differences below depend on
    // that.
    const ResourceTotals before = totals;

    auto* volume = new ShadowVolume;
    ASSERT_TRUE(volume->Init(blocks.View()));
    EXPECT_EQ(volume->GetVertexCount(), 100);
    EXPECT_EQ(volume->GetEdgeCount(), 100);
    EXPECT_EQ(totals.vertexBufferBytes - before.vertexBufferBytes, 100 * 32);

    const FrameStats start = device->CurrentFrameStats();
    volume->Draw(Vector3(0, 0, 1));
    const FrameStats& after = device->CurrentFrameStats();
    // 20 of the 100 edges are on the silhouette: 20 * 4 = 80 indices, which count as 40 triangles
    // and 20 quads. At two bytes an index that is 160 bytes.
    EXPECT_EQ(volume->GetIndexCount(), 80);
    EXPECT_EQ(after.drawCalls - start.drawCalls, 1u);
    EXPECT_EQ(after.vertices - start.vertices, 80u);
    EXPECT_EQ(after.triangles - start.triangles, 40u);
    EXPECT_EQ(after.primitives - start.primitives, 20u);
    EXPECT_EQ(totals.indexBufferBytes - before.indexBufferBytes, 160);

    // The lines of the same silhouette replace the quads in the index total.
    const FrameStats beforeLines = device->CurrentFrameStats();
    volume->DrawSilhouette(Vector3(0, 0, 1));
    // Two indices for each of the 20 edges, 80 bytes in all. The triangle counter moves by half
    // the index count here too, although lines are drawn.
    EXPECT_EQ(volume->GetIndexCount(), 40);
    EXPECT_EQ(device->CurrentFrameStats().triangles - beforeLines.triangles, 20u);
    EXPECT_EQ(device->CurrentFrameStats().primitives - beforeLines.primitives, 20u);
    EXPECT_EQ(totals.indexBufferBytes - before.indexBufferBytes, 80);

    // A light grazing every face leaves nothing, and takes it off the total.
    volume->Draw(Vector3(1, 0, 0));
    EXPECT_EQ(volume->GetIndexCount(), 0);
    EXPECT_EQ(totals.indexBufferBytes, before.indexBufferBytes);

    // Fills the index list again, so that Release has index bytes to take off the total as well as
    // vertex bytes.
    volume->Draw(Vector3(0, 0, 1));
    volume->Release();
    EXPECT_EQ(totals.vertexBufferBytes, before.vertexBufferBytes);
    EXPECT_EQ(totals.indexBufferBytes, before.indexBufferBytes);
}

TEST_F(ShadowVolumeTest, BadBlocksAreRefusedWithALogLineAndKeepNothing)
{
    const Vector3 up(0, 0, 1), down(0, 0, -1);
    const struct {
        const char* name;
        int vertexCount;
        EdgeSpec edge;
        const char* log;
    } cases[] = {
        {"vertex a past the block", 4, {4, 0, up, down}, "ShadowVolume: edge vertex out of range; edge=0 a=4 b=0 vertexCount=4"},
        {"vertex b past the block", 4, {0, 9, up, down}, "ShadowVolume: edge vertex out of range; edge=0 a=0 b=9 vertexCount=4"},
        {"no vertices at all", 0, {0, 0, up, down}, "ShadowVolume: edge vertex out of range; edge=0 a=0 b=0 vertexCount=0"},
        {"more pairs than 16-bit indices reach", 32769, {0, 1, up, down},
         "ShadowVolume: more vertices than 16-bit indices hold; vertexCount=32769"},
    };
    // The valid range is 0 to vertexCount - 1, so with four pairs a = 4 is the first value
    // refused, and with no pairs even 0 is. Comparing the whole error list also proves that each
    // refusal logs exactly one line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Blocks blocks = MakeBlocks(c.vertexCount, {c.edge});
        const ResourceTotals before = device->GetResourceTotals();
        LogCapture log;
        auto* volume = new ShadowVolume;
        EXPECT_FALSE(volume->Init(blocks.View()));
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.log});
        EXPECT_EQ(volume->GetEdgeCount(), 0);
        EXPECT_EQ(volume->GetVertexCount(), 0);
        const std::uint32_t drawCalls = device->CurrentFrameStats().drawCalls;
        // A refused volume can still be drawn: it has no edges, so it issues no draw call and the
        // frame's count stays put.
        volume->Draw(up);
        EXPECT_EQ(volume->GetIndexCount(), 0);
        EXPECT_EQ(device->CurrentFrameStats().drawCalls, drawCalls);
        EXPECT_EQ(device->GetResourceTotals().vertexBufferBytes, before.vertexBufferBytes);
        volume->Release();
    }

    // The largest volume 16-bit indices hold is taken: its last partner is index 65535.
    const Blocks largest = MakeBlocks(32768, {{32767, 0, up, down}});
    auto* volume = new ShadowVolume;
    ASSERT_TRUE(volume->Init(largest.View()));
    volume->BuildSides(up);
    // With n = 32768 the partner of 32767 is 32767 + 32768 = 65535, the last value 16 bits hold.
    // One more pair would put the last partner at 32768 + 32769 = 65537, which would wrap to 1.
    EXPECT_EQ(Indices(*volume), (std::vector<std::uint16_t>{32767, 65535, 32768, 0}));
    volume->Release();
}

// The reader alone, as the node file loader and the tools use it.
TEST(ShadowVolumeReadTest, EdgesAreReadWholeAndTrailingBytesIgnored)
{
    const Blocks blocks = MakeBlocks(3, {{0, 2, Vector3(1, 0, 0), Vector3(0, 1, 0)}, {2, 1, Vector3(0, 0, 1), Vector3(0, 0, -1)}});
    std::vector<std::uint8_t> vertices = blocks.vertices, edges = blocks.edges;
    // The sizes become 96 + 31 = 127 and 72 + 35 = 107 bytes. Divided by 32 and 36 and rounded
    // down, they still give 3 pairs and 2 records.
    vertices.resize(vertices.size() + 31, 0xFF);  // not a whole fourth pair
    edges.resize(edges.size() + 35, 0xFF);        // not a whole third record
    std::uint32_t vertexCount = 0;
    std::vector<ShadowEdge> read;
    ASSERT_TRUE(ReadShadowVolumeData(
        {std::uint32_t(vertices.size()), vertices.data(), std::uint32_t(edges.size()), edges.data()}, &vertexCount, read));
    EXPECT_EQ(vertexCount, 3u);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].a, 2);
    EXPECT_EQ(read[1].b, 1);
    // The second normal of record 0 and the first of record 1 together check the normal offsets
    // and the step from one record to the next.
    EXPECT_EQ(read[0].normal2, Vector3(0, 1, 0));
    EXPECT_EQ(read[1].normal1, Vector3(0, 0, 1));
}

TEST_F(ShadowVolumeTest, BuffersThatCannotBeMadeStopWithAnError)
{
    const Blocks blocks = MakeBlocks(4, {{0, 1, Vector3(0, 0, 1), Vector3(0, 0, -1)}});
    const struct {
        // Init asks for the vertex buffer's name first and the index buffer's second, so the
        // number of the failing call picks the message. Changing that order in Init changes these
        // cases.
        int failingCall;
        const char* message;
    } cases[] = {
        {1, "Cannot create shadow vertex buffer: 0x0"},
        {2, "Cannot create shadow volume index buffer: 0x0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ResourceTotals before = device->GetResourceTotals();
        auto* volume = new ShadowVolume;
        std::string message;
        {
            // The inner scope puts the real call back before the volume is released and the next
            // case starts.
            FailingBufferNames failing(c.failingCall);
            try {
                volume->Init(blocks.View());
            } catch (const Error& error) {
                // Should Init not throw, message stays empty and the comparison below fails.
                message = error.Message();
            }
        }
        EXPECT_EQ(message, c.message);
        // The volume exists although Init threw, so it still has to be released. In the second
        // case its vertex buffer had already been made, and those bytes must leave the total too.
        volume->Release();
        EXPECT_EQ(device->GetResourceTotals().vertexBufferBytes, before.vertexBufferBytes);
        EXPECT_EQ(device->GetResourceTotals().indexBufferBytes, before.indexBufferBytes);
    }
}

TEST_F(ShadowVolumeTest, ABoxBlockHoldsItsCornersTwiceAndEveryEdgeOnce)
{
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildBoxShadowVolumeBlocks(Vector3(0, 0, 2), Vector3(1, 1, 1), blocks));
    // Has to stop the test on failure, since the loop reads up to index 15 and a smaller block
    // would be read past its end.
    ASSERT_EQ(blocks.GetVertexCount(), 8);
    EXPECT_EQ(blocks.GetEdgeCount(), 18);  // twelve box edges and six face diagonals
    for (int i = 0; i < 8; ++i) {
        const Vector4 vertex = ReadVertex(blocks.vertexBlock, i);
        const Vector4 partner = ReadVertex(blocks.vertexBlock, 8 + i);
        EXPECT_EQ(vertex.w, 1.0f);
        // The two vertices of a pair share their position and differ only in w, so w is the one
        // thing that tells which of them belongs to the far end of the volume.
        EXPECT_EQ(partner.w, 0.0f);
        EXPECT_EQ(Vector3(vertex.x, vertex.y, vertex.z), Vector3(partner.x, partner.y, partner.z));
        // The second argument is the half size: a centre at z = 2 and a half size of 1 put every
        // corner at z = 1 or z = 3.
        EXPECT_EQ(std::abs(vertex.z - 2.0f), 1.0f);
    }
}

// Every side quad must face out of the volume, whichever face of its edge the light sees, or
// the depth-pass count cancels inside the shadow. The quad's outside is away from the box.
TEST_F(ShadowVolumeTest, SideQuadsOfABoxFaceOutOfTheVolumeForAnyLight)
{
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildBoxShadowVolumeBlocks(Vector3(0, 0, 0), Vector3(1, 2, 0.5f), blocks));
    auto* volume = new ShadowVolume;
    ASSERT_TRUE(volume->Init(blocks.View()));
    const int n = volume->GetVertexCount();
    // The first and last lights lie edge-on to some faces of the box, where the dot product is 0;
    // the other two have no zero component, so each face is clearly lit or unlit.
    const Vector3 lights[] = {Vector3(0, 0, 1), Vector3(0.3f, 0.2f, 1), Vector3(-1, 0.5f, 0.2f), Vector3(0, -1, -1)};
    for (const Vector3& light : lights) {
        volume->BuildSides(light);
        // Without this a light that gave no quads would skip the loop and pass unchecked.
        ASSERT_GT(volume->GetIndexCount(), 0);
        const std::vector<std::uint16_t> quads = Indices(*volume);
        auto position = [&](std::uint16_t index) {
            // A partner stands for its vertex moved far away from the light.
            const Vector4 v = ReadVertex(blocks.vertexBlock, index < n ? index : index - n);
            const Vector3 p(v.x, v.y, v.z);
            return index < n ? p : p - light * 100.0f;
        };
        for (std::size_t q = 0; q < quads.size(); q += 4) {
            const Vector3 p0 = position(quads[q]), p1 = position(quads[q + 1]), p2 = position(quads[q + 2]);
            // For light (0, 0, 1), take the edge from (1, -2, 0.5) to (1, 2, 0.5) with the quad
            // starting at its first vertex. The two differences are (0, 0, -100) and (0, 4, -100),
            // so facing is (400, 0, 0).
            const Vector3 facing = Vector3::Cross(p1 - p0, p2 - p0);
            // The midpoint of a diagonal. The box is centred on the origin, so this vector also
            // points away from it: in the example above it is (1, 0, -49.5), and the dot product
            // is 400.
            const Vector3 centre = (p0 + p2) * 0.5f;
            EXPECT_GT(Vector3::Dot(facing, centre), 0.0f) << "quad " << q / 4 << " light " << light.x << "," << light.y
                                                           << "," << light.z;
        }
    }
    volume->Release();
}

TEST_F(ShadowVolumeTest, SplitCornersAreWeldedAndOpenMeshesRefused)
{
    // The cube as the renderer draws it: four corners of its own per face.
    std::vector<Vector3> positions;
    std::vector<std::uint16_t> triangles;
    const Vector3 faces[6][4] = {
        {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}},
        {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
    };
    for (int f = 0; f < 6; ++f) {
        // Each face gets four positions of its own, so face 1 starts at 4 and its triangles are 4,
        // 5, 6 and 4, 6, 7. The result is 24 positions and 36 indices.
        const std::uint16_t base = std::uint16_t(positions.size());
        positions.insert(positions.end(), faces[f], faces[f] + 4);
        for (std::uint16_t offset : {0, 1, 2, 0, 2, 3})
            triangles.push_back(std::uint16_t(base + offset));
    }
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildShadowVolumeBlocks(positions, triangles, blocks));
    // Welding by position brings the 24 corners down to 8. Twelve triangles have 36 sides, each
    // shared by two, which leaves 18 edges with the flat diagonals included.
    EXPECT_EQ(blocks.GetVertexCount(), 8);
    EXPECT_EQ(blocks.GetEdgeCount(), 18);

    std::vector<Vector3> withNan = positions;
    withNan[5].y = std::nanf("");
    const struct {
        // Leaving off the last six indices removes one whole face, so its four border edges have a
        // single triangle each. Index 24 is the first one past the 24 positions.
        const char* name;
        std::vector<std::uint16_t> triangles;
        std::string log;
        // Null means the intact cube. The bad position is reported as vertex 5, its place in the
        // input before welding.
        const std::vector<Vector3>* positions = nullptr;
    } bad[] = {
        {"one face missing", std::vector<std::uint16_t>(triangles.begin(), triangles.end() - 6),
         "ShadowVolumeBuilder: mesh is not closed"},
        {"a face turned inside out",
         [&] {
             // Swapping two corners in both triangles of the first face reverses it. Each edge
             // still has two triangles, but along the face's border both run the same way, so
             // counting triangles per edge would not catch it.
             std::vector<std::uint16_t> t = triangles;
             std::swap(t[1], t[2]);
             std::swap(t[4], t[5]);
             return t;
         }(),
         "ShadowVolumeBuilder: mesh is not closed"},
        {"an index past the positions", {0, 1, 24}, "ShadowVolumeBuilder: triangle index out of range"},
        {"a position that is not a number", triangles, "ShadowVolumeBuilder: position is not finite; vertex=5", &withNan},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // On the first pass blocks still holds the good cube, so finding it empty below shows that
        // a refusal clears earlier output.
        EXPECT_FALSE(BuildShadowVolumeBlocks(c.positions ? *c.positions : positions, c.triangles, blocks));
        ASSERT_EQ(log.Errors().size(), 1u);
        // Tests for a prefix: rfind from position 0 can match only at the start, and the rest of
        // the line is left open.
        EXPECT_EQ(log.Errors()[0].rfind(c.log, 0), 0u) << log.Errors()[0];
        EXPECT_TRUE(blocks.vertexBlock.empty());
        EXPECT_TRUE(blocks.edgeBlock.empty());
    }
}

TEST_F(ShadowVolumeTest, TheFrustumCornersLieOnTheirThreePlanesAndTwelveLinesAreDrawn)
{
    // A symmetric perspective: at distance d the half width is d * tan(fov / 2) * aspect.
    const float fov = 1.0f, aspect = 2.0f, zNear = 1.0f, zFar = 10.0f;
    Camera* camera = new Camera(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0),
                                Matrix4::Perspective(fov, aspect, zNear, zFar));
    // Points into the camera's frustum, so the camera is released only after the lines are drawn.
    const Plane* planes = camera->GetFrustum().planes;
    Vector3 corners[8];
    ComputeFrustumCorners(planes, corners);
    const float t = std::tan(fov / 2);
    for (int i = 0; i < 8; ++i) {
        // The first four corners are on the left and the rest on the right. Within each four, 0
        // and 1 are at the bottom, and 0 and 3 on the near plane. Corner 6 has k = 2, so it is
        // right, top and far: about (10.93, 5.46, -10), with t near 0.546.
        const int k = i % 4;
        const float d = (k == 0 || k == 3) ? zNear : zFar;
        const Vector3 expected((i < 4 ? -1.0f : 1.0f) * d * t * aspect, (k < 2 ? -1.0f : 1.0f) * d * t, -d);
        // The tolerance grows with distance, 0.001 at the near plane and 0.01 at the far one, as
        // rounding error grows with the coordinates.
        EXPECT_NEAR(corners[i].x, expected.x, 1e-3f * d) << "corner " << i;
        EXPECT_NEAR(corners[i].y, expected.y, 1e-3f * d) << "corner " << i;
        EXPECT_NEAR(corners[i].z, expected.z, 1e-3f * d) << "corner " << i;
    }

    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::Begin>("Begin");
    calls.Watch<&GlEntryPoints::Vertex3f>("Vertex3f");
    calls.Watch<&GlEntryPoints::Color4f>("Color4f");
    DrawFrustumLines(planes);
    // A single Begin holds all the lines: 12 lines of two vertices make 24, with half as many
    // colour calls.
    EXPECT_EQ(calls["Begin"], 1);
    EXPECT_EQ(calls["Vertex3f"], 24);
    EXPECT_EQ(calls["Color4f"], 12);
    camera->Release();
}

}  // namespace
