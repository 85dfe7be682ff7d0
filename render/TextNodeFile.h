#pragma once
// The text node files exported by the modelling tools, versions 0 to 3.
//
// A text node file holds, line by line: the version and the tag; the material table; the
// connection points (locators); the mesh list; the sub nodes (mesh groups with their own
// materials, each drawn at the node's origin and once per instance matrix); the lights; and,
// from version 2 on, the physics. The node loader (LoadNodeInto, render/NodeFileLoad.h) reads
// it into a node with ReadNodeText, which reads each mesh with MeshDrawable::ReadText and
// Mesh::ReadText and each light with Light::Read as it comes:
//
//     Node* node = new Node;
//     ReadNodeText(*node, view->data, view->size);   // throws Error on a malformed file
//
// The loader turns the Error into a log line and the placeholder node. ParseTextNode reads the
// same file into a TextNodeRecord without touching GL or the device (the fuzz target, the
// course generator's check); the sections below are what the readers share, and what the mesh
// build reads into packed node files.
//
// Anything malformed throws Error with the line (TextReader's messages, "Not supported version
// %d.", "Unknown physics data type %d.", "Incorrect number of texture coordinates at line %d.").
// What the format cannot hold is refused the same way: more than 8 texture sets, more bone
// influences on a vertex than the mesh declares (or more than kMaxInfluencesPerVertex), a face
// index not below the vertex count, and a material index outside the list. An unknown material
// type or a negative version only logs, as the exporter's older files need.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Vector.h"
#include "render/Mesh.h"
#include "render/Locator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DataNode;
class Node;
class NodePhysicsData;
class TextReader;

// One entry of a material list.
struct TextMaterialRecord {
    TextMaterialRecord();
    ~TextMaterialRecord();
    TextMaterialRecord(TextMaterialRecord&&) noexcept;
    TextMaterialRecord& operator=(TextMaterialRecord&&) noexcept;

    std::string materialName;               // versions 1 and above: a dotted data path
    std::string textureName;                // the lightmap, or in version 0 the "prt" texture
    bool hasTexture = false;                // textureName is to be loaded
    std::unique_ptr<DataNode> description;  // version 0: the tree of an "<old material>"
};

// One mesh of a mesh list, its vertices laid out as the text format fixes them: position
// (slot 0, offset 0), normal (slot 3, offset 12) and, with texture sets, tangent (slot 4, 24),
// binormal (slot 5, 36) and two floats per set from offset 48 (slot 8 + set).
struct TextMeshRecord {
    static constexpr int kMaxTextureSets = 8;
    static constexpr std::uint32_t kBaseStride = 24;      // without texture sets
    static constexpr std::uint32_t kTexturedStride = 48;  // before the first set

    int materialIndex = 0;                  // into the list's materials, checked
    int textureSets = 0;                    // 0 to kMaxTextureSets
    bool skinned = false;                   // the file's tag is above 0
    std::uint32_t vertexCount = 0;
    std::uint32_t stride = kBaseStride;
    std::vector<std::uint8_t> vertices;     // vertexCount * stride; tangents and binormals zero until built
    std::vector<std::uint16_t> indices;     // three per face, each below vertexCount
    std::uint32_t influencesPerVertex = 0;  // skinned meshes; absent influences are {0, 0}
    std::vector<BoneInfluence> influences;  // vertexCount * influencesPerVertex, vertex by vertex
    BoundingBox box = BoundingBox::Empty(); // of the positions
};

// A sub node: a group node with its own materials and meshes, and its copies.
struct TextGroupRecord {
    std::vector<TextMaterialRecord> materials;
    std::vector<TextMeshRecord> meshes;
    std::vector<Matrix4> instances;  // local transforms of the copies
};

struct TextNodeRecord {
    TextNodeRecord();
    ~TextNodeRecord();
    TextNodeRecord(const TextNodeRecord&) = delete;
    TextNodeRecord& operator=(const TextNodeRecord&) = delete;

    int version = 0;
    int tag = 0;                                // above 0: the node's own meshes are skinned
    std::vector<TextMaterialRecord> materials;  // the material table
    std::vector<Locator> locators;              // the connection points
    std::vector<TextMeshRecord> meshes;
    std::vector<TextGroupRecord> groups;        // the sub nodes
    std::vector<Vector3> lightDirections;       // the direction in which each light shines
    std::unique_ptr<NodePhysicsData> physics;   // version 2 on, type 1; its user sets the box
};

// Most bone influences a text mesh may give each vertex: every vertex gets that many records,
// so the bound keeps a few lines of text from claiming gigabytes.
constexpr int kMaxInfluencesPerVertex = 64;

// Reads a whole text node file into record. Throws Error when the text is malformed; the
// record then holds part of the file.
void ParseTextNode(TextNodeRecord& record, const void* text, std::size_t size);

// The sections; each reads what the format puts there.
// The version line (a version above 3 throws "Not supported version %d.").
int ReadTextVersion(TextReader& reader);
void ReadTextMaterialList(TextReader& reader, int version, std::vector<TextMaterialRecord>& out);
void ReadTextLocators(TextReader& reader, int version, std::vector<Locator>& out);
void ReadTextMeshList(TextReader& reader, int version, std::size_t materialCount, bool skinned,
                      std::vector<TextMeshRecord>& out);
// One mesh after its material index: what Mesh::ReadText reads.
void ReadTextMesh(TextReader& reader, bool skinned, TextMeshRecord& mesh);
// The physics section (from version 2 on; nothing before): a new NodePhysicsData for type 1
// (its box is the reader's to set), null for type 0; another type throws "Unknown physics data
// type %d.".
std::unique_ptr<NodePhysicsData> ReadTextPhysics(TextReader& reader, int version);

// The geometry of a mesh as the text format lays it out (dynamic when skinned), pointing into
// mesh, with the tangents and binormals of a textured mesh filled in (GenerateTangents).
MeshGeometryDesc BuildTextMeshGeometry(TextMeshRecord& mesh);

// Fills node from a whole text node file, materials and textures from the node resources
// (render/NodeFileLoad.h). Throws Error on a malformed file; node is then unchanged. Node is a
// fresh one (the node cache makes a new master for each file).
void ReadNodeText(Node& node, const void* text, std::size_t size);
