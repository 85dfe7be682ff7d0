#pragma once
// NodeRecord: the packed node file (".nod") in memory: mesh groups with their geometry,
// material names, instance placements, cooked collision data and shadow-volume blocks, then
// locators and lights.
//
// The resource build fills a record from a text node file and writes it with Save; the node
// cache maps a ".nod" file, reads it with Load and turns it into nodes with BuildNode. After Load
// the record points into the file image (vertex, index, influence, cooked and shadow blocks are
// not copied), so the image must outlive BuildNode; the meshes copy what they keep. The blocks
// lie at any byte address of the image: a mesh record's geometry pointers may be unaligned, so
// they are read with memcpy, and BuildNode copies unaligned blocks before the mesh takes them.
// The geometry's vertex pointer is never written through (the image is read-only).
//
//     NodeRecord record;
//     record.Load(view->data, view->size);   // false: logged; the record holds what was read whole
//     record.BuildNode(*node);
//
// Every count, the vertex count and every string length are 16-bit in the file and the stride is
// 8-bit; Save refuses a record that does not fit instead of writing a corrupt file. Load checks
// every count, index and offset against the image and refuses what lies outside it.

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "render/Locator.h"
#include "render/MeshDrawable.h"
#include "render/NodePhysicsData.h"
#include "render/ShadowVolume.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Node;
class NodeResources;

// The materials a mesh group's meshes use.
struct MaterialNameRecord {
    static constexpr int kNameSize = 260;  // a read name keeps at most kNameSize - 1 characters

    std::string materialName;  // a dotted data path
    std::string lightmapName;  // empty = no lightmap
};

struct MeshGroupRecord {
    std::vector<MaterialNameRecord> materials;
    std::vector<MeshRecord> meshes;  // the geometry's stride is 8-bit, its vertex count 16-bit in files
    std::vector<Matrix4> instances;  // one node per entry; none = the meshes are the target's own
    PhysicsDataDesc physics;         // value1 as the file holds it
    ShadowVolumeData shadowData;
};

// A directional light of a node file.
struct LightRecord {
    Vector3 direction{0.0f, 0.0f, -1.0f};  // the direction in which the light shines
    float ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// Bytes of one skin influence in a file: {u32 bone index, f32 weight}.
constexpr std::size_t kNodeFileInfluenceBytes = 8;

class NodeRecord {
public:
    // Writes the record through the safe writer (core/SafeFile.h). A record that does not fit
    // the format, a file that cannot be opened ("Cannot open file for writing: %s") or a failed
    // write ("Error reading node") is logged and gives false; no ".tmp" file is left behind.
    bool Save(const char* path) const;
    // The file image of the record; false (out emptied, logged) when a count, the vertex
    // count or a string length does not fit 16 bits or a stride does not fit 8 bits.
    bool Write(std::vector<std::uint8_t>& out) const;
    // Fills the record from a file image. False after one log line when the image ends early
    // ("Error reading node (read past end of file)") or holds something outside the format
    // ("Error reading node (...)"); the record then holds the groups, locators and lights read
    // whole before the fault.
    bool Load(const void* data, std::size_t size);
    // Adds the record's content to target (normally a fresh node), taking materials and
    // textures from resources (null: the process's node resources).
    void BuildNode(Node& target, NodeResources* resources = nullptr) const;
    void Clear();

    std::vector<MeshGroupRecord> groups;
    std::vector<Locator> locators;
    std::vector<LightRecord> lights;
};
