#include "render/Mesh.h"

#include "core/Error.h"
#include "core/Log.h"
#include "platform/Gl.h"
#include "render/BoneAnimation.h"
#include "render/RenderDevice.h"
#include "render/TextNodeFile.h"

#include <cstring>

static_assert(MeshGeometryDesc::kTriangles == GL_TRIANGLES);

namespace {

constexpr float kZeroLengthSquared = 1e-8f;
constexpr std::size_t kIndexBytes = sizeof(std::uint16_t);

ResourceTotals* Totals()
{
    return gRenderDevice ? &gRenderDevice->GetResourceTotals() : nullptr;
}

bool IsEmptyBox(const BoundingBox& box)
{
    return !(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z);
}

}  // namespace

Mesh::Mesh() = default;

Mesh::~Mesh()
{
    ReleaseData();
}

bool Mesh::Init(const MeshGeometryDesc& desc)
{
    ReleaseData();

    VertexFormat expanded;
    if (!expanded.Init(desc.format))
        return false;  // logged by the format
    const std::size_t vertexBytes = static_cast<std::size_t>(expanded.GetStride()) * desc.vertexCount;
    if ((vertexBytes > 0 && !desc.vertexData) || (desc.indexCount > 0 && !desc.indexData) ||
        (desc.influencesPerVertex > 0 && desc.vertexCount > 0 && !desc.influenceData)) {
        LogError("Mesh: description without its data; vertices=%u indices=%u", desc.vertexCount, desc.indexCount);
        return false;
    }
    for (std::uint32_t i = 0; i < desc.indexCount; ++i) {
        if (desc.indexData[i] >= desc.vertexCount) {
            LogError("Mesh: index out of range; index=%u at=%u vertexCount=%u", desc.indexData[i], i, desc.vertexCount);
            return false;
        }
    }

    dynamic = desc.dynamic;
    primitiveMode = desc.primitiveMode;
    format = expanded;
    box = desc.box;
    vertexCount = desc.vertexCount;
    indexCount = desc.indexCount;
    if (IsEmptyBox(box)) {
        sphereCentre = Vector3();
        sphereRadius = 0.0f;
    } else {
        sphereCentre = box.Center();
        sphereRadius = (box.max - sphereCentre).Length();
    }
    indexData.assign(desc.indexData, desc.indexData + indexCount);
    vertexData.assign(desc.vertexData, desc.vertexData + vertexBytes);
    if (desc.influencesPerVertex > 0 && vertexCount > 0) {
        // The vertices as given are the bind pose.
        boneWeights = new BoneWeightList(*this);
        boneWeights->SetInfluences(static_cast<int>(desc.influencesPerVertex), desc.influenceData);
    }
    CreateBuffers();
    return true;
}

bool Mesh::ReadText(TextReader& reader, bool skinned)
{
    TextMeshRecord record;
    ReadTextMesh(reader, skinned, record);
    return Init(BuildTextMeshGeometry(record));
}

void Mesh::CopyFrom(const Mesh& other)
{
    if (&other == this)
        return;
    ReleaseData();
    dynamic = other.dynamic;
    format = other.format;
    primitiveMode = other.primitiveMode;
    vertexCount = other.vertexCount;
    vertexData = other.vertexData;
    indexCount = other.indexCount;
    indexData = other.indexData;
    boneWeights = other.boneWeights;
    if (boneWeights)
        boneWeights->AddRef();
    box = other.box;
    sphereCentre = other.sphereCentre;
    sphereRadius = other.sphereRadius;
    CreateBuffers();
}

void Mesh::ReleaseData()
{
    vertexData.clear();
    vertexData.shrink_to_fit();
    if (boneWeights)
        boneWeights->Release();
    boneWeights = nullptr;
    indexData.clear();
    indexData.shrink_to_fit();
    DeleteBuffers();
    vertexCount = 0;
    indexCount = 0;
}

void Mesh::UpdateSkin(const BoneAnimation& animation)
{
    if (!boneWeights)
        return;
    animation.SkinVertices(*boneWeights, format, vertexData.data());
    UploadVertices();
}

std::uint32_t Mesh::GetInfluencesPerVertex() const
{
    return boneWeights ? static_cast<std::uint32_t>(boneWeights->influencesPerVertex) : 0;
}

const std::vector<BoneInfluence>& Mesh::GetInfluences() const
{
    static const std::vector<BoneInfluence> kNone;
    return boneWeights ? boneWeights->influences : kNone;
}

void Mesh::DeleteBuffers()
{
    ResourceTotals* totals = Totals();
    if (vertexBuffer) {
        if (gl.DeleteBuffersARB)
            gl.DeleteBuffersARB(1, &vertexBuffer);
        if (totals)
            totals->vertexBufferBytes -= static_cast<std::int32_t>(format.GetStride() * vertexCount);
        vertexBuffer = 0;
    }
    if (indexBuffer) {
        if (gl.DeleteBuffersARB)
            gl.DeleteBuffersARB(1, &indexBuffer);
        if (totals)
            totals->indexBufferBytes -= static_cast<std::int32_t>(kIndexBytes * indexCount);
        indexBuffer = 0;
    }
}

void Mesh::CreateBuffers()
{
    DeleteBuffers();
    // Without GL (a tool or a test that reads a car's nodes to measure it) the mesh keeps its
    // data and box only; it is never drawn.
    if (!gl.GenBuffersARB)
        return;
    ResourceTotals* totals = Totals();

    gl.GenBuffersARB(1, &vertexBuffer);
    if (vertexBuffer == 0)
        throw Error("Cannot create vertex buffer : 0x%X", gl.GetError());
    if (indexCount > 0) {
        gl.GenBuffersARB(1, &indexBuffer);
        if (indexBuffer == 0)
            throw Error("Cannot create index buffer : 0x%X", gl.GetError());
    }

    const std::size_t vertexBytes = vertexData.size();
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(vertexBytes), vertexData.data(),
                     dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
    if (totals)
        totals->vertexBufferBytes += static_cast<std::int32_t>(vertexBytes);

    if (indexBuffer) {
        const std::size_t indexBytes = kIndexBytes * indexCount;
        gl.BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
        gl.BufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(indexBytes), indexData.data(),
                         GL_STATIC_DRAW_ARB);
        if (totals)
            totals->indexBufferBytes += static_cast<std::int32_t>(indexBytes);
    }
}

void Mesh::UploadVertices()
{
    if (!dynamic || !vertexBuffer) {
        CreateBuffers();
        return;
    }
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    gl.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(vertexData.size()), vertexData.data(),
                     GL_DYNAMIC_DRAW_ARB);
}

void Mesh::SetBounds(const BoundingBox& value)
{
    box = value;
    if (IsEmptyBox(box)) {
        sphereCentre = Vector3();
        sphereRadius = 0.0f;
    } else {
        sphereCentre = box.Center();
        sphereRadius = (box.max - sphereCentre).Length();
    }
}

void Mesh::BindVertexBuffer() const
{
    gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
}

void Mesh::DrawPrimitives() const
{
    if (indexBuffer) {
        gl.BindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
        gl.DrawElements(primitiveMode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
    } else {
        gl.DrawArrays(primitiveMode, 0, static_cast<GLsizei>(vertexCount));
    }
    if (gRenderDevice) {
        FrameStats& stats = gRenderDevice->CurrentFrameStats();
        stats.drawCalls += 1;
        stats.vertices += indexCount;
        stats.triangles += indexCount / 3;
    }
}

// ---- Tangents ----

namespace {

Vector3 ReadVector3(const std::uint8_t* vertex, std::uint32_t offset)
{
    float v[3];
    std::memcpy(v, vertex + offset, sizeof v);
    return Vector3(v[0], v[1], v[2]);
}

void WriteVector3(std::uint8_t* vertex, std::uint32_t offset, const Vector3& value)
{
    const float v[3] = {value.x, value.y, value.z};
    std::memcpy(vertex + offset, v, sizeof v);
}

bool HasThreeFloats(const VertexFormatDesc::Slot& slot)
{
    return slot.kind == kComponentFloat3 || slot.kind == kComponentFloat4;
}

}  // namespace

void GenerateTangents(MeshGeometryDesc& desc)
{
    const VertexFormatDesc& layout = desc.format;
    if (layout.slots[kSlotTexCoord0].kind != kComponentFloat2 || desc.primitiveMode != MeshGeometryDesc::kTriangles)
        return;
    if (!HasThreeFloats(layout.slots[kSlotPosition]) || !HasThreeFloats(layout.slots[kSlotTangent]) ||
        !HasThreeFloats(layout.slots[kSlotBinormal]) || !desc.vertexData || desc.vertexCount == 0)
        return;
    VertexFormat checked;
    if (!checked.Init(layout))
        return;  // a layout reaching past its stride is not written into
    const bool hasNormal = HasThreeFloats(layout.slots[kSlotNormal]);
    const std::uint32_t stride = layout.stride;
    auto vertex = [&](std::uint32_t i) { return desc.vertexData + static_cast<std::size_t>(stride) * i; };

    std::vector<Vector3> sdir(desc.vertexCount), tdir(desc.vertexCount);
    const std::uint32_t triangles = desc.indexData ? desc.indexCount / 3 : 0;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        const std::uint32_t i1 = desc.indexData[3 * t], i2 = desc.indexData[3 * t + 1], i3 = desc.indexData[3 * t + 2];
        if (i1 >= desc.vertexCount || i2 >= desc.vertexCount || i3 >= desc.vertexCount)
            continue;  // the mesh refuses such indices; they add nothing here
        const std::uint32_t positionAt = layout.slots[kSlotPosition].offset;
        const std::uint32_t coordinateAt = layout.slots[kSlotTexCoord0].offset;
        const Vector3 p1 = ReadVector3(vertex(i1), positionAt);
        const Vector3 p2 = ReadVector3(vertex(i2), positionAt);
        const Vector3 p3 = ReadVector3(vertex(i3), positionAt);
        float w1[2], w2[2], w3[2];
        std::memcpy(w1, vertex(i1) + coordinateAt, sizeof w1);
        std::memcpy(w2, vertex(i2) + coordinateAt, sizeof w2);
        std::memcpy(w3, vertex(i3) + coordinateAt, sizeof w3);
        const Vector3 e1 = p2 - p1, e2 = p3 - p1;
        const float s1 = w2[0] - w1[0], s2 = w3[0] - w1[0];
        const float t1 = w2[1] - w1[1], t2 = w3[1] - w1[1];
        const float determinant = s1 * t2 - s2 * t1;
        if (determinant == 0.0f || !std::isfinite(1.0f / determinant))
            continue;  // texture coordinates without area give no direction
        const float r = 1.0f / determinant;
        const Vector3 s = (e1 * t2 - e2 * t1) * r;
        const Vector3 u = (e2 * s1 - e1 * s2) * r;
        sdir[i1] += s, sdir[i2] += s, sdir[i3] += s;
        tdir[i1] += u, tdir[i2] += u, tdir[i3] += u;
    }

    for (std::uint32_t i = 0; i < desc.vertexCount; ++i) {
        Vector3 n = hasNormal ? ReadVector3(vertex(i), layout.slots[kSlotNormal].offset) : Vector3(0, 0, 1);
        if (n.LengthSquared() <= kZeroLengthSquared)
            n = Vector3(0, 0, 1);
        const Vector3 t = sdir[i] - n * Vector3::Dot(n, sdir[i]);
        const Vector3 tangent = t.LengthSquared() <= kZeroLengthSquared ? n.Perpendicular().Normalized() : t.Normalized();
        const float w = Vector3::Dot(Vector3::Cross(n, sdir[i]), tdir[i]) < 0.0f ? -1.0f : 1.0f;
        const Vector3 binormal = Vector3::Cross(n, tangent) * w;
        WriteVector3(vertex(i), layout.slots[kSlotTangent].offset, tangent);
        WriteVector3(vertex(i), layout.slots[kSlotBinormal].offset, binormal);
    }
}
