/*
 * Draws a node's stencil shadow volume by finding, for each light direction, the edges where one
 * face looks towards the light and the other does not. Init checks the stored blocks through
 * ReadShadowVolumeData and uploads the vertices once; the indices are rebuilt on the CPU for each
 * draw. Draw and DrawSilhouette share one index array, count and buffer, so the latest build
 * decides what DrawIndexed submits. The device's byte totals follow each creation, upload and
 * deletion. Two free functions draw a view frustum as debug lines.
 */
#include "render/ShadowVolume.h"

#include "core/Error.h"
#include "core/Log.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"

#include <cstring>

namespace {

constexpr std::size_t kEdgeState = 0;    // u8: 1 twin, 2 shared, 3 open (0 from older builds: shared)
constexpr std::uint8_t kEdgeStateTwin = 1;
constexpr std::size_t kEdgeVertexA = 4;   // u32
constexpr std::size_t kEdgeVertexB = 8;   // u32
constexpr std::size_t kEdgeNormal1 = 12;  // three floats
constexpr std::size_t kEdgeNormal2 = 24;  // three floats
constexpr std::uint32_t kPositionBytes = 16;

// Copies through memcpy because a record inside the byte block need not be aligned for float
// access.
Vector3 ReadEdgeVector(const std::uint8_t* p)
{
    float v[3];
    std::memcpy(v, p, sizeof v);
    return Vector3(v[0], v[1], v[2]);
}

// Null when there is no render device, so volumes built or destroyed without one skip the byte
// accounting.
ResourceTotals* ShadowTotals()
{
    return gRenderDevice ? &gRenderDevice->GetResourceTotals() : nullptr;
}

}  // namespace

ShadowVolume::ShadowVolume()
{
    VertexFormatDesc desc;
    desc.stride = kPositionBytes;
    desc.slots[kSlotPosition] = {kComponentFloat4, 0};
    format.Init(desc);
}

ShadowVolume::~ShadowVolume()
{
    DeleteBuffers();
}

bool ReadShadowVolumeData(const ShadowVolumeData& data, std::uint32_t* vertexCount, std::vector<ShadowEdge>& edges)
{
    edges.clear();
    *vertexCount = 0;
    // A null block counts as empty whatever its byte count says, and the division drops a partial
    // record at the end: 100 edge bytes give 2 edges, and the last 28 bytes are ignored.
    const std::uint32_t pairs = data.vertexBlock ? data.vertexBlockBytes / ShadowVolume::kVertexPairBytes : 0;
    const std::uint32_t edgeCount = data.edgeBlock ? data.edgeBlockBytes / ShadowVolume::kEdgeBytes : 0;
    if (pairs > ShadowVolume::kMaxVertexPairs) {
        LogError("ShadowVolume: more vertices than 16-bit indices hold; vertexCount=%u", pairs);
        return false;
    }
    // Records collect in a local vector, so a bad edge halfway through leaves the caller with no
    // edges and a count of zero.
    std::vector<ShadowEdge> read;
    read.reserve(edgeCount);
    for (std::uint32_t e = 0; e < edgeCount; ++e) {
        const std::uint8_t* record = data.edgeBlock + std::size_t(e) * ShadowVolume::kEdgeBytes;
        // A twin repeats an edge stored earlier the other way round: drawn once, from that one.
        if (record[kEdgeState] == kEdgeStateTwin)
            continue;
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        std::memcpy(&a, record + kEdgeVertexA, sizeof a);
        std::memcpy(&b, record + kEdgeVertexB, sizeof b);
        // Tested on the full 32-bit values, before the narrowing below could wrap a large index
        // into range.
        if (a >= pairs || b >= pairs) {
            LogError("ShadowVolume: edge vertex out of range; edge=%u a=%u b=%u vertexCount=%u", e, a, b, pairs);
            return false;
        }
        ShadowEdge& edge = read.emplace_back();
        edge.a = std::uint16_t(a);
        edge.b = std::uint16_t(b);
        edge.normal1 = ReadEdgeVector(record + kEdgeNormal1);
        edge.normal2 = ReadEdgeVector(record + kEdgeNormal2);
    }
    *vertexCount = pairs;
    edges = std::move(read);
    return true;
}

bool ShadowVolume::Init(const ShadowVolumeData& data)
{
    // Has to run before vertexCount is reset, because the bytes taken off the device total are
    // computed from it.
    DeleteBuffers();
    edges.clear();
    indices.clear();
    vertexCount = 0;
    indexCount = 0;

    std::uint32_t pairs = 0;
    std::vector<ShadowEdge> read;
    if (!ReadShadowVolumeData(data, &pairs, read))
        return false;
    vertexCount = static_cast<int>(pairs);
    edges = std::move(read);
    // Four slots per edge cover the worst case, a quad on every edge, so the build methods write
    // without growing the array or checking bounds.
    indices.assign(4 * edges.size(), 0);
    CreateBuffers(data.vertexBlock);
    return true;
}

void ShadowVolume::CreateBuffers(const std::uint8_t* vertexBlock)
{
    // Without GL (a node read to be measured) the volume keeps its edges and makes no buffers.
    if (!gl.GenBuffersARB)
        return;
    // A zero name is never usable, whether or not the driver reported why.
    gl.GenBuffersARB(1, &vertexBuffer);
    if (vertexBuffer == 0)
        throw Error("%s: 0x%x", "Cannot create shadow vertex buffer", gl.GetError());
    gl.GenBuffersARB(1, &indexBuffer);
    if (indexBuffer == 0) {
        // The error is read before the delete call, which could raise one of its own. Zeroing the
        // vertex buffer name then keeps DeleteBuffers from subtracting bytes that were not yet
        // added.
        const GLenum error = gl.GetError();
        gl.DeleteBuffersARB(1, &vertexBuffer);  // nothing counted for it yet
        vertexBuffer = 0;
        throw Error("%s: 0x%x", "Cannot create shadow volume index buffer", error);
    }
    // Only the vertex buffer gets storage here; the index buffer stays without any until the first
    // UploadIndices.
    const std::size_t bytes = std::size_t(vertexCount) * kVertexPairBytes;
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), vertexBlock, GL_STATIC_DRAW_ARB);
    if (ResourceTotals* totals = ShadowTotals())
        totals->vertexBufferBytes += static_cast<std::int32_t>(bytes);
}

void ShadowVolume::DeleteBuffers()
{
    ResourceTotals* totals = ShadowTotals();
    if (vertexBuffer) {
        if (gl.DeleteBuffersARB)
            gl.DeleteBuffersARB(1, &vertexBuffer);
        if (totals)
            totals->vertexBufferBytes -= static_cast<std::int32_t>(std::size_t(vertexCount) * kVertexPairBytes);
        vertexBuffer = 0;
    }
    if (indexBuffer) {
        if (gl.DeleteBuffersARB)
            gl.DeleteBuffersARB(1, &indexBuffer);
        indexBuffer = 0;
    }
    if (totals)
        totals->indexBufferBytes -= uploadedIndexCount * 2;
    // With both names and this count at zero, a second call changes neither GL nor the totals.
    uploadedIndexCount = 0;
}

void ShadowVolume::UploadIndices()
{
    if (!indexBuffer)
        return;
    ResourceTotals* totals = ShadowTotals();
    // Swaps this volume's old share of the total for the new one, two bytes per index: going from
    // 24 indices to 16 takes off 48 and later adds 32.
    if (totals)
        totals->indexBufferBytes -= uploadedIndexCount * 2;
    gl.BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
    gl.BufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(indexCount) * 2, indices.data(),
                     GL_STREAM_DRAW_ARB);
    uploadedIndexCount = indexCount;
    if (totals)
        totals->indexBufferBytes += uploadedIndexCount * 2;
}

void ShadowVolume::BuildSides(const Vector3& light)
{
    // The partner index a + n still fits 16 bits: with n at its limit of 32768 the largest is
    // 32767 + 32768 = 65535.
    const auto n = static_cast<std::uint16_t>(vertexCount);
    indexCount = 0;
    for (const ShadowEdge& edge : edges) {
        const float d1 = Vector3::Dot(light, edge.normal1);
        const float d2 = Vector3::Dot(light, edge.normal2);
        const std::uint16_t a = edge.a, b = edge.b;
        std::uint16_t* quad = indices.data() + indexCount;
        // A dot product of exactly zero counts as facing away, so an edge with 0.5 and 0 is on the
        // silhouette and one with 0 and 0 is not. With n = 8, edge (1, 3) gives 1, 9, 11, 3 here
        // and 9, 1, 3, 11 in the other branch, which reverses the winding because the second face
        // is now the lit one.
        if (d1 > 0.0f && d2 <= 0.0f) {
            quad[0] = a, quad[1] = std::uint16_t(a + n), quad[2] = std::uint16_t(b + n), quad[3] = b;
            indexCount += 4;
        } else if (d1 <= 0.0f && d2 > 0.0f) {
            quad[0] = std::uint16_t(a + n), quad[1] = a, quad[2] = b, quad[3] = std::uint16_t(b + n);
            indexCount += 4;
        }
    }
    UploadIndices();
}

void ShadowVolume::BuildSilhouetteLines(const Vector3& light)
{
    indexCount = 0;
    for (const ShadowEdge& edge : edges) {
        const float d1 = Vector3::Dot(light, edge.normal1);
        const float d2 = Vector3::Dot(light, edge.normal2);
        // The same silhouette test as in BuildSides; direction does not matter for a line, so both
        // cases write a, b.
        if ((d1 > 0.0f && d2 <= 0.0f) || (d1 <= 0.0f && d2 > 0.0f)) {
            indices[std::size_t(indexCount)] = edge.a;
            indices[std::size_t(indexCount) + 1] = edge.b;
            indexCount += 2;
        }
    }
    UploadIndices();
}

void ShadowVolume::DrawIndexed(unsigned mode, int indicesPerTriangle, int indicesPerPrimitive)
{
    if (!vertexBuffer || !indexBuffer)
        return;
    static constexpr std::int32_t kNoTextureSets[RenderDevice::kMaxTextureUnits] = {-1, -1, -1, -1, -1, -1, -1, -1};
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    format.BindArrays(kNoTextureSets);
    // With an element buffer bound, the null pointer passed to DrawElements is an offset of zero
    // into that buffer.
    gl.BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
    if (indexCount > 0)
        gl.DrawElements(mode, indexCount, GL_UNSIGNED_SHORT, nullptr);
    if (gRenderDevice) {
        FrameStats& stats = gRenderDevice->CurrentFrameStats();
        stats.drawCalls += 1;
        stats.vertices += std::uint32_t(indexCount);
        // A quad has 4 indices and counts as 2 triangles, hence the divisor 2 that Draw passes.
        stats.triangles += std::uint32_t(indexCount / indicesPerTriangle);
        stats.primitives += std::uint32_t(indexCount / indicesPerPrimitive);
    }
}

void ShadowVolume::Draw(const Vector3& lightDirection)
{
    BuildSides(lightDirection);
    DrawIndexed(GL_QUADS, 2, 4);
}

void ShadowVolume::DrawSilhouette(const Vector3& lightDirection)
{
    BuildSilhouetteLines(lightDirection);
    DrawIndexed(GL_LINES, 2, 2);
}

void ComputeFrustumCorners(const Plane* p, Vector3 corners[8])
{
    for (int i = 0; i < 8; ++i) {
        // k walks round the side face as bottom near, bottom far, top far, top near, so
        // neighbouring corners share an edge. Corner 5, for example, has k = 1 and lies on right,
        // bottom and far.
        const int k = i % 4;
        const Plane& side = p[i < 4 ? Frustum::kLeft : Frustum::kRight];
        const Plane& vertical = p[k < 2 ? Frustum::kBottom : Frustum::kTop];
        const Plane& depth = p[k == 0 || k == 3 ? Frustum::kNear : Frustum::kFar];
        corners[i] = Plane::IntersectThree(side, vertical, depth);
    }
}

void DrawFrustumLines(const Plane* planes)
{
    Vector3 c[8];
    ComputeFrustumCorners(planes, c);
    struct Line {
        int from, to;
        float r, g, b;
    };
    // Relies on that corner order: 0 to 3 and 4 to 7 each close a loop, and i joins i + 4 across.
    static constexpr Line kLines[12] = {
        {0, 1, 0, 0, 1}, {1, 2, 0, 0, 1}, {2, 3, 0, 0, 1}, {3, 0, 0, 0, 1},
        {4, 5, 0, 1, 0}, {5, 6, 0, 1, 0}, {6, 7, 0, 1, 0}, {7, 4, 0, 1, 0},
        {0, 4, 1, 0, 0}, {1, 5, 1, 0, 0}, {2, 6, 1, 0, 0}, {3, 7, 1, 0, 0},
    };
    gl.Begin(GL_LINES);
    for (const Line& line : kLines) {
        gl.Color4f(line.r, line.g, line.b, 1.0f);
        gl.Vertex3f(c[line.from].x, c[line.from].y, c[line.from].z);
        gl.Vertex3f(c[line.to].x, c[line.to].y, c[line.to].z);
    }
    gl.End();
}
