/*
 * Submits a subtree as sky that turns with the view but never moves with it, and offers passes
 * that rewrite its meshes and materials in place. The passes walk the node tree, build a new mesh
 * or material for each drawable that qualifies, swap it in and leave the rest as they were. All
 * geometry is taken as centred on its own origin with z up, so a vertex position doubles as a
 * viewing direction. Passes that read vertex colours need a dome that has them, such as one the
 * vertex shading made; those looking for a StandardMaterial no longer match one wrapped for
 * magnified sampling.
 */
#include "render/SkyElem.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/RenderDevice.h"
#include "render/RenderQueue.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The parent's transform is ignored and the view matrix without its translation is handed down in
// its place, so the sky surrounds the eye wherever the camera stands. With no camera in the queue
// nothing is submitted.
void SkyElem::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    (void)parentWorld;
    Camera* camera = queue.GetCamera();
    if (camera == nullptr)
        return;
    Matrix4 rotationOnly = camera->GetViewMatrix();
    // With the translation left in, moving the camera would bring it nearer to one side of the
    // dome.
    rotationOnly.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
    Node::Submit(queue, rotationOnly);
}

// ---- The sky at the lowest detail ----

namespace {

// One texel of a face's level 0 as r, g, b, a in 0..1.
Color Texel(const Image& image, int face, int column, int row)
{
    const int width = image.info.width;
    const int height = image.info.height;
    // Callers may ask one texel past an edge, as bilinear sampling does: on a face 8 wide, column
    // 8 reads column 7 and column -1 reads column 0. The width and height must be at least 1, or
    // the clamp's bounds would cross.
    column = std::clamp(column, 0, width - 1);
    row = std::clamp(row, 0, height - 1);
    // The offset below counts rows as tightly packed, width times this many bytes, with no padding
    // between them.
    const int bytes = BytesPerPixel(image.info.format);
    const std::uint8_t* texel =
        image.GetFaceData(face) + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(column)) * static_cast<std::size_t>(bytes);
    // Stored B, G, R (, A).
    return Color{texel[2] / 255.0f, texel[1] / 255.0f, texel[0] / 255.0f, bytes == 4 ? texel[3] / 255.0f : 1.0f};
}

Color Mix(const Color& a, const Color& b, float t)
{
    // t = 0 gives a and t = 1 gives b. Nothing clamps t, so callers keep it within 0..1.
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint32_t PackRgba(const Color& c)
{
    // Channels are clamped and then rounded to nearest: 0.5 becomes 127.5 and is stored as 128,
    // while 1.2 is stored as 255.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Memory order r, g, b, a.
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

// A mesh's triangles (a triangle list; other primitives are not subdivided) split at the
// midpoints of their edges. On the sphere, each new vertex is pushed out to the mean distance of
// its edge's ends from the dome's centre; otherwise it stays in its triangle's plane. Texture
// coordinates, when given, are carried along.
void Subdivide(std::vector<Vector3>& positions, std::vector<std::uint16_t>& indices, bool onSphere,
               std::vector<Vector2>* uvs = nullptr)
{
    // Remembers the vertex made for each edge, so two triangles sharing an edge also share its
    // midpoint. Separate vertices would waste the 16-bit index range.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> midpoints;
    auto midpoint = [&](std::uint16_t a, std::uint16_t b) -> std::uint16_t {
        // The smaller index comes first, so edge 3-7 and edge 7-3 find the same entry. minmax
        // returns references to a and b, which live until the lambda returns; the map stores plain
        // values.
        const auto key = std::minmax(a, b);
        const auto found = midpoints.find(key);
        if (found != midpoints.end())
            return found->second;
        const Vector3 pa = positions[a];
        const Vector3 pb = positions[b];
        Vector3 m = (pa + pb) * 0.5f;
        const float length = m.Length();
        // The middle of a chord lies inside the sphere: for ends 90 degrees apart at radius 100 it
        // is 70.7 from the centre and is scaled back out to 100. Opposite ends meet at the centre,
        // where there is no direction to push along, hence the length test.
        if (onSphere && length > 0.0f)
            m = m * ((pa.Length() + pb.Length()) * 0.5f / length);
        // The cast would wrap past 65535, so callers check before each level that the vertices
        // plus one new vertex per index still fit.
        const auto index = static_cast<std::uint16_t>(positions.size());
        positions.push_back(m);
        // Must grow in step with positions, since one index addresses both.
        if (uvs)
            uvs->push_back(((*uvs)[a] + (*uvs)[b]) * 0.5f);
        midpoints.emplace(key, index);
        return index;
    };
    std::vector<std::uint16_t> finer;
    finer.reserve(indices.size() * 4);
    // One or two indices left over at the end make no triangle and are dropped.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint16_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        const std::uint16_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        // Three corner triangles and the middle one, each wound the same way as a, b, c, so face
        // culling treats the finer mesh as it did the coarse one.
        const std::uint16_t triangles[12] = {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca};
        finer.insert(finer.end(), triangles, triangles + 12);
    }
    indices.swap(finer);
}

// The still emissive cube map of a material, or null.
const TextureStage* StillEmissiveCubeMap(const Material* material)
{
    // A null material, or one of another class, comes out of the cast as null and is turned away
    // here.
    const auto* standard = dynamic_cast<const StandardMaterial*>(material);
    if (!standard || standard->GetEmissiveStage() < 0)
        return nullptr;
    const TextureStage* stage = standard->GetStage(standard->GetEmissiveStage());
    // The baked colours are looked up by vertex position alone, so a stage that moves, turns or
    // scales its coordinates could not be reproduced by them.
    if (!stage || stage->type != TextureStage::kCubeMap || stage->translateX || stage->translateY || stage->rotate ||
        stage->scaleX || stage->scaleY)
        return nullptr;
    return stage;
}

// The program of the unlit material coloured by its vertices alone.
constexpr char kVertexColourProgram[] = "Shader/UI.vfp";

// An unlit material coloured by its vertices, in the given layer.
Material* VertexColouredMaterial(int layer)
{
    // The caller owns the returned reference and releases it after handing the material on.
    auto* material = new StandardMaterial();
    DataNode root("__none__");
    // The parsed text becomes a child of root, which only serves as its container; Load therefore
    // gets the first child, the material block itself.
    root.ParseTextf("material ( prt vertex, layer %s )", RenderQueue::GetLayerName(layer));
    material->Load(root.FirstChild());
    return material;
}

// The mesh of positions coloured by the cube map, in the mesh's primitive mode.
Mesh* ColouredMesh(const Mesh& mesh, const Image& cube, int subdivisions)
{
    // Only positions are read from the source mesh; its normals, texture coordinates and other
    // attributes do not reach the new one. The caller owns the result, and null means the source
    // could not be used.
    const VertexFormat& format = mesh.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    if (!position.enabled || position.type != GL_FLOAT || position.components < 3 || mesh.GetVertexCount() == 0)
        return nullptr;
    std::vector<Vector3> positions;
    positions.reserve(mesh.GetVertexCount());
    for (std::uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        float xyz[3];
        // Vertex data is a run of interleaved bytes, so values are copied out rather than read
        // through a float pointer that might be misaligned.
        std::memcpy(xyz, mesh.GetVertexData() + format.GetAttribOffset(kSlotPosition, v), sizeof xyz);
        positions.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    std::vector<std::uint16_t> indices(mesh.GetIndexData(), mesh.GetIndexData() + mesh.GetIndexCount());
    // Strips, fans and meshes without indices keep the vertices they have and are only coloured.
    const bool triangles = mesh.GetPrimitiveMode() == kPrimitiveTriangles && !indices.empty();
    // Each level quadruples the indices. A closed dome of 482 vertices and 2880 indices becomes
    // 1922 and 11520, then 7682 and 46080; that sum of 53762 still admits one more level, after
    // which 184320 indices stop the loop whatever the requested count.
    for (int level = 0; triangles && level < subdivisions; ++level) {
        // Room for the midpoints in 16-bit indices: at most one new vertex per index.
        if (positions.size() + indices.size() > 0xFFFF)
            break;
        Subdivide(positions, indices, true);
    }
    MeshBuilder builder;
    for (const Vector3& p : positions) {
        // The position serves as the lookup direction and need not be normalized, because
        // SampleCubeImage divides by the major axis. The colour is set before its vertex is added.
        builder.SetColor(PackRgba(SampleCubeImage(cube, p)));
        builder.AddVertex(p.x, p.y, p.z);
    }
    for (const std::uint16_t index : indices)
        builder.AddIndex(index);
    auto* coloured = new Mesh;
    // The source's primitive mode is kept, since its indices only make sense in that mode.
    if (!builder.Build(*coloured, mesh.GetPrimitiveMode())) {
        coloured->Release();
        return nullptr;
    }
    return coloured;
}

// Replaces cube-mapped drawables in this node and then in its children, and returns how many were
// changed. A drawable is touched only once its coloured mesh exists, so any failure leaves it
// drawing its cube map.
int ShadeNode(Node& node)
{
    int changed = 0;
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        MeshDrawable* drawable = node.GetMesh(i);
        const Mesh* mesh = drawable ? drawable->GetMesh() : nullptr;
        const TextureStage* stage = mesh ? StillEmissiveCubeMap(drawable->GetMaterial()) : nullptr;
        if (!stage)
            continue;
        Image* cube = LoadEngineImage(stage->mapName.c_str());
        // These are formats SampleCubeImage can read. It answers white for the others, so without
        // this test an unreadable map would turn the sky white instead of leaving it alone.
        const bool readable = cube && cube->info.faces == kCubeFaces && !IsCompressedFormat(cube->info.format) &&
                              BytesPerPixel(cube->info.format) >= 3;
        Mesh* coloured = readable ? ColouredMesh(*mesh, *cube, SkyElem::kVertexShadingSubdivisions) : nullptr;
        // The image is finished with here: its colours have been copied into the vertices.
        if (cube)
            cube->Release();
        if (!coloured) {
            LogWarning("SkyElem: the sky keeps its cube map; map=%s", stage->mapName.c_str());
            continue;
        }
        // The layer is read from the old material before SetMaterial replaces it, so the sky keeps
        // its place in the drawing order.
        Material* material = VertexColouredMaterial(drawable->GetMaterial()->GetLayer());
        drawable->SetMesh(coloured);
        drawable->SetMaterial(material);
        // The references from creation are given up once the drawable has been handed both
        // objects.
        coloured->Release();
        material->Release();
        ++changed;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (Node* child = node.GetChild(i))
            changed += ShadeNode(*child);
    return changed;
}


// ---- The sky under the horizon ----

// The compact layout of an expanded format; false for a kind a description cannot hold.
bool DescribeFormat(const VertexFormat& format, VertexFormatDesc& desc)
{
    // Resetting first leaves disabled slots at their defaults. When the function returns false,
    // desc is only partly filled and must not be used.
    desc = VertexFormatDesc{};
    desc.stride = format.GetStride();
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const VertexFormat::Attribute& attribute = format.GetAttribute(slot);
        if (!attribute.enabled)
            continue;
        std::uint32_t kind;
        // Relies on the kinds for two, three and four floats being consecutive: three components
        // give kComponentFloat2 + 1. A lone float or any other type is refused, and with it the
        // whole mesh.
        if (attribute.type == GL_FLOAT && attribute.components >= 2 && attribute.components <= 4)
            kind = kComponentFloat2 + (attribute.components - 2);
        else if (attribute.type == GL_UNSIGNED_BYTE && attribute.components == 4)
            kind = kComponentUByte4;
        else
            return false;
        desc.slots[slot] = VertexFormatDesc::Slot{kind, attribute.offset};
    }
    return true;
}

// The vertex at t along a to b (0 at a), every attribute interpolated; appended to vertices.
void AppendMixedVertex(const VertexFormat& format, std::vector<std::uint8_t>& vertices, std::uint32_t a,
                       std::uint32_t b, float t)
{
    // a and b must be vertices already in the buffer, and t must lie in 0..1. Each attribute is
    // mixed linearly, so a normal stored as floats is not brought back to unit length.
    const std::size_t stride = format.GetStride();
    const std::size_t at = vertices.size();
    vertices.resize(at + stride);
    std::uint8_t* out = vertices.data() + at;
    // Taken only after the resize, which may move the buffer; pointers fetched earlier would
    // dangle.
    const std::uint8_t* from = vertices.data() + a * stride;
    const std::uint8_t* to = vertices.data() + b * stride;
    std::memcpy(out, from, stride);  // bytes no attribute covers
    for (int slot = 0; slot < kVertexSlotCount; ++slot) {
        const VertexFormat::Attribute& attribute = format.GetAttribute(slot);
        if (!attribute.enabled)
            continue;
        for (std::uint32_t c = 0; c < attribute.components; ++c) {
            if (attribute.type == GL_FLOAT) {
                float x, y;
                std::memcpy(&x, from + attribute.offset + c * sizeof(float), sizeof x);
                std::memcpy(&y, to + attribute.offset + c * sizeof(float), sizeof y);
                const float mixed = x + (y - x) * t;
                std::memcpy(out + attribute.offset + c * sizeof(float), &mixed, sizeof mixed);
            } else {
                // Anything not float is handled as bytes, which holds because DescribeFormat
                // admits only floats and groups of four unsigned bytes. Values 10 and 20 at t =
                // 0.25 mix to 12.5 and are stored as 13.
                const float x = from[attribute.offset + c];
                const float y = to[attribute.offset + c];
                out[attribute.offset + c] = static_cast<std::uint8_t>(std::lround(std::clamp(x + (y - x) * t, 0.0f, 255.0f)));
            }
        }
    }
}

// The farthest a vertex of the mesh lies from its centre; 0 for a mesh without float positions.
float MeshRadius(const Mesh& mesh)
{
    const VertexFormat& format = mesh.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    if (!position.enabled || position.type != GL_FLOAT || position.components < 3)
        return 0.0f;
    // The centre is the origin of the mesh's own coordinates, not the middle of its bounding box.
    float radius = 0.0f;
    for (std::uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        float xyz[3];
        std::memcpy(xyz, mesh.GetVertexData() + format.GetAttribOffset(kSlotPosition, v), sizeof xyz);
        radius = std::max(radius, Vector3(xyz[0], xyz[1], xyz[2]).Length());
    }
    return radius;
}

// A mesh of the kept triangles (indices into the vertexCount vertices at vertices, in mesh's
// layout desc) with only the vertices they use, in their order; null when GL does not take it.
Mesh* MeshOfTriangles(const Mesh& mesh, const VertexFormatDesc& desc, const std::uint8_t* vertices,
                      std::size_t vertexCount, std::vector<std::uint16_t>& kept)
{
    // The indices in kept are rewritten in place to the new numbering, so the caller cannot use
    // them with the old vertices afterwards. Each must be below vertexCount.
    const VertexFormat& format = mesh.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    const std::size_t stride = format.GetStride();
    // -1 marks a vertex not copied yet. New numbers follow first use: kept indices 7, 2, 7 copy
    // vertices 7 and 2 and become 0, 1, 0.
    std::vector<std::int32_t> remap(vertexCount, -1);
    std::vector<std::uint8_t> used;
    std::uint32_t usedCount = 0;
    for (std::uint16_t& index : kept) {
        if (remap[index] < 0) {
            remap[index] = static_cast<std::int32_t>(usedCount++);
            used.insert(used.end(), vertices + index * stride, vertices + (index + 1) * stride);
        }
        index = static_cast<std::uint16_t>(remap[index]);
    }
    MeshGeometryDesc geometry;
    geometry.dynamic = mesh.IsDynamic();
    geometry.primitiveMode = mesh.GetPrimitiveMode();
    geometry.format = desc;
    geometry.vertexCount = usedCount;
    geometry.indexCount = static_cast<std::uint32_t>(kept.size());
    // The description only points into used and kept, so both have to stay alive and unchanged
    // through Init.
    geometry.vertexData = used.data();
    geometry.indexData = kept.data();
    // The box is measured on the surviving vertices, stepping through the interleaved data by the
    // stride. When no triangle was kept there are no points to measure, so it is empty.
    geometry.box = usedCount > 0 ? BoundingBox::FromPoints(static_cast<int>(usedCount), used.data() + position.offset,
                                                           static_cast<int>(stride))
                                 : BoundingBox::Empty();
    auto* cutMesh = new Mesh;
    if (!cutMesh->Init(geometry)) {
        cutMesh->Release();
        return nullptr;
    }
    return cutMesh;
}

// The mesh cut by the horizontal plane z = cutZ, only what lies above it kept (below it, without
// keepAbove); null when nothing is cut away or the mesh is not one that can be cut.
Mesh* CutMeshAt(const Mesh& mesh, float cutZ, bool keepAbove)
{
    // Clips each triangle against the plane, making new vertices where edges cross it, and builds
    // a mesh from what is left. The source mesh is not modified. The caller owns the result.
    const VertexFormat& format = mesh.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    VertexFormatDesc desc;
    // Skinned meshes are refused because the rebuilt mesh is described without bone weights.
    if (mesh.GetBoneWeights() || mesh.GetPrimitiveMode() != kPrimitiveTriangles || mesh.GetIndexCount() < 3 ||
        !position.enabled || position.type != GL_FLOAT || position.components < 3 || !DescribeFormat(format, desc))
        return nullptr;
    const std::size_t stride = format.GetStride();
    // A working copy, since the crossing vertices are appended behind the original ones and the
    // original indices stay valid.
    std::vector<std::uint8_t> vertices(mesh.GetVertexData(), mesh.GetVertexData() + mesh.GetVertexCount() * stride);
    auto positionOf = [&](std::size_t v) {
        float xyz[3];
        std::memcpy(xyz, vertices.data() + v * stride + position.offset, sizeof xyz);
        return Vector3(xyz[0], xyz[1], xyz[2]);
    };
    std::vector<float> height;  // on the kept side of the plane, per vertex
    height.reserve(mesh.GetVertexCount());
    // The sign is chosen so that positive means kept in both directions, and the rest of the code
    // need not look at keepAbove. With cutZ = -5, a vertex at z = -8 gets -3 when keeping above
    // and 3 when keeping below.
    for (std::size_t v = 0; v < mesh.GetVertexCount(); ++v)
        height.push_back(keepAbove ? positionOf(v).z - cutZ : cutZ - positionOf(v).z);
    const std::uint16_t* indices = mesh.GetIndexData();
    const std::uint32_t indexCount = mesh.GetIndexCount() - mesh.GetIndexCount() % 3;
    // Only vertices strictly on the wrong side count; a mesh that merely touches the plane is
    // reported as uncut.
    if (std::none_of(indices, indices + indexCount, [&](std::uint16_t i) { return height[i] < 0.0f; }))
        return nullptr;

    // Where an edge crosses the plane, one vertex shared by both triangles along it.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> crossings;
    bool full = false;
    // Returns the index of the vertex where edge a-b meets the plane, creating it on first
    // request. Both ends must lie strictly on opposite sides.
    auto crossing = [&](std::uint16_t a, std::uint16_t b) -> std::uint16_t {
        const auto key = std::minmax(a, b);
        const auto found = crossings.find(key);
        if (found != crossings.end())
            return found->second;
        const std::size_t index = vertices.size() / stride;
        if (index >= 0xFFFF) {
            // The index range is used up. A valid index is returned only so the loop can run to
            // its end; the flag then discards the whole result.
            full = true;
            return a;
        }
        // Opposite signs keep the divisor away from zero. Heights 3 and -1 give 3 / 4 = 0.75,
        // three quarters of the way from the first to the second. t must follow the key's order,
        // as the mixing does, and not that of a and b.
        const float t = height[key.first] / (height[key.first] - height[key.second]);
        AppendMixedVertex(format, vertices, key.first, key.second, t);
        // Keeps height parallel to vertices; the new vertex lies on the plane.
        height.push_back(0.0f);
        crossings.emplace(key, static_cast<std::uint16_t>(index));
        return static_cast<std::uint16_t>(index);
    };
    std::vector<std::uint16_t> kept;
    kept.reserve(indexCount);
    for (std::uint32_t i = 0; i < indexCount; i += 3) {
        // The triangle's part above the plane, its corners in the same turn.
        std::uint16_t polygon[4];
        // Four places are enough: with one corner cut off, two corners and two crossings remain;
        // with two cut off, one corner and two crossings.
        int corners = 0;
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t here = indices[i + k];
            const std::uint16_t next = indices[i + (k + 1) % 3];
            // A corner exactly on the plane is kept as it is, and the strict tests below make no
            // crossing on its edges, so it is not added twice.
            if (height[here] >= 0.0f)
                polygon[corners++] = here;
            if ((height[here] > 0.0f && height[next] < 0.0f) || (height[here] < 0.0f && height[next] > 0.0f))
                polygon[corners++] = crossing(here, next);
        }
        // Splits the polygon as a fan from its first corner: four corners give 0, 1, 2 and 0, 2,
        // 3. Fewer than three corners, as when a triangle only touches the plane from below, give
        // nothing.
        for (int k = 1; k + 1 < corners; ++k)
            kept.insert(kept.end(), {polygon[0], polygon[k], polygon[k + 1]});
    }
    if (full) {
        LogWarning("SkyElem: too many vertices to cut the sky under the horizon; vertices=%u", mesh.GetVertexCount());
        return nullptr;
    }
    return MeshOfTriangles(mesh, desc, vertices.data(), vertices.size() / stride, kept);
}

// Cuts the meshes of this node and its children and returns how many were changed. Node transforms
// are not taken into account: the plane is horizontal in each mesh's own coordinates.
int CutSkyNode(Node& node, float radiansUnder)
{
    int changed = 0;
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        MeshDrawable* drawable = node.GetMesh(i);
        const Mesh* mesh = drawable ? drawable->GetMesh() : nullptr;
        // The angle below the horizon becomes a height on that mesh's own sphere: 0.1 radians
        // under at radius 1000 cuts at z = -99.8.
        Mesh* cut = mesh ? CutMeshAt(*mesh, -std::sin(radiansUnder) * MeshRadius(*mesh), true) : nullptr;
        if (!cut)
            continue;
        // The old mesh may be destroyed by this call, so the mesh pointer is not used after it.
        drawable->SetMesh(cut);
        cut->Release();
        ++changed;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (Node* child = node.GetChild(i))
            changed += CutSkyNode(*child, radiansUnder);
    return changed;
}

// The vertex-coloured mesh without its triangles at or under the horizon (z <= 0) whose three
// corners are all of the colour of its lowest vertex (r, g, b, a as the vertices hold them, in
// flat); null when no triangle goes or the mesh is not one that can be thinned.
Mesh* WithoutFlatUnderside(const Mesh& mesh, std::uint32_t& flat)
{
    // The caller owns the result. flat is written as soon as the mesh passes the checks, even when
    // null is returned afterwards, so it means something only together with a mesh.
    const VertexFormat& format = mesh.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    const VertexFormat::Attribute& colour = format.GetAttribute(kSlotColor);
    VertexFormatDesc desc;
    if (mesh.GetBoneWeights() || mesh.GetPrimitiveMode() != kPrimitiveTriangles || mesh.GetIndexCount() < 3 ||
        mesh.GetVertexCount() == 0 || !position.enabled || position.type != GL_FLOAT || position.components < 3 ||
        !colour.enabled || colour.type != GL_UNSIGNED_BYTE || colour.components != 4 || !DescribeFormat(format, desc))
        return nullptr;
    std::vector<float> height(mesh.GetVertexCount());
    std::vector<std::uint32_t> rgba(mesh.GetVertexCount());
    std::uint32_t lowest = 0;
    for (std::uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        float xyz[3];
        std::memcpy(xyz, mesh.GetVertexData() + format.GetAttribOffset(kSlotPosition, v), sizeof xyz);
        // The four channel bytes are taken as one word, so equality below means an exact match in
        // every channel, alpha included.
        std::memcpy(&rgba[v], mesh.GetVertexData() + format.GetAttribOffset(kSlotColor, v), sizeof rgba[v]);
        height[v] = xyz[2];
        // The strict comparison lets the first of several equally low vertices supply the colour.
        if (height[v] < height[lowest])
            lowest = v;
    }
    flat = rgba[lowest];
    const std::uint16_t* indices = mesh.GetIndexData();
    const std::uint32_t indexCount = mesh.GetIndexCount() - mesh.GetIndexCount() % 3;
    std::vector<std::uint16_t> kept;
    kept.reserve(indexCount);
    for (std::uint32_t i = 0; i < indexCount; i += 3) {
        const std::uint16_t* corner = indices + i;
        // All three corners must qualify. A triangle reaching above the horizon, or with even one
        // corner of another shade, stays, so the blend from the flat colour into the rest of the
        // sky is kept whole.
        const bool flatUnder = std::all_of(corner, corner + 3, [&](std::uint16_t c) {
            return c < height.size() && height[c] <= 0.0f && rgba[c] == flat;
        });
        if (!flatUnder)
            kept.insert(kept.end(), corner, corner + 3);
    }
    if (kept.size() == indexCount)
        return nullptr;
    return MeshOfTriangles(mesh, desc, mesh.GetVertexData(), mesh.GetVertexCount(), kept);
}

// The flat underside dropped from every mesh of the subtree in the opaque sky layer drawn in its
// vertex colours as they are (the unlit, untextured "prt" "vertex" material the vertex shading
// gives the dome) whose lowest vertex has the colour flat (once set, by the first such mesh);
// returns the meshes changed.
int DropFlatUndersideOf(Node& node, std::optional<std::uint32_t>& flat)
{
    // flat is shared by the whole recursion, so the first mesh thinned fixes the colour for
    // everything visited after it.
    int changed = 0;
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        MeshDrawable* drawable = node.GetMesh(i);
        const Mesh* mesh = drawable ? drawable->GetMesh() : nullptr;
        const auto* material = mesh ? dynamic_cast<const StandardMaterial*>(drawable->GetMaterial()) : nullptr;
        if (!material || material->GetLayer() != RenderQueue::kSkyOpaque || material->GetStageCount() != 0 ||
            material->GetProgramFile() != kVertexColourProgram)
            continue;
        std::uint32_t colour = 0;
        // Adopt takes over the new mesh's reference, so a thinned mesh rejected below is freed
        // when the pointer goes out of scope.
        RefPtr<Mesh> thinned = RefPtr<Mesh>::Adopt(WithoutFlatUnderside(*mesh, colour));
        // A mesh with another flat colour keeps its underside, because a single colour is reported
        // for everything that was dropped.
        if (!thinned || (flat && *flat != colour))
            continue;
        flat = colour;
        drawable->SetMesh(thinned.Get());
        ++changed;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (Node* child = node.GetChild(i))
            changed += DropFlatUndersideOf(*child, flat);
    return changed;
}

// ---- The sky's textures where the view magnifies them ----

// The most texels a mesh puts on one radian seen from its centre, along any edge of its
// triangles (texture-coordinate set 0 on a texture of width x height); 0 for a mesh without
// them.
float TexelsPerRadian(const Mesh& mesh, int width, int height)
{
    const VertexFormat& format = mesh.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    const VertexFormat::Attribute& uv = format.GetAttribute(kSlotTexCoord0);
    if (!position.enabled || position.type != GL_FLOAT || position.components < 3 || !uv.enabled ||
        uv.type != GL_FLOAT || uv.components < 2 || mesh.GetPrimitiveMode() != kPrimitiveTriangles)
        return 0.0f;
    auto read = [&](int slot, std::uint32_t v, float* out, int count) {
        std::memcpy(out, mesh.GetVertexData() + format.GetAttribOffset(slot, v), sizeof(float) * std::size_t(count));
    };
    const std::uint16_t* indices = mesh.GetIndexData();
    const std::uint32_t indexCount = mesh.GetIndexCount() - mesh.GetIndexCount() % 3;
    // The densest edge decides, so a view that magnifies the texture there magnifies it along the
    // other measured edges too.
    float densest = 0.0f;
    for (std::uint32_t i = 0; i < indexCount; i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = indices[i + k];
            const std::uint32_t b = indices[i + (k + 1) % 3];
            float pa[3], pb[3], ta[2], tb[2];
            read(kSlotPosition, a, pa, 3);
            read(kSlotPosition, b, pb, 3);
            read(kSlotTexCoord0, a, ta, 2);
            read(kSlotTexCoord0, b, tb, 2);
            // Normalizing turns the ends into directions from the centre, which makes the result
            // independent of the dome's size.
            const Vector3 da = Vector3(pa[0], pa[1], pa[2]).Normalized();
            const Vector3 db = Vector3(pb[0], pb[1], pb[2]).Normalized();
            const float radians = std::acos(std::clamp(Vector3::Dot(da, db), -1.0f, 1.0f));
            // Skips edges seen as a point, where the division would blow up. Written as a negation
            // so that a NaN angle is skipped as well.
            if (!(radians > 1e-5f))
                continue;
            const float du = (tb[0] - ta[0]) * float(width);
            const float dv = (tb[1] - ta[1]) * float(height);
            // Example: an edge covering a quarter of a texture 1024 wide, with no change in v,
            // spans 256 texels; seen under 0.5 radians that makes 512 texels per radian.
            densest = std::max(densest, std::sqrt(du * du + dv * dv) / radians);
        }
    }
    return densest;
}

// The fewest pixels the current view puts on a radian: at the middle of a perspective view,
// where a pixel spans the widest angle.
float ViewPixelsPerRadian()
{
    // Reads GL's current state, so it is only meaningful once the projection and viewport of the
    // view being drawn are set.
    float projection[16];
    GLint viewport[4];
    gl.GetFloatv(GL_PROJECTION_MATRIX, projection);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    // For a perspective matrix, element 0 or 5 times half the viewport size is the pixels per
    // radian at the centre. A 90 degree wide view has element 0 equal to 1, so 1920 pixels give
    // 960. The smaller axis is the cautious answer, and fabs allows for a mirrored projection.
    return std::min(std::fabs(projection[0]) * float(viewport[2]), std::fabs(projection[5]) * float(viewport[3])) * 0.5f;
}

// A sky material whose texture is sampled without its mip chain in views that magnify it.
class MagnifiedSkyMaterial : public Material {
public:
    MagnifiedSkyMaterial(Material* drawn, Texture* sampled, unsigned ownFilter, unsigned magnifiedFilter,
                         float texelsPerRadian)
        : inner(drawn), texture(sampled), ownMinFilter(ownFilter), magFilter(magnifiedFilter),
          densest(texelsPerRadian)
    {
        // Takes over the wrapped material's base state, so code that reads this object as a plain
        // Material finds the same settings.
        CopyFrom(*drawn);
    }

    bool Apply(MaterialParams* params, const VertexFormat* layout) override
    {
        // Decided anew at each Apply, because the same sky may be drawn in a wide view and in a
        // narrow one. At 960 pixels and 512 texels per radian a texel covers almost two pixels;
        // the margin scales how much is demanded.
        const bool magnified = ViewPixelsPerRadian() >= densest * SkyElem::kMagnifiedMargin;
        // The material binds its texture to the first unit again as it applies.
        gl.ActiveTextureARB(GL_TEXTURE0);
        // TexParameteri acts on the texture bound to the active unit, so the unit and the binding
        // must be set first.
        gl.BindTexture(texture->GetTarget(), texture->GetGlName());
        // The filter belongs to the texture object and persists between draws, so both cases are
        // written each time. A magnification filter is also a valid minification filter, one that
        // reads level 0 only.
        gl.TexParameteri(texture->GetTarget(), GL_TEXTURE_MIN_FILTER, GLint(magnified ? magFilter : ownMinFilter));
        return inner->Apply(params, layout);
    }
    Color GetDiffuseColor() const override { return inner->GetDiffuseColor(); }
    Color GetEmissiveColor() const override { return inner->GetEmissiveColor(); }
    // The copy gets its own clone of the inner material but shares the texture. The local
    // reference to the clone is dropped because the new wrapper holds it.
    Material* Clone() const override
    {
        Material* copy = inner->Clone();
        auto* wrapped = new MagnifiedSkyMaterial(copy, texture.Get(), ownMinFilter, magFilter, densest);
        copy->Release();
        return wrapped;
    }

private:
    RefPtr<Material> inner;
    RefPtr<Texture> texture;
    unsigned ownMinFilter;  // the texture's own, with its mip chain
    unsigned magFilter;     // what GL samples a magnified texel with
    float densest;          // texels per radian, the mesh's most
};

// Wraps the qualifying materials of this node and its children and returns how many. Running it
// again changes nothing, as a wrapped material is no longer a StandardMaterial.
int WrapMagnified(Node& node)
{
    int changed = 0;
    for (int i = 0; i < node.GetMeshCount(); ++i) {
        MeshDrawable* drawable = node.GetMesh(i);
        const Mesh* mesh = drawable ? drawable->GetMesh() : nullptr;
        auto* standard = mesh ? dynamic_cast<StandardMaterial*>(drawable->GetMaterial()) : nullptr;
        const TextureStage* stage = standard && standard->GetStageCount() == 1 ? standard->GetStage(0) : nullptr;
        // The density is measured from the mesh's raw texture coordinates, so a stage that moves
        // or scales them would make it wrong.
        if (!stage || stage->type != TextureStage::kTexture2D || !stage->texture || stage->translateX ||
            stage->translateY || stage->rotate || stage->scaleX || stage->scaleY)
            continue;
        // Loaded only for its size, level count and filters; the info is copied before the image
        // is released.
        Image* image = LoadEngineImage(stage->mapName.c_str());
        if (!image)
            continue;
        const ImageInfo info = image->info;
        image->Release();
        const float densest = TexelsPerRadian(*mesh, info.width, info.height);
        // Without a mip filter or further levels there is no chain to bypass, and without a
        // density there is nothing to compare a view with.
        if (info.mipFilter == IFT_NONE || info.levels <= 1 || !(densest > 0.0f))
            continue;
        // The wrapper takes hold of the old material before SetMaterial makes the drawable let go
        // of it; the other order could destroy it.
        auto* wrapped = new MagnifiedSkyMaterial(standard, stage->texture.Get(),
                                                 TextureMinFilter(info.minFilter, info.mipFilter),
                                                 TextureMagFilter(info.magFilter), densest);
        drawable->SetMaterial(wrapped);
        wrapped->Release();
        ++changed;
    }
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (Node* child = node.GetChild(i))
            changed += WrapMagnified(*child);
    return changed;
}

// ---- The lowest detail's cloud layer over the dome ----

float Elevation(const Vector3& p)
{
    const float length = p.Length();
    // The angle above the horizontal, from -pi/2 to pi/2: z = 50 at distance 100 gives 0.524. The
    // clamp stops rounding just past 1 from making asin return NaN, and a point at the centre
    // counts as level.
    return length > 0.0f ? std::asin(std::clamp(p.z / length, -1.0f, 1.0f)) : 0.0f;
}

// The colour of the vertex-shaded dome at one elevation.
struct RingColour {
    float elevation;  // radians
    Color colour;
};

// The dome's vertex colours by elevation between low and high (and the rings just beyond);
// false when a ring there holds colours further apart than kLayerColourSpread, or the mesh
// carries no colours.
bool DomeColours(const Mesh& dome, float low, float high, std::vector<RingColour>& rings)
{
    const VertexFormat& format = dome.GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    const VertexFormat::Attribute& colour = format.GetAttribute(kSlotColor);
    if (!position.enabled || position.type != GL_FLOAT || position.components < 3 || !colour.enabled ||
        colour.type != GL_UNSIGNED_BYTE || colour.components != 4)
        return false;
    constexpr float kReach = 0.3f;  // radians beyond the band, so its edges fall between rings
    struct Range {
        // The bounds start crossed over, so the first vertex of a ring sets both.
        int low[4] = {255, 255, 255, 255};
        int high[4] = {0, 0, 0, 0};
    };
    // Rounding groups vertices whose elevations differ only by float error: 0.52361 falls under
    // key 5236. The map also keeps its keys ascending, which leaves rings sorted as ColourAt needs
    // them.
    std::map<long, Range> byRing;  // elevation in units of 1e-4 radians
    for (std::uint32_t v = 0; v < dome.GetVertexCount(); ++v) {
        float xyz[3];
        std::memcpy(xyz, dome.GetVertexData() + format.GetAttribOffset(kSlotPosition, v), sizeof xyz);
        const float elevation = Elevation(Vector3(xyz[0], xyz[1], xyz[2]));
        if (elevation < low - kReach || elevation > high + kReach)
            continue;
        const std::uint8_t* rgba = dome.GetVertexData() + format.GetAttribOffset(kSlotColor, v);
        Range& ring = byRing[std::lround(elevation * 1e4f)];
        for (int c = 0; c < 4; ++c) {
            ring.low[c] = std::min(ring.low[c], int(rgba[c]));
            ring.high[c] = std::max(ring.high[c], int(rgba[c]));
        }
    }
    rings.clear();
    for (const auto& [key, ring] : byRing) {
        float mean[4];
        for (int c = 0; c < 4; ++c) {
            // One colour per elevation can only replace the dome where a ring is nearly uniform
            // all the way round; a glow on one side makes this fail.
            if (ring.high[c] - ring.low[c] > SkyElem::kLayerColourSpread)
                return false;
            // The middle of the extremes, not an average over the vertices: 100 and 110 give 105 /
            // 255, about 0.412.
            mean[c] = float(ring.low[c] + ring.high[c]) * 0.5f / 255.0f;
        }
        rings.push_back(RingColour{float(key) * 1e-4f, Color{mean[0], mean[1], mean[2], mean[3]}});
    }
    // The rings must enclose the whole band, so that each of its elevations is interpolated
    // between two known colours. The size test comes first because front and back need a ring to
    // exist.
    return rings.size() >= 2 && rings.front().elevation <= low && rings.back().elevation >= high;
}

Color ColourAt(const std::vector<RingColour>& rings, float elevation)
{
    // Finds the first ring at or above the elevation. rings must be sorted and not empty, which
    // DomeColours ensures when it returns true.
    const auto above = std::lower_bound(rings.begin(), rings.end(), elevation,
                                        [](const RingColour& ring, float e) { return ring.elevation < e; });
    if (above == rings.begin())
        return above->colour;
    if (above == rings.end())
        return rings.back().colour;
    const RingColour& below = *(above - 1);
    // Rings come from distinct keys, so the divisor is not zero. Between rings at 0.2 and 0.4, an
    // elevation of 0.25 gives t = 0.25.
    const float t = (elevation - below.elevation) / (above->elevation - below.elevation);
    return Mix(below.colour, above->colour, t);
}

// The band made opaque: its triangles split at their midpoints (kept in their planes, the
// texture coordinates along), each vertex coloured as the dome is at its elevation.
Mesh* LayerMesh(const Mesh& band, const std::vector<RingColour>& rings)
{
    // Reads positions and texture coordinates as floats without checking the format, so
    // LayOverDome tests both before calling. The caller owns the result.
    const VertexFormat& format = band.GetFormat();
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    for (std::uint32_t v = 0; v < band.GetVertexCount(); ++v) {
        float xyz[3], uv[2];
        std::memcpy(xyz, band.GetVertexData() + format.GetAttribOffset(kSlotPosition, v), sizeof xyz);
        std::memcpy(uv, band.GetVertexData() + format.GetAttribOffset(kSlotTexCoord0, v), sizeof uv);
        positions.emplace_back(xyz[0], xyz[1], xyz[2]);
        uvs.emplace_back(uv[0], uv[1]);
    }
    std::vector<std::uint16_t> indices(band.GetIndexData(), band.GetIndexData() + band.GetIndexCount() -
                                                                band.GetIndexCount() % 3);
    // GL blends vertex colours linearly across a triangle while the dome's colour follows
    // elevation, so more vertices bring the two closer together. As in ColouredMesh, the loop
    // stops before 16-bit indices could overflow.
    for (int level = 0; level < SkyElem::kLayerSubdivisions; ++level) {
        if (positions.size() + indices.size() > 0xFFFF)
            break;
        // The new points stay in their triangle's plane, so the band keeps its shape and its
        // texture does not shift.
        Subdivide(positions, indices, false, &uvs);
    }
    MeshBuilder builder;
    for (std::size_t v = 0; v < positions.size(); ++v) {
        builder.SetColor(PackRgba(ColourAt(rings, Elevation(positions[v]))));
        builder.SetTexCoord(uvs[v].x, uvs[v].y);
        builder.AddVertex(positions[v].x, positions[v].y, positions[v].z);
    }
    for (const std::uint16_t index : indices)
        builder.AddIndex(index);
    auto* layer = new Mesh;
    if (!builder.Build(*layer, kPrimitiveTriangles)) {
        layer->Release();
        return nullptr;
    }
    return layer;
}

}  // namespace

Color SampleCubeImage(const Image& image, const Vector3& d)
{
    // The answer for an image that cannot be read and for a direction of zero length.
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    if (image.info.faces != kCubeFaces || IsCompressedFormat(image.info.format) ||
        BytesPerPixel(image.info.format) < 3 || image.info.width < 1 || image.info.height < 1)
        return white;
    // d may have any length, as it is divided by its largest component below. When components tie,
    // x wins over y and y over z.
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // GL's face table: the major axis picks the face, sc and tc run across it.
    int face;
    float sc, tc, ma;
    if (ax >= ay && ax >= az) {
        face = d.x >= 0.0f ? 0 : 1;
        sc = d.x >= 0.0f ? -d.z : d.z;
        tc = -d.y;
        ma = ax;
    } else if (ay >= az) {
        face = d.y >= 0.0f ? 2 : 3;
        sc = d.x;
        tc = d.y >= 0.0f ? d.z : -d.z;
        ma = ay;
    } else {
        face = d.z >= 0.0f ? 4 : 5;
        sc = d.z >= 0.0f ? d.x : -d.x;
        tc = -d.y;
        ma = az;
    }
    if (!(ma > 0.0f))
        return white;
    // Maps -1..1 across the face to 0..1. For d = (2, 1, 0) the face is 0, sc is 0 and tc is -1,
    // so s = 0.5 and t = 0.25; on an 8 x 8 face that blends columns 3 and 4 with rows 1 and 2 in
    // equal parts.
    const float s = (sc / ma + 1.0f) * 0.5f;
    const float t = (tc / ma + 1.0f) * 0.5f;
    // Bilinear between the four nearest texel centres, the edges clamped within the face.
    const float x = s * float(image.info.width) - 0.5f;
    const float y = t * float(image.info.height) - 0.5f;
    // floor and not a cast, since x runs from -0.5 to width - 0.5: the left edge must give -1 with
    // a fraction of 0.5. Texel clamps that -1, and the width reached by x0 + 1 at the right edge.
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    const Color bottom = Mix(Texel(image, face, x0, y0), Texel(image, face, x0 + 1, y0), fx);
    const Color top = Mix(Texel(image, face, x0, y0 + 1), Texel(image, face, x0 + 1, y0 + 1), fx);
    return Mix(bottom, top, fy);
}

int SkyElem::ShadeCubeMapsAtVertices()
{
    return ShadeNode(*this);
}

int SkyElem::CutUnderHorizon(float radiansUnder)
{
    return CutSkyNode(*this, radiansUnder);
}

std::optional<Color> SkyElem::DropFlatUnderside()
{
    // Filled in by the first mesh that is thinned. When none is, the flatUnderside member keeps
    // its earlier value.
    std::optional<std::uint32_t> flat;
    if (DropFlatUndersideOf(*this, flat) == 0 || !flat)
        return std::nullopt;
    // The shifts mirror PackRgba, with red in the lowest byte and alpha in the highest.
    const auto channel = [&](int shift) { return float((*flat >> shift) & 0xFFu) / 255.0f; };
    // The dropped triangles no longer cover the area under the horizon; this is the colour they
    // showed there, for the caller to fill it with.
    flatUnderside = Color{channel(0), channel(8), channel(16), channel(24)};
    return flatUnderside;
}

int SkyElem::SampleMagnifiedWithoutMips()
{
    return WrapMagnified(*this);
}

// Turns a blended cloud band into an opaque one carrying the dome's colours, and removes the part
// of the dome behind it. Every piece is built and checked before either element is changed, so a
// false return leaves both as they were.
bool SkyElem::LayOverDome(SkyElem& dome)
{
    static const char* const kProgram = "Shader/Sky_CloudsOver.vfp";
    MeshDrawable* layer = GetMeshCount() == 1 ? GetMesh(0) : nullptr;
    // Exactly one mesh is required on each side. Success adds a second mesh to the dome, so a
    // repeated call on the same dome is refused here.
    MeshDrawable* domeDrawable = dome.GetMeshCount() == 1 ? dome.GetMesh(0) : nullptr;
    const Mesh* band = layer ? layer->GetMesh() : nullptr;
    const Mesh* domeMesh = domeDrawable ? domeDrawable->GetMesh() : nullptr;
    const auto* standard = band ? dynamic_cast<const StandardMaterial*>(layer->GetMaterial()) : nullptr;
    const TextureStage* stage = standard && standard->GetStageCount() == 1 ? standard->GetStage(0) : nullptr;
    if (!gRenderDevice || !gRenderDevice->UseShaders() || !domeMesh || !stage || standard->GetLayer() != RenderQueue::kSkyTransparent ||
        domeDrawable->GetMaterial()->GetLayer() != RenderQueue::kSkyOpaque || stage->type != TextureStage::kTexture2D ||
        stage->translateX || stage->translateY || stage->rotate || stage->scaleX || stage->scaleY ||
        band->GetPrimitiveMode() != kPrimitiveTriangles || domeMesh->GetPrimitiveMode() != kPrimitiveTriangles)
        return false;
    const VertexFormat& format = band->GetFormat();
    const VertexFormat::Attribute& position = format.GetAttribute(kSlotPosition);
    const VertexFormat::Attribute& uv = format.GetAttribute(kSlotTexCoord0);
    if (!position.enabled || position.type != GL_FLOAT || position.components < 3 || !uv.enabled ||
        uv.type != GL_FLOAT || uv.components < 2 || band->GetVertexCount() == 0)
        return false;
    // Start values outside the range of Elevation, so the first vertex replaces both.
    float low = kPi, high = -kPi;
    for (std::uint32_t v = 0; v < band->GetVertexCount(); ++v) {
        float xyz[3];
        std::memcpy(xyz, band->GetVertexData() + format.GetAttribOffset(kSlotPosition, v), sizeof xyz);
        const float elevation = Elevation(Vector3(xyz[0], xyz[1], xyz[2]));
        low = std::min(low, elevation);
        high = std::max(high, elevation);
    }
    std::vector<RingColour> rings;
    // Each cut lies one overlap inside the band, so a band no taller than two overlaps would have
    // its cuts meet or cross. With an overlap of 0.05, a band from 0.1 to 0.5 would be cut at 0.15
    // and 0.45.
    if (high - low <= 2.0f * kLayerOverlap || !DomeColours(*domeMesh, low, high, rings))
        return false;

    const float radius = MeshRadius(*domeMesh);
    // Multiplying by the radius turns an elevation into a height on the dome. The lower part
    // reaches slightly above the band's bottom edge and the upper part slightly below its top
    // edge, so no gap opens between the meshes.
    RefPtr<Mesh> under = RefPtr<Mesh>::Adopt(CutMeshAt(*domeMesh, radius * std::sin(low + kLayerOverlap), false));
    RefPtr<Mesh> over = RefPtr<Mesh>::Adopt(CutMeshAt(*domeMesh, radius * std::sin(high - kLayerOverlap), true));
    RefPtr<Mesh> opaque = RefPtr<Mesh>::Adopt(LayerMesh(*band, rings));
    // CutMeshAt also returns null when nothing is cut away, and that counts as failure here. The
    // pieces that were made are freed by their pointers.
    if (!under || !over || !opaque)
        return false;
    // Loaded before anything is swapped, so a missing program still leaves the blended layer
    // working.
    ProgramPair* program = gRenderDevice->LoadProgramPair(kProgram, kProgram);
    if (!program) {
        LogWarning("SkyElem: the cloud layer stays blended over the dome; program=%s", kProgram);
        return false;
    }
    auto* material = new StandardMaterial();
    DataNode root("__none__");
    root.ParseTextf("material ( prt vertex, layer %s, diffuse ( texture ( map %s ) ) )",
                    RenderQueue::GetLayerName(RenderQueue::kSkyOpaque), stage->mapName.c_str());
    material->Load(root.FirstChild());
    material->SetName(standard->GetName());
    // Set after Load, so that the program chosen here is the one in place when the material is
    // used.
    material->SetProgram(program);

    Material* domeMaterial = domeDrawable->GetMaterial();
    // From here on the old meshes and the band's old material may be destroyed as they are
    // replaced, so band, domeMesh, standard and stage must not be read any more.
    domeDrawable->SetMesh(under.Get());
    dome.AddMesh(over.Get(), domeMaterial);
    layer->SetMesh(opaque.Get());
    layer->SetMaterial(material);
    material->Release();
    return true;
}


SkyAnim::~SkyAnim() = default;

// Restarts the turn from angle zero. A negative speed turns the other way, and a null target is
// allowed, since Update checks for it.
void SkyAnim::Init(Node* target, float radiansPerSecond)
{
    node = target;
    speed = radiansPerSecond;
    angle = 0.0f;
}

int SkyAnim::Update(int ms)
{
    // Milliseconds become seconds: 16 ms at 0.5 radians per second add 0.008. Wrapping keeps the
    // angle small, so float precision does not fade as the sky goes on turning.
    angle = WrapAngle(angle + static_cast<float>(ms) * 0.001f * speed);
    // Replaces the node's whole local transform with a turn about the vertical axis, so an offset
    // or scale set on that node would be lost.
    if (node)
        node->SetLocalTransform(Matrix4::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle));
    return 0;
}
