// Meshes in GL buffers, the mesh builder with the engine's quad and cube, and tangent generation.

#include "render/Mesh.h"
#include "render/MeshBuilder.h"

#include "core/Error.h"
#include "tests/render/RenderTestSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

using render_test::GlCallCounter;
using render_test::LogCapture;

namespace {

// Position, normal, tangent, binormal, texture coordinate set 0: 56 bytes.
struct Vertex {
    // The five members are plain floats without padding, 12 + 12 + 12 + 12 + 8 bytes. The byte
    // comparisons below count on that, and the offsets in VertexLayout follow this order.
    float position[3];
    float normal[3];
    float tangent[3];
    float binormal[3];
    float uv[2];
};

// The stride comes from sizeof(Vertex) but the offsets are written out by hand, so a member added
// or moved in Vertex needs its offsets changed here too.
VertexFormatDesc VertexLayout()
{
    VertexFormatDesc desc;
    desc.stride = sizeof(Vertex);
    desc.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.slots[kSlotNormal] = {kComponentFloat3, 12};
    desc.slots[kSlotTangent] = {kComponentFloat3, 24};
    desc.slots[kSlotBinormal] = {kComponentFloat3, 36};
    desc.slots[kSlotTexCoord0] = {kComponentFloat2, 48};
    return desc;
}

// A unit quad in the xy plane as two triangles, u along x and v along y.
struct UvQuad {
    // The corners run counter-clockwise from the lower left, with the normal towards +z. The empty
    // braces set tangent and binormal to zero, so a non-zero value found there later was written
    // by GenerateTangents.
    std::vector<Vertex> vertices{
        {{-1, -1, 0}, {0, 0, 1}, {}, {}, {0, 0}},
        {{1, -1, 0}, {0, 0, 1}, {}, {}, {1, 0}},
        {{1, 1, 0}, {0, 0, 1}, {}, {}, {1, 1}},
        {{-1, 1, 0}, {0, 0, 1}, {}, {}, {0, 1}},
    };
    // The triangles share the diagonal from vertex 0 to vertex 2. The valid indices are 0 to 3;
    // one of the refused descriptions below puts a 4 in here.
    std::vector<std::uint16_t> indices{0, 1, 2, 0, 2, 3};

    // The description points into the two vectors and copies nothing. It holds as long as the quad
    // lives and neither vector is resized, and what GenerateTangents writes through it lands in
    // quad.vertices.
    MeshGeometryDesc Desc()
    {
        MeshGeometryDesc desc;
        desc.format = VertexLayout();
        // The box is deeper than the flat quad, from -1 to 1 in z. A test that reads a sphere
        // radius of sqrt(3) and not sqrt(2) therefore knows it came from this box and not from the
        // vertices.
        desc.box = BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1));
        desc.vertexCount = static_cast<std::uint32_t>(vertices.size());
        desc.indexCount = static_cast<std::uint32_t>(indices.size());
        desc.vertexData = reinterpret_cast<std::uint8_t*>(vertices.data());
        desc.indexData = indices.data();
        return desc;
    }
};

// The bytes are copied out because a byte pointer promises neither the alignment nor the type that
// reading through a float pointer needs.
Vector3 Floats3(const std::uint8_t* at)
{
    float v[3];
    std::memcpy(v, at, sizeof v);
    return Vector3(v[0], v[1], v[2]);
}

// The tolerance is absolute and applies to each component by itself, which suits the unit vectors
// and small coordinates compared here.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Tests that create buffers use this fixture for its device and GL. The tangent tests above them
// do without, since GenerateTangents is given nothing but client memory.
class MeshGlTest : public render_test::GlTest {};

}  // namespace

// ---- Tangents ----

TEST(GenerateTangentsTest, AUvQuadGetsTangentXAndBinormalY)
{
    UvQuad quad;
    MeshGeometryDesc desc = quad.Desc();
    // From vertex 0 to vertex 1 the position moves by (2, 0, 0) while u rises by 1, and from 0 to
    // 3 it moves by (0, 2, 0) while v rises by 1. Scaled to unit length these are the tangent (1,
    // 0, 0) and the binormal (0, 1, 0).
    GenerateTangents(desc);
    for (const Vertex& v : quad.vertices) {
        ExpectNear(Vector3(v.tangent[0], v.tangent[1], v.tangent[2]), Vector3(1, 0, 0), "tangent");
        ExpectNear(Vector3(v.binormal[0], v.binormal[1], v.binormal[2]), Vector3(0, 1, 0), "binormal");
    }
}

TEST(GenerateTangentsTest, MirroredTextureCoordinatesTurnTheBinormal)
{
    UvQuad quad;
    // Vertex 0 now has v = 1 and vertex 3 has v = 0, so v rises towards -y and the binormal turns
    // to (0, -1, 0). The u values are untouched, which keeps the tangent at +x.
    for (Vertex& v : quad.vertices)
        v.uv[1] = 1.0f - v.uv[1];  // v runs down the quad
    MeshGeometryDesc desc = quad.Desc();
    GenerateTangents(desc);
    for (const Vertex& v : quad.vertices) {
        ExpectNear(Vector3(v.tangent[0], v.tangent[1], v.tangent[2]), Vector3(1, 0, 0), "tangent");
        ExpectNear(Vector3(v.binormal[0], v.binormal[1], v.binormal[2]), Vector3(0, -1, 0), "binormal");
    }
}

TEST(GenerateTangentsTest, DescriptionsItCannotServeAreLeftAlone)
{
    struct Case {
        const char* what;
        void (*change)(MeshGeometryDesc&);
    };
    // Each change spoils one thing in a description that is otherwise served, so a failure points
    // at one check. The last moves the binormal to offset 50, where its 12 bytes end at 62, past
    // the stride of 56.
    const Case cases[] = {
        {"no coordinates in slot 8", [](MeshGeometryDesc& d) { d.format.slots[kSlotTexCoord0].kind = kComponentNone; }},
        {"three-float coordinates", [](MeshGeometryDesc& d) { d.format.slots[kSlotTexCoord0].kind = kComponentFloat3; }},
        {"quads", [](MeshGeometryDesc& d) { d.primitiveMode = kPrimitiveQuads; }},
        {"no tangent slot", [](MeshGeometryDesc& d) { d.format.slots[kSlotTangent].kind = kComponentNone; }},
        {"binormal past the stride", [](MeshGeometryDesc& d) { d.format.slots[kSlotBinormal].offset = 50; }},
    };
    for (const Case& c : cases) {
        UvQuad quad;
        // The copy is taken before the call, as the description gives GenerateTangents write
        // access to the vertices themselves.
        const std::vector<Vertex> before = quad.vertices;
        MeshGeometryDesc desc = quad.Desc();
        c.change(desc);
        LogCapture log;
        GenerateTangents(desc);
        EXPECT_EQ(std::memcmp(before.data(), quad.vertices.data(), sizeof(Vertex) * before.size()), 0) << c.what;
    }
}

TEST(GenerateTangentsTest, AZeroNormalGetsATangentAcrossZ)
{
    UvQuad quad;
    for (Vertex& v : quad.vertices)
        v.normal[2] = 0.0f;
    // All four texture coordinates equal: no triangle gives a direction.
    for (Vertex& v : quad.vertices)
        v.uv[0] = v.uv[1] = 0.5f;
    MeshGeometryDesc desc = quad.Desc();
    GenerateTangents(desc);
    for (const Vertex& v : quad.vertices) {
        const Vector3 tangent(v.tangent[0], v.tangent[1], v.tangent[2]);
        EXPECT_NEAR(tangent.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(tangent.z, 0.0f, 1e-6f);
        // With a zero normal no direction is fixed for the binormal, so the test asks just that it
        // holds no infinity or NaN, which dividing by a zero length would leave there.
        EXPECT_TRUE(std::isfinite(v.binormal[0]) && std::isfinite(v.binormal[1]) && std::isfinite(v.binormal[2]));
    }
}

// ---- Meshes ----

TEST_F(MeshGlTest, InitKeepsCopiesFillsBuffersAndCountsTheirBytes)
{
    // The reference follows the device's live counters while the copy below keeps their state
    // before the mesh. Comparing differences leaves out whatever else the device has already
    // allocated.
    ResourceTotals& totals = device->GetResourceTotals();
    const ResourceTotals before = totals;
    UvQuad quad;
    // The mesh lives on the heap because the Release at the end drops its one reference; after
    // that the test may look at the totals but no longer at the mesh.
    Mesh* mesh = new Mesh;
    ASSERT_TRUE(mesh->Init(quad.Desc()));
    quad.vertices[0].position[0] = 99.0f;  // the mesh holds its own copy
    EXPECT_EQ(Floats3(mesh->GetVertexData()).x, -1.0f);
    EXPECT_EQ(mesh->GetVertexCount(), 4u);
    EXPECT_EQ(mesh->GetIndexCount(), 6u);
    EXPECT_NE(mesh->GetVertexBuffer(), 0u);
    EXPECT_NE(mesh->GetIndexBuffer(), 0u);
    EXPECT_EQ(totals.vertexBufferBytes - before.vertexBufferBytes, 4 * 56);
    // Six 16-bit indices take 12 bytes.
    EXPECT_EQ(totals.indexBufferBytes - before.indexBufferBytes, 12);

    // The box (-1, -1, -1)..(1, 1, 1) gives the sphere round the origin through the corner.
    ExpectNear(mesh->GetSphereCentre(), Vector3(0, 0, 0), "centre");
    EXPECT_NEAR(mesh->GetSphereRadius(), std::sqrt(3.0f), 1e-6f);

    GLint size = 0;
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, mesh->GetVertexBuffer());
    // The query returns the name of the bound buffer, which has to come back as the mesh's own
    // name.
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &size);
    EXPECT_EQ(static_cast<GLuint>(size), mesh->GetVertexBuffer());
    mesh->Release();
    EXPECT_EQ(totals.vertexBufferBytes, before.vertexBufferBytes);
    EXPECT_EQ(totals.indexBufferBytes, before.indexBufferBytes);
}

TEST_F(MeshGlTest, AMeshWithoutIndicesDrawsArraysAndCountsNoTriangles)
{
    UvQuad quad;
    MeshGeometryDesc desc = quad.Desc();
    desc.indexCount = 0;
    desc.indexData = nullptr;
    Mesh mesh;
    ASSERT_TRUE(mesh.Init(desc));
    EXPECT_EQ(mesh.GetIndexBuffer(), 0u);

    // This copy of the format serves both meshes below, which are made from the same layout.
    VertexFormat format = mesh.GetFormat();
    mesh.BindVertexBuffer();
    // The vertices carry coordinate set 0 alone, so the first entry is 0 and the other seven are
    // -1.
    const std::int32_t sets[8] = {0, -1, -1, -1, -1, -1, -1, -1};
    format.BindArrays(sets);
    FrameStats& stats = device->CurrentFrameStats();
    // The counters belong to the device's current frame, and stats refers to them directly.
    // Zeroing them here makes the numbers below count this test's draws alone.
    stats = FrameStats{};
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::DrawArrays>("DrawArrays");
    calls.Watch<&GlEntryPoints::DrawElements>("DrawElements");
    mesh.DrawPrimitives();
    EXPECT_EQ(calls["DrawArrays"], 1);
    EXPECT_EQ(calls["DrawElements"], 0);
    EXPECT_EQ(stats.drawCalls, 1u);
    // The draw without indices adds to drawCalls but to neither of the other two counters,
    // although the mesh has four vertices.
    EXPECT_EQ(stats.triangles, 0u);
    EXPECT_EQ(stats.vertices, 0u);

    Mesh indexed;
    ASSERT_TRUE(indexed.Init(quad.Desc()));
    indexed.BindVertexBuffer();
    format.BindArrays(sets);
    indexed.DrawPrimitives();
    EXPECT_EQ(calls["DrawElements"], 1);
    // The counters were not reset between the draws, so this is the second call. The indexed quad
    // adds 6 / 3 = 2 triangles, and its vertices are counted by index, 6 and not 4.
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.triangles, 2u);
    EXPECT_EQ(stats.vertices, 6u);
    // The array state belongs to the GL context and would outlast the two meshes whose buffers it
    // refers to.
    VertexFormat::ResetArrays();
}

TEST_F(MeshGlTest, BadDescriptionsAreRefusedAndLeaveTheMeshEmpty)
{
    // The change gets the quad as well as the description because a bad index sits in the quad's
    // data. It may overwrite elements but not resize the vectors, as the description already
    // points into them.
    struct Case {
        const char* what;
        void (*change)(UvQuad&, MeshGeometryDesc&);
        const char* line;
    };
    // Four vertices allow indices 0 to 3, so a 4 is one too many. With a stride of 40 the tangent
    // still fits, ending at 36, but the binormal ends at 36 + 12 = 48; the coordinates at 48 lie
    // outside too, yet the one line expected names the binormal's slot.
    const Case cases[] = {
        {"index past the vertices", [](UvQuad& q, MeshGeometryDesc&) { q.indices[4] = 4; },
         "Mesh: index out of range; index=4 at=4 vertexCount=4"},
        {"format past its stride", [](UvQuad&, MeshGeometryDesc& d) { d.format.stride = 40; },
         "VertexFormat: attribute beyond the stride; slot=5 offset=36 size=12 stride=40"},
        {"missing vertex data", [](UvQuad&, MeshGeometryDesc& d) { d.vertexData = nullptr; },
         "Mesh: description without its data; vertices=4 indices=6"},
    };
    const ResourceTotals before = device->GetResourceTotals();
    for (const Case& c : cases) {
        UvQuad quad;
        MeshGeometryDesc desc = quad.Desc();
        c.change(quad, desc);
        Mesh mesh;
        LogCapture log;
        EXPECT_FALSE(mesh.Init(desc)) << c.what;
        // Comparing the whole list asks for exactly one error with exactly this text; a second
        // message about the same fault would fail the test.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line}) << c.what;
        EXPECT_EQ(mesh.GetVertexBuffer(), 0u) << c.what;
        EXPECT_EQ(mesh.GetVertexCount(), 0u) << c.what;
    }
    // A refused mesh must not leave bytes behind in the device's vertex buffer total.
    EXPECT_EQ(device->GetResourceTotals().vertexBufferBytes, before.vertexBufferBytes);
}

TEST_F(MeshGlTest, ACopyHasTheSameContentInBuffersOfItsOwn)
{
    UvQuad quad;
    MeshGeometryDesc desc = quad.Desc();
    desc.dynamic = true;
    // One influence for each of the four vertices, with a different bone in each, so a copy that
    // shifted or dropped entries would show at the last one.
    const BoneInfluence influences[4] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}, {4, 1.0f}};
    desc.influencesPerVertex = 1;
    desc.influenceData = influences;
    Mesh original;
    ASSERT_TRUE(original.Init(desc));
    Mesh copy;
    copy.CopyFrom(original);
    EXPECT_TRUE(copy.IsDynamic());
    EXPECT_NE(copy.GetVertexBuffer(), original.GetVertexBuffer());
    EXPECT_NE(copy.GetIndexBuffer(), original.GetIndexBuffer());
    EXPECT_EQ(std::memcmp(copy.GetVertexData(), original.GetVertexData(), 4 * sizeof(Vertex)), 0);
    EXPECT_EQ(copy.GetSphereRadius(), original.GetSphereRadius());
    ASSERT_EQ(copy.GetInfluences().size(), 4u);
    EXPECT_EQ(copy.GetInfluences()[3].bone, 4u);
    // The skin data is shared: one bind pose, taken from the positions and normals as given.
    ASSERT_NE(original.GetBoneWeights(), nullptr);
    EXPECT_EQ(copy.GetBoneWeights(), original.GetBoneWeights());
    // One reference is held by each mesh. CopyFrom shares the bone weights where it duplicates the
    // buffers and the client-side vertices.
    EXPECT_EQ(original.GetBoneWeights()->RefCount(), 2);
    EXPECT_EQ(original.GetBoneWeights()->basePositions[2], Vector3(1, 1, 0));
    EXPECT_EQ(original.GetBoneWeights()->baseNormals[2], Vector3(0, 0, 1));

    // A dynamic mesh uploads changed vertices into the buffer it has.
    const unsigned buffer = copy.GetVertexBuffer();
    copy.GetVertexData()[0] = 0;
    // Writing through GetVertexData changes client memory alone; this call passes the change on to
    // GL. The buffer name must stay the same, which shows that the storage was refilled and not
    // replaced.
    copy.UploadVertices();
    EXPECT_EQ(copy.GetVertexBuffer(), buffer);
}

// ---- The builder, the quad and the cube ----

TEST_F(MeshGlTest, TheQuadHasFourVerticesOf56Bytes)
{
    Mesh mesh;
    ASSERT_TRUE(MakeQuadMesh(mesh));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    // Without indices the four vertices are drawn in stored order as one GL_QUADS face, so their
    // order below matters.
    EXPECT_EQ(mesh.GetIndexCount(), 0u);
    EXPECT_EQ(mesh.GetPrimitiveMode(), static_cast<std::uint32_t>(GL_QUADS));
    const VertexFormat& format = mesh.GetFormat();
    EXPECT_EQ(format.GetStride(), 56u);
    EXPECT_EQ(format.GetAttribute(kSlotNormal).offset, 12u);
    EXPECT_EQ(format.GetAttribute(kSlotTangent).offset, 24u);
    EXPECT_EQ(format.GetAttribute(kSlotBinormal).offset, 36u);
    EXPECT_EQ(format.GetAttribute(kSlotTexCoord0).offset, 48u);
    // Each row is x, y, z, u, v, counter-clockwise from the upper right. The coordinates follow
    // from the position as u = (x + 1) / 2 and v = (y + 1) / 2: the corner (-1, 1) has (0, 1).
    const float expected[4][5] = {{1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}, {-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* v = mesh.GetVertexData() + 56 * i;
        ExpectNear(Floats3(v), Vector3(expected[i][0], expected[i][1], expected[i][2]), "position");
        ExpectNear(Floats3(v + 12), Vector3(0, 0, 1), "normal");
        float uv[2];
        std::memcpy(uv, v + 48, sizeof uv);
        EXPECT_EQ(uv[0], expected[i][3]);
        EXPECT_EQ(uv[1], expected[i][4]);
    }
    EXPECT_EQ(mesh.GetBox(), BoundingBox(Vector3(-1, -1, 0), Vector3(1, 1, 0)));
}

TEST_F(MeshGlTest, TheCubeIsWoundCounterClockwiseSeenFromOutside)
{
    Mesh mesh;
    ASSERT_TRUE(MakeCubeMesh(mesh));
    // Six faces with four corners each: a corner is not shared between faces, so each face can
    // have its own normal. Two triangles for each face give the 36 indices.
    ASSERT_EQ(mesh.GetVertexCount(), 24u);
    ASSERT_EQ(mesh.GetIndexCount(), 36u);
    EXPECT_EQ(mesh.GetPrimitiveMode(), static_cast<std::uint32_t>(GL_TRIANGLES));
    const std::uint32_t stride = mesh.GetFormat().GetStride();
    auto vertex = [&](int i) { return mesh.GetVertexData() + stride * static_cast<std::uint32_t>(i); };
    for (int t = 0; t < 12; ++t) {
        const std::uint16_t* index = mesh.GetIndexData() + 3 * t;
        const Vector3 a = Floats3(vertex(index[0])), b = Floats3(vertex(index[1])), c = Floats3(vertex(index[2]));
        // The cross product points to the side from which a, b, c run counter-clockwise, so it has
        // to agree with the outward direction.
        const Vector3 facing = Vector3::Cross(b - a, c - a);
        const Vector3 outward = Floats3(vertex(index[0]) + 12);
        EXPECT_GT(Vector3::Dot(facing, outward), 0.0f) << "triangle " << t;
        // The cube is centred on the origin, so the triangle's middle is itself an outward
        // direction. This catches normals and winding that are both turned inwards, which the
        // check against the stored normal would pass.
        EXPECT_GT(Vector3::Dot(facing, (a + b + c) * (1.0f / 3.0f)), 0.0f) << "triangle " << t;
    }
    // Every vertex has a unit tangent across its normal.
    for (int i = 0; i < 24; ++i) {
        const Vector3 normal = Floats3(vertex(i) + 12);
        const Vector3 tangent = Floats3(vertex(i) + 24);
        EXPECT_NEAR(tangent.Length(), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(Vector3::Dot(tangent, normal), 0.0f, 1e-5f) << i;
    }
    ExpectNear(mesh.GetSphereCentre(), Vector3(0, 0, 0), "centre");
}

TEST_F(MeshGlTest, TheBuilderGrowsAndLaysOutWhatTheFirstVertexCarries)
{
    MeshBuilder builder;
    // The colour is set before the first vertex and so becomes part of the layout: 12 bytes of
    // position and 4 of colour make the stride of 16.
    builder.SetColor(0x80402010u);
    // Each vertex has its own x, so reading vertex 39 back shows whether the records kept their
    // places while the storage grew.
    for (int i = 0; i < 40; ++i) {
        builder.AddVertex(static_cast<float>(i), 0, 0);
        builder.AddIndex(static_cast<std::uint16_t>(i));
    }
    builder.SetNormal(Vector3(0, 0, 1));  // after the first vertex: not in the layout
    EXPECT_EQ(builder.GetFormat().stride, 16u);
    EXPECT_EQ(builder.GetFormat().slots[kSlotColor].offset, 12u);
    EXPECT_EQ(builder.GetFormat().slots[kSlotNormal].kind, kComponentNone);
    Mesh mesh;
    ASSERT_TRUE(builder.Build(mesh, GL_POINTS));
    ASSERT_EQ(mesh.GetVertexCount(), 40u);
    EXPECT_EQ(Floats3(mesh.GetVertexData() + 16 * 39).x, 39.0f);
    std::uint32_t colour = 0;
    std::memcpy(&colour, mesh.GetVertexData() + 16 * 39 + 12, 4);
    EXPECT_EQ(colour, 0x80402010u);
    // The builder was given no box; this one is worked out from the vertices, the last of which
    // stands at x = 39.
    EXPECT_EQ(mesh.GetBox().max.x, 39.0f);

    MeshBuilder bad;
    bad.AddVertex(0, 0, 0);
    // The single vertex has index 0, so 1 is out of range. AddIndex takes it without complaint and
    // the fault comes out in Build, which returns false and logs one error.
    bad.AddIndex(1);
    LogCapture log;
    Mesh refused;
    EXPECT_FALSE(bad.Build(refused, kPrimitiveTriangles));
    EXPECT_EQ(log.Errors().size(), 1u);
}
