/*
 * Turns the text form of a node into plain records, and a mesh record into the descriptor that
 * geometry is built from. ParseTextNode drives the reading: one TextReader passes through the list
 * readers, each taking up where the one before stopped, so the order of the calls is the file
 * layout. The version read first is handed down and picks the layout of materials, mesh lists,
 * locators and physics. Materials come before the meshes that index them. BuildTextMeshGeometry is
 * a separate, later step, which lends out the record's own buffers.
 */
#include "render/TextNodeFile.h"

#include "core/DataNode.h"
#include "core/Error.h"
#include "core/Log.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsText.h"
#include "render/TextReader.h"

#include <cstring>

namespace {

constexpr int kMaxSupportedVersion = 3;
constexpr int kFileNameSize = 260;   // material names, texture and lightmap file names
constexpr int kMaterialByName = 1;   // version 1 material types
constexpr int kMaterialWithLightmap = 2;
constexpr int kPhysicsNone = 0;
constexpr int kPhysicsData = 1;
constexpr int kTextureLayer = 0;     // version 0 layer kinds; any other is a colour layer

void PutFloat(std::uint8_t* vertex, std::uint32_t offset, float value)
{
    // The vertex is a plain byte buffer, so the float is copied bytewise rather than stored
    // through a cast pointer, which would break the aliasing rules.
    std::memcpy(vertex + offset, &value, sizeof value);
}

// Takes 12 bytes from the offset on; the offsets in BuildTextMeshGeometry count on this size.
void PutVector(std::uint8_t* vertex, std::uint32_t offset, const Vector3& v)
{
    PutFloat(vertex, offset, v.x);
    PutFloat(vertex, offset + 4, v.y);
    PutFloat(vertex, offset + 8, v.z);
}

// The caller gets a bare new node and has to attach it to a parent.
DataNode* MakeColorNode(const Color& color)
{
    auto* node = new DataNode("color");
    node->SetFloat("r", color.r);
    node->SetFloat("g", color.g);
    node->SetFloat("b", color.b);
    node->SetFloat("a", color.a);
    return node;
}

// A version 0 material: layers of textures and colours, and the reflectivity, turned into the
// description tree a standard material evaluates.
void ReadOldMaterial(TextReader& reader, TextMaterialRecord& material)
{
    int layerCount = 0;
    float reflectivity = 0.0f;
    std::string unused;
    // The string has no use here but is read to bring the reader to the first layer.
    reader.ReadIntFloatString(layerCount, reflectivity, unused);

    auto root = std::make_unique<DataNode>("<dynamic>");
    root->AppendChild(new DataNode("collidable"));
    auto diffuse = std::make_unique<DataNode>("diffuse");
    auto specular = std::make_unique<DataNode>("specular");
    for (int layer = 0; layer < layerCount; ++layer) {
        if (reader.ReadInt() == kTextureLayer) {
            char map[kFileNameSize];
            reader.ReadFileName(map, sizeof map);
            auto* texture = new DataNode("texture");
            texture->SetString("map", map);
            diffuse->AppendChild(texture);
        } else {
            reader.ReadColor();  // not used
            // Named locals fix the reading order, diffuse before specular; as arguments of a
            // single call the two reads could happen in either order.
            const Color diffuseColor = reader.ReadColor();
            const Color specularColor = reader.ReadColor();
            diffuse->AppendChild(MakeColorNode(diffuseColor));
            specular->AppendChild(MakeColorNode(specularColor));
        }
    }

    // A reflectivity above 1 turns the last of at least two diffuse textures into the "prt" texture.
    std::string prtTexture;
    // Kept apart from the name, because a texture that was taken may have an empty "map".
    bool tookPrt = false;
    if (reflectivity > 1.0f) {
        DataNode* lastTexture = nullptr;
        int textures = 0;
        for (DataNode* child = diffuse->FirstChild(); child; child = child->Next()) {
            if (std::strcmp(child->Name(), "texture") == 0) {
                lastTexture = child;
                ++textures;
            }
        }
        // With reflectivity 1.5 and textures a and b, b leaves the diffuse node and becomes
        // textureName, while a stays. With a alone nothing is taken, and the material gets neither
        // "reflect" nor "prt".
        if (textures >= 2) {
            // The removed node belongs to this block and dies at its end, so its name is copied
            // into prtTexture first.
            std::unique_ptr<DataNode> removed(diffuse->RemoveChild(lastTexture));
            prtTexture = removed->GetString("map", "");
            tookPrt = true;
        }
    }

    // A component without children is left out of the tree; its unique_ptr then frees it.
    if (diffuse->FirstChild())
        root->AppendChild(diffuse.release());
    if (specular->FirstChild())
        root->AppendChild(specular.release());
    // Both ends count: 0 still writes "reflect", while a negative value writes nothing.
    if (reflectivity >= 0.0f && reflectivity <= 1.0f)
        root->SetFloat("reflect", reflectivity);
    else if (tookPrt)
        root->SetString("prt", "texture");
    material.hasTexture = tookPrt;
    material.textureName = prtTexture;
    material.description = std::move(root);
}

// Where a vertex's texture set begins.
std::uint32_t TextureSetOffset(int set)
{
    // A set is two floats, 8 bytes. Passing the number of sets instead of an index gives the end
    // of the last one, which ReadTextMesh uses as the stride: two sets give kTexturedStride + 16.
    return TextMeshRecord::kTexturedStride + 8 * std::uint32_t(set);
}

}  // namespace

// Defined here, where DataNode is a complete type, since destroying a record destroys its
// description tree.
TextMaterialRecord::TextMaterialRecord() = default;
TextMaterialRecord::~TextMaterialRecord() = default;
TextMaterialRecord::TextMaterialRecord(TextMaterialRecord&&) noexcept = default;
TextMaterialRecord& TextMaterialRecord::operator=(TextMaterialRecord&&) noexcept = default;

// Placed here for the same reason, with NodePhysicsData as the type that must be complete.
TextNodeRecord::TextNodeRecord() = default;
TextNodeRecord::~TextNodeRecord() = default;

// Appends to the list. A version 0 entry carries its whole description tree; later versions carry
// a material name and, for one type, a lightmap file name as well.
void ReadTextMaterialList(TextReader& reader, int version, std::vector<TextMaterialRecord>& out)
{
    if (version < 0) {
        LogError("Unhandled version=%d for material loading", version);
        return;
    }
    const int count = reader.ReadInt();
    for (int i = 0; i < count; ++i) {
        TextMaterialRecord material;
        if (version == 0) {
            ReadOldMaterial(reader, material);
        } else {
            const int type = reader.ReadInt();
            if (type != kMaterialByName && type != kMaterialWithLightmap) {
                LogError("Unhandled materialType=%d", type);
                return;
            }
            char name[kFileNameSize];
            reader.ReadName(name, sizeof name);
            material.materialName = name;
            if (type == kMaterialWithLightmap) {
                char lightmap[kFileNameSize];
                reader.ReadFileName(lightmap, sizeof lightmap);
                material.textureName = lightmap;
                // An empty lightmap name counts as no texture. In version 0 the same two fields
                // hold the "prt" texture instead.
                material.hasTexture = !material.textureName.empty();
            }
        }
        // File order must be kept, because a mesh names its material by its position in this list.
        out.push_back(std::move(material));
    }
}

// Reads positions, normals, texture sets, influences when skinned, and faces last, when the vertex
// count they are checked against is known.
void ReadTextMesh(TextReader& reader, bool skinned, TextMeshRecord& mesh)
{
    mesh.skinned = skinned;

    // Positions and normals are kept apart until the texture-set count fixes the stride.
    std::vector<Vector3> positions;
    const int vertexCount = reader.ReadInt();
    for (int i = 0; i < vertexCount; ++i)
        positions.push_back(reader.ReadPoint());
    std::vector<Vector3> normals;
    for (int i = 0; i < vertexCount; ++i)
        normals.push_back(reader.ReadVector());
    // Taken from what was read, so a negative count in the file ends up as 0 rather than a huge
    // unsigned number.
    mesh.vertexCount = std::uint32_t(positions.size());

    const int sets = reader.ReadInt();
    // The limit also bounds the texture coordinate slots that BuildTextMeshGeometry fills, one per
    // set.
    if (sets > TextMeshRecord::kMaxTextureSets) {
        throw Error("Too many texture sets (%d, at most %d) at line %d.", sets, TextMeshRecord::kMaxTextureSets,
                    reader.GetLine());
    }
    mesh.textureSets = sets > 0 ? sets : 0;
    // Only a mesh with texture sets has room for a tangent and a binormal between the normal and
    // the first set.
    mesh.stride = mesh.textureSets > 0 ? TextureSetOffset(mesh.textureSets) : TextMeshRecord::kBaseStride;
    // Zero filling matters: the tangent and binormal bytes are not written in this function, nor
    // is a set that has no coordinates.
    mesh.vertices.assign(std::size_t(mesh.vertexCount) * mesh.stride, 0);
    // Without vertices the box stays Empty.
    mesh.box = BoundingBox::Empty();
    for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
        std::uint8_t* vertex = mesh.vertices.data() + std::size_t(i) * mesh.stride;
        PutVector(vertex, 0, positions[i]);
        PutVector(vertex, 12, normals[i]);
        mesh.box = BoundingBox::Extend(mesh.box, positions[i]);
    }

    for (int set = 0; set < mesh.textureSets; ++set) {
        const int count = reader.ReadInt();
        if (count <= 0)
            continue;  // the set's coordinates stay zero
        if (std::uint32_t(count) != mesh.vertexCount)
            reader.Fail("Incorrect number of texture coordinates at line %d.");
        for (std::uint32_t i = 0; i < mesh.vertexCount; ++i) {
            const Vector2 uv = reader.ReadTexCoord();
            std::uint8_t* vertex = mesh.vertices.data() + std::size_t(i) * mesh.stride;
            PutFloat(vertex, TextureSetOffset(set), uv.x);
            PutFloat(vertex, TextureSetOffset(set) + 4, uv.y);
        }
    }

    if (skinned) {
        const int perVertex = reader.ReadInt();
        if (perVertex > kMaxInfluencesPerVertex) {
            throw Error("Too many bone influences per vertex (%d, at most %d) at line %d.", perVertex,
                        kMaxInfluencesPerVertex, reader.GetLine());
        }
        mesh.influencesPerVertex = perVertex > 0 ? std::uint32_t(perVertex) : 0;
        // The table has a fixed number of entries per vertex. With 4 per vertex, vertex 2 owns
        // entries 8 to 11; if it gives only 3, entry 11 keeps bone 0 with weight 0.
        mesh.influences.assign(std::size_t(mesh.vertexCount) * mesh.influencesPerVertex, BoneInfluence{0, 0.0f});
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
            const int given = reader.ReadInt();
            if (given > perVertex) {
                throw Error("Too many bone influences for a vertex (%d, declared %d) at line %d.", given, perVertex,
                            reader.GetLine());
            }
            for (int k = 0; k < given; ++k) {
                int bone = 0;
                float weight = 0.0f;
                reader.ReadIntFloat(bone, weight);
                mesh.influences[std::size_t(v) * mesh.influencesPerVertex + std::size_t(k)] =
                    BoneInfluence{std::uint32_t(bone), weight};
            }
        }
    }

    const int faceCount = reader.ReadInt();
    for (int f = 0; f < faceCount; ++f) {
        std::uint16_t face[3];
        reader.ReadFace(face);
        for (std::uint16_t index : face) {
            // Checked before the face is stored, so the indices kept in the record stay inside the
            // vertex buffer.
            if (index >= mesh.vertexCount) {
                throw Error("Face index %u out of range (vertex count %u) at line %d.", index, mesh.vertexCount,
                            reader.GetLine());
            }
        }
        mesh.indices.insert(mesh.indices.end(), face, face + 3);
    }
}

// The material count must come from the list the meshes belong to, already read: the node's own or
// the group's.
void ReadTextMeshList(TextReader& reader, int version, std::size_t materialCount, bool skinned,
                      std::vector<TextMeshRecord>& out)
{
    if (version < 0) {
        LogError("Unhandled version=%d for mesh list loading", version);
        return;
    }
    // Version 0 files give their meshes in two lists.
    const int lists = version == 0 ? 2 : 1;
    // Both version 0 lists go into the same output, the second after the first, and share one
    // material list.
    for (int list = 0; list < lists; ++list) {
        const int count = reader.ReadInt();
        for (int i = 0; i < count; ++i) {
            TextMeshRecord mesh;
            mesh.materialIndex = reader.ReadInt();
            if (mesh.materialIndex < 0 || std::size_t(mesh.materialIndex) >= materialCount) {
                throw Error("Material index %d out of range (material count %zu) at line %d.", mesh.materialIndex,
                            materialCount, reader.GetLine());
            }
            ReadTextMesh(reader, skinned, mesh);
            out.push_back(std::move(mesh));
        }
    }
}

// Has to be the first read, since later readers choose their layout by its result.
int ReadTextVersion(TextReader& reader)
{
    const int version = reader.ReadInt();
    if (version > kMaxSupportedVersion)
        throw Error("Not supported version %d.", version);
    return version;
}

void ReadTextLocators(TextReader& reader, int version, std::vector<Locator>& out)
{
    const int locatorCount = reader.ReadInt();
    for (int i = 0; i < locatorCount; ++i) {
        Locator locator;
        char name[Locator::kNameSize];
        reader.ReadName(name, sizeof name);
        locator.name = name;
        locator.transform = reader.ReadMatrix();
        // The inverse is stored in the file and read as given, not computed from the transform.
        locator.inverse = reader.ReadMatrix();
        if (version >= 3) {
            const int attributeCount = reader.ReadInt();
            for (int a = 0; a < attributeCount; ++a) {
                char attribute[Locator::kNameSize];
                reader.ReadString(attribute, sizeof attribute);
                locator.attributes.push_back(attribute);
            }
        }
        out.push_back(std::move(locator));
    }
}

// Null means no physics, either because versions 0 and 1 have no such block, and nothing is read,
// or because the type says none.
std::unique_ptr<NodePhysicsData> ReadTextPhysics(TextReader& reader, int version)
{
    if (version < 2)
        return nullptr;
    const int type = reader.ReadInt();
    if (type == kPhysicsNone)
        return nullptr;
    if (type != kPhysicsData)
        throw Error("Unknown physics data type %d.", type);
    auto physics = std::make_unique<NodePhysicsData>();
    physics->ReadText(reader);
    return physics;
}

// The descriptor points into the mesh's vectors and owns nothing, so the record must outlive it
// and its vectors must not be resized meanwhile.
MeshGeometryDesc BuildTextMeshGeometry(TextMeshRecord& mesh)
{
    MeshGeometryDesc desc;
    desc.dynamic = mesh.skinned;
    desc.primitiveMode = MeshGeometryDesc::kTriangles;
    desc.format.stride = mesh.stride;
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.format.slots[kSlotNormal] = {kComponentFloat3, 12};
    if (mesh.textureSets > 0) {
        // Position, normal, tangent and binormal take 12 bytes each, from 0, 12, 24 and 36. The
        // first two must match the offsets ReadTextMesh writes to.
        desc.format.slots[kSlotTangent] = {kComponentFloat3, 24};
        desc.format.slots[kSlotBinormal] = {kComponentFloat3, 36};
        for (int set = 0; set < mesh.textureSets; ++set)
            desc.format.slots[kSlotTexCoord0 + set] = {kComponentFloat2, TextureSetOffset(set)};
    }
    desc.box = mesh.box;
    desc.vertexCount = mesh.vertexCount;
    desc.vertexData = mesh.vertices.data();
    desc.indexCount = std::uint32_t(mesh.indices.size());
    desc.indexData = mesh.indices.data();
    desc.influencesPerVertex = mesh.influencesPerVertex;
    desc.influenceData = mesh.influences.data();
    // Comes last because the descriptor is all it is given, and only with texture sets, as
    // otherwise the vertex has no tangent slots.
    if (mesh.textureSets > 0)
        GenerateTangents(desc);
    return desc;
}

// Fills the record as it goes, so an Error thrown midway leaves it partly filled.
void ParseTextNode(TextNodeRecord& record, const void* text, std::size_t size)
{
    TextReader reader(text, size);
    record.version = ReadTextVersion(reader);
    record.tag = reader.ReadInt();
    const int version = record.version;

    ReadTextMaterialList(reader, version, record.materials);
    ReadTextLocators(reader, version, record.locators);
    // A tag above 0 marks the node's meshes as skinned, which makes ReadTextMesh expect influences
    // before the faces.
    ReadTextMeshList(reader, version, record.materials.size(), record.tag > 0, record.meshes);

    const int groupCount = reader.ReadInt();
    for (int g = 0; g < groupCount; ++g) {
        TextGroupRecord group;
        // A group has its own materials, so its mesh indices start again at 0 for this list.
        ReadTextMaterialList(reader, version, group.materials);
        // A group node's tag is 0: its meshes are never skinned.
        ReadTextMeshList(reader, version, group.materials.size(), false, group.meshes);
        const int instanceCount = reader.ReadInt();
        for (int i = 0; i < instanceCount; ++i)
            group.instances.push_back(reader.ReadMatrix());
        record.groups.push_back(std::move(group));
    }

    const int lightCount = reader.ReadInt();
    for (int i = 0; i < lightCount; ++i) {
        // Read only to reach the direction that follows it.
        reader.ReadInt();  // not used
        record.lightDirections.push_back(reader.ReadVector());
    }

    record.physics = ReadTextPhysics(reader, version);
}
