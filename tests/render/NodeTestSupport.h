#pragma once
// What the scene-graph tests share: materials from short texts served to node building, and
// meshes made without files.

#include "core/DataNode.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/NodeFileLoad.h"
#include "render/StandardMaterial.h"

#include "render/MeshDrawable.h"
#include "render/Node.h"

#include <algorithm>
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

// Every triangle of the subtree's triangle-list meshes, each as its three vertices' bytes in
// corner order after its material's name, sorted: two trees draw the same triangles exactly
// when their lists are equal. meshCount (when given) counts the meshes read.
inline std::vector<std::string> TriangleBytes(Node& node, int* meshCount = nullptr)
{
    std::vector<std::string> triangles;
    const auto visit = [&](const auto& self, Node& at) -> void {
        for (int i = 0; i < at.GetMeshCount(); ++i) {
            const Mesh* mesh = at.GetDrawableMesh(i);
            if (!mesh || mesh->GetPrimitiveMode() != MeshGeometryDesc::kTriangles)
                continue;
            if (meshCount)
                ++*meshCount;
            const Material* material = at.GetMesh(i)->GetMaterial();
            const std::string name = material ? material->GetName() : "";
            const std::uint32_t stride = mesh->GetFormat().GetStride();
            const bool indexed = mesh->GetIndexCount() > 0;
            const std::uint32_t corners = indexed ? mesh->GetIndexCount() : mesh->GetVertexCount();
            for (std::uint32_t t = 0; t + 2 < corners; t += 3) {
                std::string bytes = name + ":";
                for (std::uint32_t k = 0; k < 3; ++k) {
                    const std::uint32_t v = indexed ? mesh->GetIndexData()[t + k] : t + k;
                    const auto* vertex = reinterpret_cast<const char*>(mesh->GetVertexData()) + std::size_t(v) * stride;
                    bytes.append(vertex, stride);
                }
                triangles.push_back(std::move(bytes));
            }
        }
        for (int i = 0; i < at.GetChildCount(); ++i)
            self(self, *at.GetChild(i));
    };
    visit(visit, node);
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

}  // namespace node_test
