#include "render/Node.h"

#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/NodeFileLoad.h"
#include "render/NodePhysicsData.h"
#include "render/RenderQueue.h"
#include "render/ShadowVolume.h"
#include "render/StandardMaterial.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kPlaceholderScale = 0.3f;

bool IsEmpty(const BoundingBox& box)
{
    return !(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z);
}

// T(pivot) x rotation x T(-pivot).
Matrix4 AboutPivot(const Matrix4& rotation, const Vector3& pivot)
{
    return Matrix4::MultiplyAffine(Matrix4::MultiplyAffine(Matrix4::Translation(pivot), rotation),
                                   Matrix4::Translation(-pivot));
}

}  // namespace

Node::Node() = default;

Node::~Node()
{
    ClearDrawables();
    ReleaseChildren();
    ReleaseLights();
    physics.reset();
    shadowVolume = nullptr;
}

void Node::ClearDrawables()
{
    for (MeshDrawable* drawable : meshes)
        delete drawable;
    meshes.clear();
}

void Node::ReleaseChildren()
{
    std::vector<Node*> released;
    released.swap(children);
    for (Node* child : released)
        child->Release();
}

void Node::ReleaseLights()
{
    std::vector<Light*> released;
    released.swap(lights);
    for (Light* light : released)
        light->Release();
}

// ---- Copies and files ----

Node* Node::CreateInstance() const
{
    return new Node;
}

void Node::CopyFrom(const Node& other)
{
    if (&other == this)
        return;
    placeholder = other.placeholder;
    tag = other.tag;
    visible = other.visible;

    ClearDrawables();
    meshes.reserve(other.meshes.size());
    for (const MeshDrawable* source : other.meshes) {
        auto* copy = new MeshDrawable;
        copy->CopyFrom(*source);
        meshes.push_back(copy);
    }
    local = other.local;
    bounds = other.bounds;
    boundsDirty = other.boundsDirty;
    locators = other.locators;

    for (const Node* child : other.children) {
        Node* copy = child->CreateInstance();
        copy->CopyFrom(*child);
        children.push_back(copy);  // the list takes the creation reference
        boundsDirty = true;
    }

    // Lights are shared; the ones held before are let go.
    std::vector<Light*> shared = other.lights;
    for (Light* light : shared)
        light->AddRef();
    ReleaseLights();
    lights = std::move(shared);

    if (other.physics) {
        auto copy = std::make_unique<NodePhysicsData>();
        copy->CopyFrom(*other.physics);
        physics = std::move(copy);
    } else {
        physics.reset();
    }
    SetShadowVolume(other.shadowVolume.Get());
}

Node* CloneNode(const Node& source)
{
    Node* node = new Node;
    node->CopyFrom(source);
    return node;
}

void CloneNodeMaterials(Node* node)
{
    if (!node)
        return;
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        MeshDrawable* drawable = node->GetMesh(i);
        if (!drawable->GetMaterial())
            continue;
        Material* clone = drawable->GetMaterial()->Clone();
        drawable->SetMaterial(clone);
        clone->Release();
    }
}

void Node::LoadFile(const char* name)
{
    LoadNodeInto(*this, name);
}

Node* Node::AttachFile(const char* name)
{
    Node* loaded = LoadNode(name);
    if (loaded->IsPlaceholder()) {
        // Not attached: the placeholder handed back is the one the cache keeps for the name.
        loaded->Release();
        return FindCachedNode(name);
    }
    children.push_back(loaded);  // the list takes the loader's reference
    boundsDirty = true;
    return loaded;
}

void Node::MakePlaceholder()
{
    auto* material = new StandardMaterial;
    material->LoadDefault();
    auto* mesh = new Mesh;
    MakeCubeMesh(*mesh);
    local = Matrix4::MultiplyAffine(Matrix4::Scaling(Vector3(kPlaceholderScale, kPlaceholderScale, kPlaceholderScale)),
                                    local);
    AddMesh(mesh, material);
    mesh->Release();
    material->Release();
}

// ---- Children ----

void Node::AddChild(Node* child)
{
    if (!child)
        return;
    child->AddRef();
    children.push_back(child);
    boundsDirty = true;
}

void Node::RemoveChild(Node* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    children.erase(it);
    boundsDirty = true;
    child->Release();
}

// ---- Meshes ----

void Node::AddMesh(Mesh* mesh, Material* material)
{
    auto* drawable = new MeshDrawable;
    drawable->SetMesh(mesh);
    drawable->SetMaterial(material);
    AddDrawable(drawable);
}

void Node::AddDrawable(MeshDrawable* drawable)
{
    if (!drawable)
        return;
    meshes.push_back(drawable);
    boundsDirty = true;
}

void Node::RemoveMesh(Mesh* mesh)
{
    auto it = std::find_if(meshes.begin(), meshes.end(), [mesh](MeshDrawable* d) { return d->GetMesh() == mesh; });
    if (it == meshes.end())
        return;
    MeshDrawable* drawable = *it;
    meshes.erase(it);
    delete drawable;
    boundsDirty = true;
}

Mesh* Node::GetDrawableMesh(int index) const
{
    return meshes[static_cast<std::size_t>(index)]->GetMesh();
}

void Node::SetEnvironmentTexture(Texture* texture)
{
    for (MeshDrawable* drawable : meshes)
        drawable->SetEnvironmentTexture(texture);
    for (Node* child : children)
        child->SetEnvironmentTexture(texture);
}

void Node::SetMaterialFactorRecursive(bool hasFactor, float factor)
{
    for (MeshDrawable* drawable : meshes) {
        drawable->GetParams().hasFactor = hasFactor;
        drawable->GetParams().factor = factor;
    }
    for (Node* child : children)
        child->SetMaterialFactorRecursive(hasFactor, factor);
}

void Node::UpdateSkinning(const BoneAnimation& animation)
{
    for (MeshDrawable* drawable : meshes) {
        if (Mesh* mesh = drawable->GetMesh())
            mesh->UpdateSkin(animation);
    }
}

void Node::SetFogRecursive(int mode, float density)
{
    for (MeshDrawable* drawable : meshes)
        drawable->SetFog(mode, density);
    for (Node* child : children)
        child->SetFogRecursive(mode, density);
}

// ---- Lights ----

void Node::AddLight(Light* light)
{
    if (!light)
        return;
    light->AddRef();
    lights.push_back(light);
}

Light* Node::GetLight(int index) const
{
    if (index < 0 || index >= GetLightCount())
        return nullptr;
    return lights[static_cast<std::size_t>(index)];
}

// ---- Locators ----

Locator* Node::FindLocator(const char* name)
{
    if (!name)
        return nullptr;
    for (Locator& locator : locators) {
        if (locator.name == name)
            return &locator;
    }
    return nullptr;
}

void Node::FindLocatorsWithPrefix(const char* prefix, int length, std::vector<Locator*>& out)
{
    if (!prefix)
        return;
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
    for (Locator& locator : locators) {
        if (std::strncmp(locator.name.c_str(), prefix, n) == 0)
            out.push_back(&locator);
    }
}

// ---- Physics ----

void Node::SetPhysicsData(NodePhysicsData* data)
{
    physics.reset(data);
}

void Node::ReplacePhysics(const NodePhysicsData& other)
{
    auto copy = std::make_unique<NodePhysicsData>();
    copy->CopyFrom(other);  // before the old record goes: other may be it
    physics = std::move(copy);
}

void Node::MakeBodyPhysics(std::uint32_t shapeType)
{
    physics.reset(MakeBodyPhysicsData(GetMeshBounds(), shapeType));
}

void Node::SetShadowVolume(ShadowVolume* volume)
{
    shadowVolume = volume;
}

// ---- Transforms ----

void Node::SetPosition(const Vector3& v)
{
    local = Matrix4::Translation(v);
}

void Node::Translate(const Vector3& v)
{
    local = Matrix4::MultiplyAffine(Matrix4::Translation(v), local);
}

void Node::Scale(const Vector3& s)
{
    local = Matrix4::MultiplyAffine(Matrix4::Scaling(s), local);
}

void Node::SetRotationAboutPivot(float angle, const Vector3& axis, const Vector3& pivot)
{
    local = AboutPivot(Matrix4::FromAxisAngle(axis, angle), pivot);
}

void Node::RotateAboutPivot(float angle, const Vector3& axis, const Vector3& pivot)
{
    local = Matrix4::MultiplyAffine(AboutPivot(Matrix4::FromAxisAngle(axis, angle), pivot), local);
}

void Node::RotateAboutPivot(const Quaternion& rotation, const Vector3& pivot)
{
    local = Matrix4::MultiplyAffine(AboutPivot(Matrix4::FromQuaternion(rotation), pivot), local);
}

void Node::AlignToLocator(const Locator* own, const Locator* target)
{
    local = Matrix4::Identity();
    if (target)
        local = Matrix4::MultiplyAffine(local, target->transform);
    if (own)
        local = Matrix4::MultiplyAffine(local, own->inverse);
}

// ---- Bounds ----

BoundingBox Node::GetMeshBounds()
{
    BoundingBox box = BoundingBox::Empty();
    for (const MeshDrawable* drawable : meshes) {
        if (const Mesh* mesh = drawable->GetMesh())
            box = BoundingBox::Union(box, mesh->GetBox());
    }
    bounds = box;
    return box;
}

BoundingBox Node::GetWorldBounds(const Matrix4& m)
{
    if (!boundsDirty)
        return bounds;
    const Matrix4 transform = m.MultiplyByAffine(local);
    BoundingBox box = BoundingBox::Empty();
    for (const MeshDrawable* drawable : meshes) {
        const Mesh* mesh = drawable->GetMesh();
        // A mesh without vertices has the empty box, whose infinite corners would poison the sum.
        if (!mesh || IsEmpty(mesh->GetBox()))
            continue;
        Vector3 corners[8];
        mesh->GetBox().GetCorners(corners);
        for (const Vector3& corner : corners)
            box = BoundingBox::Extend(box, transform.TransformPoint(corner));
    }
    for (Node* child : children)
        box = BoundingBox::Union(box, child->GetWorldBounds(transform));
    bounds = box;
    boundsDirty = false;
    return box;
}

// ---- Drawing ----

void Node::Submit(RenderQueue& queue, const Matrix4& parentWorld)
{
    if (!visible)
        return;
    world = parentWorld.MultiplyByAffine(local);
    const Camera* camera = queue.GetCamera();
    const Frustum* frustum = camera ? &camera->GetFrustum() : nullptr;
    for (MeshDrawable* drawable : meshes) {
        const Mesh* mesh = drawable->GetMesh();
        Material* material = drawable->GetMaterial();
        if (!mesh || !material)
            continue;
        const Vector3& c = mesh->GetSphereCentre();
        const float depth = world.m[2] * c.x + world.m[6] * c.y + world.m[10] * c.z + world.m[14];
        // The radius is not scaled with the node: the frustum test takes it as the file gives it.
        const Sphere sphere{world.TransformPoint(c), mesh->GetSphereRadius()};
        if (frustum && frustum->TestSphere(sphere) == kFrustumOutside)
            continue;
        if (!queue.IsLargeEnough(sphere.radius, depth))
            continue;
        queue.Add(material->GetLayer(), drawable, world.m, material, depth);
    }
    for (Node* child : children)
        child->Submit(queue, world);
}

void Node::UpdateWorld(const Matrix4& parentWorld)
{
    world = parentWorld.MultiplyByAffine(local);
    for (Node* child : children)
        child->UpdateWorld(world);
}

void Node::DrawDrawables()
{
    for (MeshDrawable* drawable : meshes)
        drawable->Draw();
}

void Node::Draw()
{
    if (!visible)
        return;
    gl.PushMatrix();
    gl.MultMatrixf(local.m);
    DrawDrawables();
    for (Node* child : children)
        child->Draw();
    gl.PopMatrix();
}

void Node::DrawMarked()
{
    if (!visible)
        return;
    gl.PushMatrix();
    gl.MultMatrixf(local.m);
    if (marked)
        DrawDrawables();
    for (Node* child : children)
        child->DrawMarked();
    gl.PopMatrix();
}

void Node::SetMarkedRecursive(bool on)
{
    marked = on;
    for (Node* child : children)
        child->SetMarkedRecursive(on);
}

void Node::DrawShadowVolumes(const Vector3& lightDirection)
{
    if (!visible)
        return;
    if (marked && shadowVolume) {
        gl.LoadMatrixf(world.m);
        const Vector3 nodeLight = world.InverseAffine().TransformVector(lightDirection);
        if (gl.ProgramEnvParameter4fARB)
            gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, nodeLight.x, nodeLight.y, nodeLight.z, 0.0f);
        shadowVolume->Draw(nodeLight);
    }
    for (Node* child : children)
        child->DrawShadowVolumes(lightDirection);
}
