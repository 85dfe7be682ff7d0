#pragma once
// What the scene-graph tests share: materials from short texts served to node building, and
// meshes made without files.

#include "core/DataNode.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/NodeFileLoad.h"
#include "render/StandardMaterial.h"

#include <map>
#include <string>
#include <vector>

namespace node_test {

// A standard material read from the text of a material node ("emissive color ( r 1 )").
inline Material* MakeMaterial(const std::string& text, const std::string& name = "test")
{
    DataNode root("__none__");
    root.ParseText(("material ( " + text + " )").c_str());
    auto* material = new StandardMaterial;
    material->Load(root.FirstChild());
    material->SetName(name);
    return material;
}

// Serves node building with materials made from texts by name and records what was asked.
// Installed for its lifetime.
class TestResources : public NodeResources {
public:
    TestResources() { SetNodeResources(this); }
    ~TestResources() override { SetNodeResources(nullptr); }
    TestResources(const TestResources&) = delete;
    TestResources& operator=(const TestResources&) = delete;

    Material* GetMaterial(const char* name) override
    {
        materials.push_back(name);
        auto it = definitions.find(name);
        return MakeMaterial(it != definitions.end() ? it->second : "emissive color ( r 1, g 1, b 1, a 1 )", name);
    }
    Texture* LoadTexture(const char* path, bool keepImage) override
    {
        textures.push_back(std::string(path) + (keepImage ? " (kept)" : ""));
        return nullptr;
    }
    Texture* LoadLightmapTexture(const char* path) override
    {
        lightmaps.push_back(path);
        return nullptr;
    }

    std::map<std::string, std::string> definitions;  // material name -> its text
    std::vector<std::string> materials;               // names asked for, in order
    std::vector<std::string> textures;
    std::vector<std::string> lightmaps;
};

// The cube from -1 to 1 (static), one reference for the caller.
inline Mesh* MakeCube()
{
    auto* mesh = new Mesh;
    MakeCubeMesh(*mesh);
    return mesh;
}

// A dynamic (skinned-style) triangle with corners at the given x offset.
inline Mesh* MakeDynamicTriangle(float x)
{
    const float vertices[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
    const std::uint16_t indices[3] = {0, 1, 2};
    MeshGeometryDesc desc;
    desc.dynamic = true;
    desc.format.stride = 12;
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.box = BoundingBox(Vector3(x, 0, 0), Vector3(x + 1, 1, 0));
    desc.vertexCount = 3;
    desc.vertexData = reinterpret_cast<std::uint8_t*>(const_cast<float*>(vertices));
    desc.indexCount = 3;
    desc.indexData = indices;
    auto* mesh = new Mesh;
    mesh->Init(desc);
    return mesh;
}

}  // namespace node_test
