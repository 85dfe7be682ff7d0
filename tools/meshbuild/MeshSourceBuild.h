#pragma once
// The mesh build: a text mesh export (".vrt") made into the packed node file (".nod") the game
// loads without parsing text.
//
// Besides copying the geometry it does what the game should not do at load time: it lays the
// vertices out as the node file keeps them, fills the tangent space of textured meshes, cooks
// the collision meshes, builds the edges of the shadow volume, drops the meshes whose material is hidden and merges duplicate materials.
// A source material name is a dotted path into the source data tree (the "Data" directory beside
// the sources); its node steers the build:
//
//     course
//         road
//             class standard
//             collidable          # its meshes become collision meshes ...
//             surface road        # ... of this driving surface ("unknown" without the key)
//             piece 80            # drawn in squares of 80 m, which a view culls one by one;
//                                 # the collision mesh stays whole
//         helper
//             hidden              # its meshes are not written
//     car
//         body
//             shadow              # its meshes cast the node's stencil shadow
//
//     DataNode* data = ...;                                      // the source data tree
//     BuildMeshFile("Asset/Course/A/MergeCore.vrt", "Resource/Course/A/MergeCore.nod", data);
//
// Every failure is logged with the source path and leaves the previous output as it was. The
// up-to-date bookkeeping belongs to the resource build, which runs this command.

#include "render/NodeFile.h"
#include "render/ShadowVolumeBuilder.h"
#include "render/TextNodeFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class DataNode;
class TextReader;

// The generation of the node files this build writes; raise it whenever they change, so the
// resource build makes every mesh anew.
constexpr int kMeshFileGeneration = 14;

class MeshSourceBuilder {
public:
    static constexpr int kMinVersion = 1;
    static constexpr int kMaxVersion = 3;

    // sourceData: the source data tree the material names are looked up in (may be null: no
    // material is collidable or hidden then).
    explicit MeshSourceBuilder(const DataNode* sourceData);

    // Reads the whole source into out, which points into this builder's buffers (keep the builder
    // until out is written). False after a log line naming sourcePath; a line that does not parse
    // throws the text reader's Error.
    bool Build(const void* text, std::size_t size, const char* sourcePath, NodeRecord& out);

private:
    // The geometry of one sub node as read, which the record's meshes point into.
    struct SubNode {
        std::vector<TextMaterialRecord> materials;
        std::vector<TextMeshRecord> meshes;
    };

    bool ReadMaterials(TextReader& reader, std::vector<TextMaterialRecord>& out);
    bool ReadLocators(TextReader& reader, std::vector<Locator>& out);
    bool ReadMeshList(TextReader& reader, SubNode& node, bool skinned);
    bool ReadPhysics(TextReader& reader, NodeRecord& out);
    // Adds a triangle-mesh shape per mesh of a collidable material; false when one will not cook.
    bool CookTriangleMeshes(const SubNode& node, MeshGroupRecord& group);
    void CompactMaterials(SubNode& node, MeshGroupRecord& group);
    // The shadow volume of the meshes whose material casts a shadow; none without such meshes.
    void BuildShadowVolume(const SubNode& node, MeshGroupRecord& group);
    // The record group of a sub node's geometry (materials and meshes pointing into node or
    // into pieces), a mesh of a material with a "piece" size split into squares of that size.
    void FillGroup(SubNode& node, MeshGroupRecord& group);
    const DataNode* FindMaterial(const std::string& name) const;

    const DataNode* sourceData;
    int version = 0;
    const char* source = "";
    std::deque<SubNode> subNodes;                      // stable addresses for the record's pointers
    std::deque<TextMeshRecord> pieces;                 // the squares of the meshes drawn in pieces
    std::deque<std::vector<std::uint8_t>> cookedData;  // the cooked shapes' bytes
    std::deque<ShadowVolumeBlocks> shadowBlocks;       // the groups' shadow data
};

// The "mesh" command for one file: reads sourcePath, builds it and writes destinationPath
// (through "<destination>.tmp"). False after a log line; the destination is then unchanged.
bool BuildMeshFile(const char* sourcePath, const char* destinationPath, const DataNode* sourceData);
