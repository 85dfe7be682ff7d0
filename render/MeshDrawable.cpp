#include "render/MeshDrawable.h"

#include "core/Error.h"
#include "core/Log.h"
#include "render/Fog.h"
#include "render/TextReader.h"

#include <utility>

MeshDrawable::MeshDrawable() = default;

MeshDrawable::~MeshDrawable() = default;

void MeshDrawable::SetMesh(Mesh* newMesh)
{
    mesh = newMesh;
}

void MeshDrawable::SetMaterial(Material* newMaterial)
{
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
        RefPtr<Mesh> copy = RefPtr<Mesh>::Adopt(new Mesh);
        copy->CopyFrom(*other.mesh);
        mesh = std::move(copy);
    } else {
        SetMesh(other.mesh.Get());
    }
    SetMaterial(other.material.Get());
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
    RefPtr<Mesh> built = RefPtr<Mesh>::Adopt(new Mesh);
    const bool made = built->Init(record.geometry);
    if (made)
        mesh = std::move(built);
    return made;
}

bool MeshDrawable::ReadText(TextReader& reader, const std::vector<MaterialBinding>& bindings, bool skinned)
{
    const int index = reader.ReadInt();
    if (index < 0 || static_cast<std::size_t>(index) >= bindings.size()) {
        throw Error("Material index %d out of range (material count %zu) at line %d.", index, bindings.size(),
                    reader.GetLine());
    }
    const MaterialBinding& binding = bindings[static_cast<std::size_t>(index)];
    SetMaterial(binding.material);
    params.SetLightmap(binding.texture);
    RefPtr<Mesh> read = RefPtr<Mesh>::Adopt(new Mesh);
    const bool made = read->ReadText(reader, skinned);
    if (made)
        mesh = std::move(read);
    return made;
}
