#include "render/MeshDrawable.h"

#include "core/Log.h"
#include "render/Fog.h"

MeshDrawable::MeshDrawable() = default;

MeshDrawable::~MeshDrawable()
{
    SetMesh(nullptr);
    SetMaterial(nullptr);
}

void MeshDrawable::SetMesh(Mesh* newMesh)
{
    if (newMesh)
        newMesh->AddRef();
    if (mesh)
        mesh->Release();
    mesh = newMesh;
}

void MeshDrawable::SetMaterial(Material* newMaterial)
{
    if (newMaterial)
        newMaterial->AddRef();
    if (material)
        material->Release();
    material = newMaterial;
}

void MeshDrawable::SetEnvironmentTexture(Texture* texture)
{
    params.SetEnvironment(texture);
}

void MeshDrawable::Draw()
{
    if (!material) {
        LogError("_material In MeshDrawable is null");
        return;
    }
    if (!mesh)
        return;
    mesh->BindVertexBuffer();
    ApplyDrawableFog(fogMode, fogDensity);
    if (material->Apply(&params, &mesh->GetFormat()))
        mesh->DrawPrimitives();
}

void MeshDrawable::CopyFrom(const MeshDrawable& other)
{
    if (&other == this)
        return;
    if (other.mesh && other.mesh->IsDynamic()) {
        Mesh* copy = new Mesh;
        copy->CopyFrom(*other.mesh);
        SetMesh(copy);
        copy->Release();
    } else {
        SetMesh(other.mesh);
    }
    SetMaterial(other.material);
    params.CopyFrom(other.params);
    fogMode = other.fogMode;
    fogDensity = other.fogDensity;
}

bool MeshDrawable::Build(const MeshRecord& record, const std::vector<MaterialBinding>& bindings)
{
    if (record.materialIndex < 0 || static_cast<std::size_t>(record.materialIndex) >= bindings.size()) {
        LogError("MeshDrawable: material index out of range; index=%d bindings=%zu", record.materialIndex,
                 bindings.size());
        return false;
    }
    const MaterialBinding& binding = bindings[static_cast<std::size_t>(record.materialIndex)];
    SetMaterial(binding.material);
    params.SetLightmap(binding.texture);
    Mesh* built = new Mesh;
    const bool made = built->Init(record.geometry);
    if (made)
        SetMesh(built);
    built->Release();
    return made;
}
