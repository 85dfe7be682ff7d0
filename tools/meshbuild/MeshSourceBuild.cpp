/*
 * Turns the text of a mesh export into a packed node file. Build reads the text strictly in file
 * order (version, materials, locators, meshes, sub nodes, lights, physics), keeps the geometry in
 * subNodes, and then derives the record's groups from it, one group per sub node with the node's
 * own geometry first. The record holds pointers into the builder's deques, so the builder has to
 * live until the record is written. BuildMeshFile does this in order: it maps the source, builds,
 * serialises to memory and only then replaces the destination. Material names looked up in the
 * source data tree decide which meshes are split, cooked, cast shadows or are dropped.
 */
#include "tools/meshbuild/MeshSourceBuild.h"

#include "core/DataNode.h"
#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/SafeFile.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshShape.h"
#include "render/NodePhysicsData.h"
#include "render/TextReader.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Material types of a material table: a data path alone, or a data path and a lightmap file.
constexpr int kMaterialByName = 1;
constexpr int kMaterialWithLightmap = 2;
// Physics types of the file's physics block.
constexpr int kPhysicsMeshesOnly = 0;
constexpr int kPhysicsShapes = 1;
// Longest name the format keeps, terminator included.
constexpr std::size_t kMaterialNameSize = MaterialNameRecord::kNameSize;

// Creates the directories of path's parent, one component after the other.
bool MakeParentDirectories(const char* path)
{
    const std::string directory = GetDirectoryName(path);
    // The recursion stops at the first ancestor that exists. For "a/b/c.nod" with only "a"
    // present, the inner call finds "a" and returns, and then "a/b" is made.
    if (directory == "." || FileExists(directory.c_str()))
        return true;
    if (!MakeParentDirectories(directory.c_str()))
        return false;
    return MakeDirectory(directory.c_str());
}

// The triangles of mesh regrouped by the square of size metres (in x and y) their centre lies
// in, a mesh per square in the order the squares' first triangles come, each with the vertices
// its triangles use (copied as they are, tangents included) and the box of those. Within a
// square the triangles keep their order and winding.
std::vector<TextMeshRecord> SplitIntoSquares(const TextMeshRecord& mesh, float size)
{
    // A vertex begins with its position as three floats. They are copied out with memcpy because
    // the vertices are a plain byte buffer addressed by stride.
    auto position = [&mesh](std::uint16_t v) {
        float p[3];
        std::memcpy(p, mesh.vertices.data() + std::size_t(v) * mesh.stride, sizeof p);
        return Vector3(p[0], p[1], p[2]);
    };
    // pieces and remaps run in parallel, and pieceOf gives the index of a square in both. Each
    // remap table goes from a vertex of the whole mesh to its number in that piece, or -1 while
    // the piece does not have it.
    std::vector<TextMeshRecord> pieces;
    std::vector<std::vector<int>> remaps;
    std::map<std::pair<long, long>, std::size_t> pieceOf;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint16_t* corner = &mesh.indices[t];
        const Vector3 centre = (position(corner[0]) + position(corner[1]) + position(corner[2])) * (1.0f / 3.0f);
        // Rounding down keeps the squares equal on both sides of zero. With size 80, a centre at x
        // = -10 gives -0.125 and so square -1, while x = 10 gives square 0; truncating would put
        // both into one square of double width.
        const std::pair<long, long> key(std::lround(std::floor(centre.x / size)), std::lround(std::floor(centre.y / size)));
        auto found = pieceOf.find(key);
        if (found == pieceOf.end()) {
            found = pieceOf.emplace(key, pieces.size()).first;
            TextMeshRecord& piece = pieces.emplace_back();
            piece.materialIndex = mesh.materialIndex;
            piece.textureSets = mesh.textureSets;
            piece.stride = mesh.stride;
            remaps.emplace_back(mesh.vertexCount, -1);
        }
        // Looked up by index after the insertion, since adding a piece can move the elements of
        // both vectors.
        TextMeshRecord& piece = pieces[found->second];
        std::vector<int>& remap = remaps[found->second];
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t v = corner[k];
            // The first use of a vertex in a piece copies it and gives it the next number. Corners
            // 7, 3, 9 of a new piece become 0, 1, 2, and a following triangle 9, 3, 5 becomes 2,
            // 1, 3. A vertex used in two squares is copied into both.
            if (remap[v] < 0) {
                remap[v] = int(piece.vertexCount++);
                const std::uint8_t* bytes = mesh.vertices.data() + std::size_t(v) * mesh.stride;
                piece.vertices.insert(piece.vertices.end(), bytes, bytes + mesh.stride);
                piece.box = BoundingBox::Extend(piece.box, position(v));
            }
            // The new index fits 16 bits, because a piece holds each source vertex at most once
            // and the source indices are 16 bits themselves.
            piece.indices.push_back(std::uint16_t(remap[v]));
        }
    }
    return pieces;
}

}  // namespace

// Only the pointer is kept, so the tree has to outlive the builder.
MeshSourceBuilder::MeshSourceBuilder(const DataNode* sourceData) : sourceData(sourceData) {}

// Callers take a null result as a material without any keys: not split, not collidable, not hidden
// and casting no shadow.
const DataNode* MeshSourceBuilder::FindMaterial(const std::string& name) const
{
    return sourceData && !name.empty() ? sourceData->FindPath(name.c_str()) : nullptr;
}

bool MeshSourceBuilder::ReadMaterials(TextReader& reader, std::vector<TextMaterialRecord>& out)
{
    // Only the lower bound is tested here; Build has already refused versions above kMaxVersion.
    if (version < kMinVersion) {
        LogError("Unhandled version=%d for material loading; src=%s", version, source);
        return false;
    }
    const int count = reader.ReadInt();
    for (int i = 0; i < count; ++i) {
        const int type = reader.ReadInt();
        if (type != kMaterialByName && type != kMaterialWithLightmap) {
            LogError("Unhandled material type=%d; src=%s", type, source);
            return false;
        }
        TextMaterialRecord material;
        char name[kMaterialNameSize];
        reader.ReadName(name, sizeof name);
        // Stored before the buffer is used again for the lightmap file name below.
        material.materialName = name;
        if (type == kMaterialWithLightmap) {
            reader.ReadFileName(name, sizeof name);
            material.textureName = name;
            // An entry of the lightmap type with an empty file name counts as untextured.
            material.hasTexture = !material.textureName.empty();
        }
        out.push_back(std::move(material));
    }
    return true;
}

bool MeshSourceBuilder::ReadLocators(TextReader& reader, std::vector<Locator>& out)
{
    const int count = reader.ReadInt();
    for (int i = 0; i < count; ++i) {
        Locator locator;
        char text[Locator::kNameSize];
        reader.ReadName(text, sizeof text);
        locator.name = text;
        locator.transform = reader.ReadMatrix();
        locator.inverse = reader.ReadMatrix();
        // Attributes are in the text from version 3 on. Reading them for an older file would
        // consume the lines of the next locator or of the mesh list.
        if (version >= 3) {
            const int attributes = reader.ReadInt();
            if (attributes < 0) {
                LogError("Failed to load cp %d; src=%s", i, source);
                return false;
            }
            for (int a = 0; a < attributes; ++a) {
                reader.ReadString(text, sizeof text);
                locator.attributes.push_back(text);
            }
        }
        out.push_back(std::move(locator));
    }
    return true;
}

bool MeshSourceBuilder::ReadMeshList(TextReader& reader, SubNode& node, bool skinned)
{
    if (version < kMinVersion) {
        LogError("Unhandled version=%d for mesh list loading; src=%s", version, source);
        return false;
    }
    const int count = reader.ReadInt();
    for (int i = 0; i < count; ++i) {
        TextMeshRecord mesh;
        mesh.materialIndex = reader.ReadInt();
        // FillGroup, CookTriangleMeshes and CompactMaterials index the material tables with this
        // id unchecked, so a bad one must stop the build here. The node's materials therefore have
        // to be read before its meshes.
        if (mesh.materialIndex < 0 || std::size_t(mesh.materialIndex) >= node.materials.size()) {
            LogError("Invalid material id=%d; src=%s", mesh.materialIndex, source);
            LogError("Failed to load mesh %d; src=%s", i, source);
            return false;
        }
        ReadTextMesh(reader, skinned, mesh);
        node.meshes.push_back(std::move(mesh));
    }
    return true;
}

void MeshSourceBuilder::FillGroup(SubNode& node, MeshGroupRecord& group)
{
    // Copied one for one, so that a mesh's material index means the same in the group as in the
    // node until CompactMaterials renumbers it.
    for (const TextMaterialRecord& material : node.materials)
        group.materials.push_back(MaterialNameRecord{material.materialName, material.textureName});
    for (TextMeshRecord& mesh : node.meshes) {
        // The layout the text format fixes, with the tangent space of textured meshes, filled
        // over the whole mesh so that the pieces below meet without a seam in the shading.
        const MeshGeometryDesc geometry = BuildTextMeshGeometry(mesh);
        const DataNode* material = FindMaterial(node.materials[std::size_t(mesh.materialIndex)].materialName);
        // A size of 0, from an unknown material or a missing "piece" key, leaves the mesh whole.
        const float size = material ? material->GetFloat("piece", 0.0f) : 0.0f;
        std::vector<TextMeshRecord> split;
        if (size > 0.0f && !mesh.skinned)
            split = SplitIntoSquares(mesh, size);
        // A mesh that lies in a single square gains nothing from the split, so the copy is dropped
        // and the original geometry is used. Unsplit meshes arrive here with an empty list.
        if (split.size() < 2) {
            group.meshes.push_back(MeshRecord{mesh.materialIndex, geometry});
            continue;
        }
        // Drawn in pieces, each culled on its own box; the collision and the shadow are made
        // from the whole mesh, as before.
        for (TextMeshRecord& piece : split) {
            // Moved into the builder's deque before its pointers are taken: split ends with this
            // round of the loop, while a deque leaves its elements in place as it grows.
            TextMeshRecord& kept = pieces.emplace_back(std::move(piece));
            // Starts from the whole mesh's description to keep its vertex layout; only the box,
            // the counts and the data pointers differ per piece.
            MeshGeometryDesc part = geometry;
            part.box = kept.box;
            part.vertexCount = kept.vertexCount;
            part.vertexData = kept.vertices.data();
            part.indexCount = std::uint32_t(kept.indices.size());
            part.indexData = kept.indices.data();
            group.meshes.push_back(MeshRecord{mesh.materialIndex, part});
        }
    }
}

bool MeshSourceBuilder::CookTriangleMeshes(const SubNode& node, MeshGroupRecord& group)
{
    for (const TextMeshRecord& mesh : node.meshes) {
        const DataNode* material = FindMaterial(node.materials[std::size_t(mesh.materialIndex)].materialName);
        // The presence of the key is what counts; its value is not read.
        if (!material || !material->FindChild("collidable"))
            continue;
        std::vector<Vector3> points(mesh.vertexCount);
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v)
            std::memcpy(&points[v], mesh.vertices.data() + std::size_t(v) * mesh.stride, sizeof(Vector3));
        const std::vector<std::uint32_t> indices(mesh.indices.begin(), mesh.indices.end());
        // The shape below points at these bytes, so they live in cookedData, where later additions
        // do not move them.
        std::vector<std::uint8_t>& cooked = cookedData.emplace_back();
        if (!CookTriangleMeshData(points, indices, cooked))
            return false;
        PhysicsShapeDesc shape;
        shape.type = kShapeTriangleMesh;
        shape.flag = std::uint32_t(SurfaceTypeFromName(material->GetString("surface", "unknown")));
        shape.dataSize = std::uint32_t(cooked.size());
        shape.data = cooked.data();
        group.physics.shapes.push_back(shape);
    }
    return true;
}

// Needs out.groups filled with one entry per sub node, as both are walked with the same index.
bool MeshSourceBuilder::ReadPhysics(TextReader& reader, NodeRecord& out)
{
    const int type = reader.ReadInt();
    if (type == kPhysicsMeshesOnly) {
        for (std::size_t i = 0; i < subNodes.size(); ++i) {
            // A mesh that will not cook fails the build here, as the node has no explicit shapes
            // to fall back on. After explicit shapes, further down, the result is ignored.
            if (!CookTriangleMeshes(subNodes[i], out.groups[i]))
                return false;
        }
        return true;
    }
    if (type != kPhysicsShapes) {
        LogError("Unknown physics data type %d; src=%s", type, source);
        return false;
    }
    // Explicit shapes belong to the node's own geometry, which is group 0. One shape type applies
    // to the whole list that follows.
    PhysicsDataDesc& physics = out.groups[0].physics;
    physics.value1 = reader.ReadFloat();
    physics.value2 = reader.ReadFloat();
    const int shapeType = reader.ReadInt();
    if (shapeType == kShapeConvex) {
        for (int count = reader.ReadInt(), i = 0; i < count; ++i) {
            std::vector<Vector3> points;
            for (int n = reader.ReadInt(), p = 0; p < n; ++p)
                points.push_back(reader.ReadPoint());
            // The faces are the exporter's; the cooked hull is made from the points.
            for (int n = reader.ReadInt(), f = 0; f < n; ++f) {
                // Read only to move the reader on to the next shape.
                std::uint16_t face[3];
                reader.ReadFace(face);
            }
            std::vector<std::uint8_t>& cooked = cookedData.emplace_back();
            if (!CookConvexData(points, cooked)) {
                LogError("Failed to cook convex mesh; src=%s", source);
                return false;
            }
            PhysicsShapeDesc shape;
            shape.type = kShapeConvex;
            shape.dataSize = std::uint32_t(cooked.size());
            shape.data = cooked.data();
            physics.shapes.push_back(shape);
        }
    } else if (shapeType == kShapeCapsule) {
        for (int count = reader.ReadInt(), i = 0; i < count; ++i) {
            PhysicsShapeDesc shape;
            shape.type = kShapeCapsule;
            shape.radius = reader.ReadFloat();
            shape.height = reader.ReadFloat();
            shape.orientation = reader.ReadQuaternion();
            shape.position = reader.ReadVector();
            physics.shapes.push_back(shape);
        }
    } else {
        // For other types the text is read no further: a single shape is added that carries
        // nothing but its type.
        PhysicsShapeDesc shape;
        shape.type = std::uint32_t(shapeType);
        physics.shapes.push_back(shape);
    }
    // Beside explicit shapes the collidable meshes are cooked as well; one that will not cook
    // leaves the shapes alone.
    for (std::size_t i = 0; i < subNodes.size(); ++i)
        CookTriangleMeshes(subNodes[i], out.groups[i]);
    return true;
}

// Works in two steps: map takes each old material index to its place in the smaller table, or to
// -1 when hidden, and then the meshes are renumbered or dropped. For materials road, helper
// (hidden), road with equal lightmaps, map is 0, -1, 0 and the table keeps one entry.
void MeshSourceBuilder::CompactMaterials(SubNode& node, MeshGroupRecord& group)
{
    std::vector<int> map(node.materials.size(), -1);
    std::vector<MaterialNameRecord> table;
    for (std::size_t i = 0; i < node.materials.size(); ++i) {
        const MaterialNameRecord& entry = group.materials[i];
        const DataNode* material = FindMaterial(entry.materialName);
        if (material && material->FindChild("hidden"))
            continue;
        std::size_t found = 0;
        // Both names must match, so one material used with two lightmaps keeps two entries.
        while (found < table.size() &&
               (table[found].materialName != entry.materialName || table[found].lightmapName != entry.lightmapName))
            ++found;
        if (found == table.size())
            table.push_back(entry);
        map[i] = int(found);
    }
    std::vector<MeshRecord> meshes;
    for (const MeshRecord& mesh : group.meshes) {
        // The pieces of a split mesh carry the same index, so they are renumbered or dropped
        // together.
        const int index = map[std::size_t(mesh.materialIndex)];
        if (index >= 0)
            meshes.push_back(MeshRecord{index, mesh.geometry});
    }
    group.materials = std::move(table);
    // Only the drawn meshes are replaced. Collision and shadow are made from the node's meshes, so
    // a hidden material can still be collidable or cast a shadow.
    group.meshes = std::move(meshes);
}

void MeshSourceBuilder::BuildShadowVolume(const SubNode& node, MeshGroupRecord& group)
{
    // The casting meshes' vertices one after the other, each mesh's indices shifted past the
    // vertices before it.
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices;
    for (const TextMeshRecord& mesh : node.meshes) {
        const std::size_t material = static_cast<std::size_t>(mesh.materialIndex);
        const DataNode* data = material < node.materials.size() ? FindMaterial(node.materials[material].materialName)
                                                                : nullptr;
        if (!data || !data->FindChild("shadow"))
            continue;
        // With 4 vertices from the first casting mesh, base is 4 for the second and its index 2
        // becomes 6. The sums are kept in 32 bits because several meshes together can pass the
        // 16-bit range.
        const std::uint32_t base = static_cast<std::uint32_t>(positions.size());
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
            float p[3];
            std::memcpy(p, mesh.vertices.data() + std::size_t(v) * mesh.stride, sizeof p);
            positions.emplace_back(p[0], p[1], p[2]);
        }
        for (std::uint16_t index : mesh.indices)
            indices.push_back(base + index);
    }
    if (indices.empty())
        return;
    ShadowVolumeBlocks& blocks = shadowBlocks.emplace_back();
    if (!BuildShadowEdgeRecords(positions, indices, source, blocks)) {
        shadowBlocks.pop_back();  // logged with the source; the node goes without a shadow
        return;
    }
    LogInfo("Created shadow volume: edges[%d], vertices[%d]; src=%s", int(indices.size()), int(positions.size()),
            source);
    group.shadowData = blocks.View();
}

bool MeshSourceBuilder::Build(const void* text, std::size_t size, const char* sourcePath, NodeRecord& out)
{
    out.Clear();
    // Emptying the buffers invalidates a record filled by an earlier call on this builder, so that
    // record has to be written first.
    subNodes.clear();
    pieces.clear();
    cookedData.clear();
    shadowBlocks.clear();
    // Only the pointer is kept for the log lines; the path is not copied.
    source = sourcePath ? sourcePath : "";

    TextReader reader(text, size);
    version = reader.ReadInt();
    const int bones = reader.ReadInt();
    if (version > kMaxVersion) {
        LogError("Not supported version %d; src=%s", version, source);
        return false;
    }

    // This reference stays valid while sub nodes are added below, because growing a deque at its
    // end does not move its elements.
    SubNode& own = subNodes.emplace_back();
    if (!ReadMaterials(reader, own.materials)) {
        LogError("Failed to load material table; src=%s", source);
        return false;
    }
    if (!ReadLocators(reader, out.locators)) {
        LogError("Failed to load connection points; src=%s", source);
        return false;
    }
    if (!ReadMeshList(reader, own, bones > 0)) {
        LogError("Failed to load mesh list; src=%s", source);
        return false;
    }

    // Starts with an empty list for the node's own geometry, so that instances[i] belongs to
    // subNodes[i].
    std::vector<std::vector<Matrix4>> instances(1);
    const int subNodeCount = reader.ReadInt();
    for (int i = 0; i < subNodeCount; ++i) {
        SubNode& node = subNodes.emplace_back();
        if (!ReadMaterials(reader, node.materials)) {
            LogError("Failed to material table for sub node %d; src=%s", i, source);
            LogError("Failed to load sub nodes; src=%s", source);
            return false;
        }
        if (!ReadMeshList(reader, node, false)) {
            LogError("Failed to mesh list for sub node %d; src=%s", i, source);
            LogError("Failed to load sub nodes; src=%s", source);
            return false;
        }
        std::vector<Matrix4>& placements = instances.emplace_back();
        for (int count = reader.ReadInt(), n = 0; n < count; ++n)
            placements.push_back(reader.ReadMatrix());
    }

    for (int count = reader.ReadInt(), i = 0; i < count; ++i) {
        reader.ReadInt();  // not used
        LightRecord light;
        light.direction = reader.ReadVector();
        out.lights.push_back(light);
    }

    // Has to come before the physics, which adds its shapes to these groups.
    out.groups.resize(subNodes.size());
    for (std::size_t i = 0; i < subNodes.size(); ++i) {
        FillGroup(subNodes[i], out.groups[i]);
        out.groups[i].instances = std::move(instances[i]);
    }

    // A version 1 file has no physics block, so its collidable meshes are not cooked either.
    if (version >= 2 && !ReadPhysics(reader, out)) {
        LogError("Failed to load physics; src=%s", source);
        return false;
    }

    for (std::size_t i = 0; i < subNodes.size(); ++i)
        BuildShadowVolume(subNodes[i], out.groups[i]);
    for (std::size_t i = 0; i < subNodes.size(); ++i)
        CompactMaterials(subNodes[i], out.groups[i]);
    return true;
}

bool BuildMeshFile(const char* sourcePath, const char* destinationPath, const DataNode* sourceData)
{
    LogInfo("OptimizeMesh: %s -> %s", sourcePath, destinationPath);
    MappedFile* file = OpenMappedFile(sourcePath);
    if (!file) {
        LogError("Failed to open source file '%s'", sourcePath);
        return false;
    }
    // Declared outside the try block because the record's pointers lead into it until Write is
    // done.
    MeshSourceBuilder builder(sourceData);
    NodeRecord record;
    bool built = false;
    try {
        built = builder.Build(file->data, file->size, sourcePath, record);
    } catch (const Error& error) {
        // A malformed export is reported and skipped; the game keeps the node built before.
        LogError("Failed to read mesh source; src=%s error=%s", sourcePath, error.Message());
    }
    // Reached after a caught Error as well, so a malformed source does not leave the mapping open.
    CloseMappedFile(file);
    if (!built)
        return false;
    std::vector<std::uint8_t> image;
    // The whole image is made in memory first; a failure up to here leaves the destination
    // untouched.
    if (!record.Write(image) || !MakeParentDirectories(destinationPath))
        return false;
    return WriteFileReplacing(destinationPath, image.data(), image.size());
}
