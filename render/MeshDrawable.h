#pragma once
// MeshDrawable: one mesh on screen with one material and the drawable's own material inputs.
//
// A node owns a list of them and submits each to the render queue, whose flush calls Draw with
// the node's model-view matrix loaded. Static meshes are shared between copies of a node;
// dynamic (skinned) ones are copied, since their vertices are rewritten each frame.
//
//     MeshDrawable* drawable = new MeshDrawable;
//     drawable->Build(record, bindings);   // the record's material binding and a new mesh
//     // or, from a text node file: drawable->ReadText(reader, bindings, skinned);
//     queue.Add(material->GetLayer(), drawable, modelView, material, depth);
//     delete drawable;                     // by its node

#include "core/RefPtr.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Mesh.h"

#include <vector>

class TextReader;
class Texture;

// A mesh of a node file with the index of its material binding.
struct MeshRecord {
    std::int32_t materialIndex = -1;
    MeshGeometryDesc geometry;
};

// A material of a node file's material list, with the texture that goes into the lightmap slot
// of the drawables that use it (a lightmap, or the "prt" texture of old files). Not owned here.
struct MaterialBinding {
    Material* material = nullptr;
    Texture* texture = nullptr;
};

class MeshDrawable : public Drawable {
public:
    MeshDrawable();
    ~MeshDrawable() override;
    MeshDrawable(const MeshDrawable&) = delete;
    MeshDrawable& operator=(const MeshDrawable&) = delete;

    // Each holds the new object (null allowed) and releases the one held before.
    void SetMesh(Mesh* mesh);
    void SetMaterial(Material* material);
    void SetEnvironmentTexture(Texture* texture);

    // Binds the mesh's buffer, applies its fog and the material and draws the mesh once. Without a material
    // it logs and draws nothing; without a mesh it draws nothing.
    void Draw() override;
    // Shares a static mesh, copies a dynamic one; shares the material; copies the params and fog.
    void CopyFrom(const MeshDrawable& other);
    // Takes the material and lightmap of the record's binding and a new mesh of its geometry.
    // False (logged) when the material index lies outside the bindings or the mesh is refused.
    bool Build(const MeshRecord& record, const std::vector<MaterialBinding>& bindings);
    // The text form (render/TextNodeFile.h): a material index line picks the binding whose
    // material and lightmap the drawable takes, then Mesh::ReadText makes its mesh (dynamic when
    // skinned). A malformed text, or an index outside the bindings ("Material index %d out of
    // range (material count %zu) at line %d."), throws Error; false (logged) when the mesh is
    // refused, and the drawable then has no mesh.
    bool ReadText(TextReader& reader, const std::vector<MaterialBinding>& bindings, bool skinned);

    // The drawable's fog (render/Fog.h): kFogNone or kFogLinear, and GL_FOG_DENSITY.
    void SetFog(int mode, float density)
    {
        fogMode = mode;
        fogDensity = density;
    }
    int GetFogMode() const { return fogMode; }
    float GetFogDensity() const { return fogDensity; }

    Mesh* GetMesh() const { return mesh.Get(); }
    Material* GetMaterial() const { return material.Get(); }
    MaterialParams& GetParams() { return params; }

private:
    RefPtr<Mesh> mesh;
    RefPtr<Material> material;
    MaterialParams params;
    int fogMode = 0;           // FogMode
    float fogDensity = 1.0f;
};
