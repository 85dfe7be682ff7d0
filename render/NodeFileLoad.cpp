#include "render/NodeFileLoad.h"

#include "core/Error.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/NodeCache.h"
#include "render/NodeFile.h"
#include "render/NodePhysicsData.h"
#include "render/RenderDevice.h"
#include "render/ShadowVolume.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "render/TextNodeFile.h"
#include "render/TextReader.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char kOldMaterialName[] = "<old material>";

// The device's caches; without a device (no GL context) plain materials and no textures.
class DeviceNodeResources : public NodeResources {
public:
    Material* GetMaterial(const char* name) override
    {
        if (gRenderDevice)
            return gRenderDevice->GetMaterial(name);
        auto* material = new StandardMaterial;
        material->SetName(name);
        return material;
    }
    Texture* LoadTexture(const char* path, bool keepImage) override
    {
        return gRenderDevice ? gRenderDevice->LoadTexture(path, keepImage) : nullptr;
    }
    Texture* LoadLightmapTexture(const char* path) override
    {
        return gRenderDevice ? gRenderDevice->LoadLightmapTexture(path) : nullptr;
    }
};

DeviceNodeResources gDeviceResources;
NodeResources* gResources = nullptr;

NodeResources& Resources(NodeResources* given)
{
    return given ? *given : GetNodeResources();
}

// The bindings of a material list: one reference of each material and texture, dropped by Release.
struct Bindings {
    std::vector<MaterialBinding> list;

    Bindings() = default;
    Bindings(const Bindings&) = delete;
    Bindings& operator=(const Bindings&) = delete;
    ~Bindings()
    {
        for (MaterialBinding& binding : list) {
            if (binding.material)
                binding.material->Release();
            if (binding.texture)
                binding.texture->Release();
        }
    }
};

// A geometry description whose index and influence blocks are aligned for reading: blocks that
// lie unaligned in a file image are copied.
struct AlignedGeometry {
    MeshGeometryDesc desc;
    std::vector<std::uint16_t> indices;
    std::vector<BoneInfluence> influences;

    explicit AlignedGeometry(const MeshGeometryDesc& source) : desc(source)
    {
        const auto misaligned = [](const void* p, std::size_t alignment) {
            return reinterpret_cast<std::uintptr_t>(p) % alignment != 0;
        };
        if (source.indexCount > 0 && misaligned(source.indexData, alignof(std::uint16_t))) {
            indices.resize(source.indexCount);
            std::memcpy(indices.data(), static_cast<const void*>(source.indexData), indices.size() * sizeof(std::uint16_t));
            desc.indexData = indices.data();
        }
        if (source.vertexCount > 0 && source.influencesPerVertex > 0 &&
            misaligned(source.influenceData, alignof(BoneInfluence))) {
            influences.resize(std::size_t(source.vertexCount) * source.influencesPerVertex);
            std::memcpy(static_cast<void*>(influences.data()), static_cast<const void*>(source.influenceData),
                        influences.size() * sizeof(BoneInfluence));
            desc.influenceData = influences.data();
        }
    }
};

// Appends a drawable of record to holder; a mesh the mesh refuses (logged) adds nothing.
void AddRecordMesh(Node& holder, const MeshRecord& record, const std::vector<MaterialBinding>& bindings)
{
    AlignedGeometry aligned(record.geometry);
    MeshRecord readable{record.materialIndex, aligned.desc};
    auto* drawable = new MeshDrawable;
    if (drawable->Build(readable, bindings))
        holder.AddDrawable(drawable);
    else
        delete drawable;
}

// The bindings of a text material list: version 0 materials made from their description trees,
// the others from resources.
void MakeTextBindings(std::vector<TextMaterialRecord>& materials, NodeResources& resources, Bindings& out)
{
    for (TextMaterialRecord& entry : materials) {
        MaterialBinding binding;
        if (entry.description) {
            auto* material = new StandardMaterial;
            material->Load(entry.description.get());
            material->SetName(kOldMaterialName);
            binding.material = material;
        } else {
            binding.material = resources.GetMaterial(entry.materialName.c_str());
        }
        // Text files take no night variant of their lightmaps.
        if (entry.hasTexture)
            binding.texture = resources.LoadTexture(entry.textureName.c_str(), true);
        out.list.push_back(binding);
    }
}

void AddLight(Node& node, const LightDesc& desc)
{
    auto* light = new Light;
    light->SetDesc(desc);
    node.AddLight(light);
    light->Release();
}

}  // namespace

void SetNodeResources(NodeResources* resources)
{
    gResources = resources;
}

NodeResources& GetNodeResources()
{
    return gResources ? *gResources : gDeviceResources;
}

// ---- Packed node files ----

void NodeRecord::BuildNode(Node& target, NodeResources* given) const
{
    NodeResources& resources = Resources(given);
    for (const MeshGroupRecord& group : groups) {
        Bindings bindings;
        for (const MaterialNameRecord& entry : group.materials) {
            MaterialBinding binding;
            binding.material = resources.GetMaterial(entry.materialName.c_str());
            if (!entry.lightmapName.empty())
                binding.texture = resources.LoadLightmapTexture(entry.lightmapName.c_str());
            bindings.list.push_back(binding);
        }

        const bool instanced = !group.instances.empty();
        Node* holder = instanced ? new Node : &target;
        for (const MeshRecord& mesh : group.meshes)
            AddRecordMesh(*holder, mesh, bindings.list);
        if (!group.physics.shapes.empty()) {
            auto* physics = new NodePhysicsData;
            physics->SetFromDesc(group.physics);
            physics->box = holder->GetMeshBounds();
            holder->SetPhysicsData(physics);
        }
        if (group.shadowData.vertexBlockBytes > 0 && group.shadowData.edgeBlockBytes > 0) {
            auto* volume = new ShadowVolume;
            if (volume->Init(group.shadowData))
                holder->SetShadowVolume(volume);
            volume->Release();
        }
        for (const Matrix4& placement : group.instances) {
            Node* copy = new Node;
            copy->CopyFrom(*holder);
            copy->SetLocalTransform(placement);
            target.AddChild(copy);
            copy->Release();
        }
        if (instanced)
            holder->Release();
    }
    target.SetLocators(locators);
    for (const LightRecord& record : lights) {
        LightDesc desc;
        desc.direction = record.direction;
        std::memcpy(desc.ambient, record.ambient, sizeof desc.ambient);
        std::memcpy(desc.diffuse, record.diffuse, sizeof desc.diffuse);
        AddLight(target, desc);
    }
}

void ReadNodeFile(Node& master, const void* data, std::size_t size)
{
    NodeRecord record;
    record.Load(data, size);  // a damaged file gives the part that was read
    record.BuildNode(master);
}

// ---- Text node files ----

namespace {

// A material list's bindings, each material and texture taken from resources.
void ReadTextBindings(TextReader& reader, int version, NodeResources& resources, Bindings& out)
{
    std::vector<TextMaterialRecord> materials;
    ReadTextMaterialList(reader, version, materials);
    MakeTextBindings(materials, resources, out);
}

// A mesh list into holder: each mesh a drawable read by MeshDrawable::ReadText; a mesh the mesh
// refuses (logged) adds nothing.
void ReadTextDrawables(TextReader& reader, int version, Node& holder, const std::vector<MaterialBinding>& bindings,
                       bool skinned)
{
    if (version < 0) {
        LogError("Unhandled version=%d for mesh list loading", version);
        return;
    }
    // Version 0 files give their meshes in two lists.
    const int lists = version == 0 ? 2 : 1;
    for (int list = 0; list < lists; ++list) {
        const int count = reader.ReadInt();
        for (int i = 0; i < count; ++i) {
            auto drawable = std::make_unique<MeshDrawable>();
            if (drawable->ReadText(reader, bindings, skinned))
                holder.AddDrawable(drawable.release());
        }
    }
}

// The sections of a text node file, in file order, into node.
void ReadTextSections(TextReader& reader, Node& node, NodeResources& resources)
{
    const int version = ReadTextVersion(reader);
    const int tag = reader.ReadInt();
    node.SetTag(tag);

    Bindings bindings;
    ReadTextBindings(reader, version, resources, bindings);
    std::vector<Locator> locators;
    ReadTextLocators(reader, version, locators);
    node.SetLocators(std::move(locators));
    ReadTextDrawables(reader, version, node, bindings.list, tag > 0);

    const int groupCount = reader.ReadInt();
    for (int g = 0; g < groupCount; ++g) {
        Bindings groupBindings;
        ReadTextBindings(reader, version, resources, groupBindings);
        // The group node stays among the children: its meshes are drawn at the node's origin
        // too. Its tag is 0, so they are never skinned.
        RefPtr<Node> group = RefPtr<Node>::Adopt(new Node);
        ReadTextDrawables(reader, version, *group, groupBindings.list, false);
        node.AddChild(group.Get());
        const int instanceCount = reader.ReadInt();
        for (int i = 0; i < instanceCount; ++i) {
            const Matrix4 placement = reader.ReadMatrix();
            RefPtr<Node> copy = RefPtr<Node>::Adopt(new Node);
            copy->CopyFrom(*group);
            copy->SetLocalTransform(placement);
            node.AddChild(copy.Get());
        }
    }

    const int lightCount = reader.ReadInt();
    for (int i = 0; i < lightCount; ++i) {
        RefPtr<Light> light = RefPtr<Light>::Adopt(new Light);
        light->Read(reader);
        node.AddLight(light.Get());
    }

    if (std::unique_ptr<NodePhysicsData> physics = ReadTextPhysics(reader, version)) {
        physics->box = node.GetMeshBounds();
        node.SetPhysicsData(physics.release());
    }
}

}  // namespace

void ReadNodeText(Node& node, const void* text, std::size_t size)
{
    // Read into a node of its own first, so that a file that turns out malformed leaves node
    // as it was (the cache then makes it the placeholder).
    TextReader reader(text, size);
    RefPtr<Node> read = RefPtr<Node>::Adopt(new Node);
    ReadTextSections(reader, *read, GetNodeResources());
    node.CopyFrom(*read);
}

// ---- The node cache ----

namespace {

// The node formats as the cache's loading rule reads them, for the file at path.
class NodeReaders final : public NodeFileReaders {
public:
    explicit NodeReaders(const char* path) : path(path) {}

    Node* CreateInstance(Node& like) override { return like.CreateInstance(); }
    void CopyFrom(Node& node, Node& master) override { node.CopyFrom(master); }
    void ReadNodeFile(Node& master, const MappedView& file) override { ::ReadNodeFile(master, file.data, file.size); }
    // A malformed text file is refused like a missing one: one line, and the placeholder is
    // cached in its place, so the file is neither read nor reported again.
    void ReadTextNodeFile(Node& master, const MappedView& file) override
    {
        try {
            ReadNodeText(master, file.data, file.size);
            return;
        } catch (const Error& error) {
            LogError("failed to load node: %s; %s", path, error.Message());
        } catch (const std::exception& error) {
            LogError("failed to load node: %s; %s", path, error.what());
        }
        MakePlaceholder(master);
    }
    void MakePlaceholder(Node& master) override
    {
        master.MakePlaceholder();
        master.SetPlaceholder(true);
    }

private:
    const char* path;  // for the log line
};

}  // namespace

Node* FindCachedNode(const char* path)
{
    return gRenderDevice ? gRenderDevice->GetNodeCache().Find(path) : nullptr;
}

void LoadNodeInto(Node& node, const char* path)
{
    NodeReaders readers{path};
    if (gRenderDevice) {
        LoadNodeThroughCache(gRenderDevice->GetNodeCache(), node, path, readers);
        return;
    }
    // Without a device there is no cache to keep the master: it serves this request alone.
    ResourceCache<Node> requestOnly;
    LoadNodeThroughCache(requestOnly, node, path, readers);
}

Node* LoadNode(const char* path)
{
    Node* node = new Node;
    try {
        LoadNodeInto(*node, path);
    } catch (...) {
        node->Release();
        throw;
    }
    return node;
}
