#pragma once
// Material: how a mesh is drawn: textures, colours, lighting, reflection and shader programs,
// the render layer it is queued in and the driving surface it stands for.
//
// Material is the abstract base; StandardMaterial (render/StandardMaterial.h) is the one concrete
// class, registered under the class name "standard". Materials are created by class name, loaded
// once from their data node (or made the checkerboard default with LoadDefault), cached by name
// in the device's material cache, drawn by mesh drawables through Apply and sorted by the render
// queue by layer and program pair. Code that changes a material's colours or textures for one
// node clones it first.
//
//     Material* material = new StandardMaterial;
//     material->Load(node);                       // the data node's dotted path becomes its name
//     if (material->Apply(&params, &mesh->GetFormat())) mesh->DrawPrimitives();
//     material->Release();
//
// MaterialParams are the per-drawable inputs of Apply: a lightmap, an environment texture and
// a factor. Main thread only.

#include "core/RefObject.h"
#include "core/RefPtr.h"
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <string>

class DataNode;
class Texture;
class VertexFormat;
struct ProgramPair;

// The per-drawable inputs of Material::Apply. Holds one reference of each texture.
struct MaterialParams {
    MaterialParams();
    ~MaterialParams();
    MaterialParams(const MaterialParams&) = delete;
    MaterialParams& operator=(const MaterialParams&) = delete;

    // Each holds the new texture (null allowed) and releases the one held before.
    void SetLightmap(Texture* texture);
    void SetEnvironment(Texture* texture);
    // Takes both textures (a reference each) and the factor flag; the factor itself stays.
    void CopyFrom(const MaterialParams& other);

    RefPtr<Texture> lightmap;        // the drawable's lightmap (or the "prt" texture of old files)
    RefPtr<Texture> environment;     // planar reflection texture, or a cube map over the device's
    bool hasFactor = false;
    float factor = 1.0f;             // handed to the programs as vertex parameter 1
};

// Driving surfaces, by index.
enum SurfaceType {
    kSurfaceUnknown = 0,
    kSurfaceRoad = 1,
    kSurfaceGrass = 2,
    kSurfaceGravel = 3,
    kSurfaceConcrete = 4,
    kSurfaceWater = 5,
    kSurfaceIce = 6,
    kSurfaceSnow = 7,
    kSurfaceMud = 8,
    kSurfaceSand = 9,
    kSurfaceTypeCount = 10,
};
// The index of a surface name, ignoring case; 0 for a name not in the table.
int SurfaceTypeFromName(const char* name);
// The name of a surface index; "unknown" outside 0..9.
const char* SurfaceTypeName(int surface);

class Material : public RefObject {
public:
    static constexpr int kLayerCount = 14;  // the render queue's layers

    Material();
    ~Material() override;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Reads the name (the node's dotted path), "surface", "collidable", "layer" and "drawOrder".
    virtual void Load(const DataNode* node);
    // Sets the GL state of a draw with params (may be null) for vertices of layout (may be null);
    // false when nothing is to be drawn.
    virtual bool Apply(MaterialParams* params, const VertexFormat* layout) = 0;
    virtual Color GetDiffuseColor() const;   // (0, 0, 0, 1) here
    virtual Color GetEmissiveColor() const;  // (0, 0, 0, 0) here
    // Overwrite a colour the material has; nothing here.
    virtual void SetDiffuseColor(const Color& color);
    virtual void SetSpecularColor(const Color& color);
    virtual void SetEmissiveColor(const Color& color);
    // Give a stage the material has the texture of that name; nothing here.
    virtual void SetDiffuseTexture(const char* name);
    virtual void SetSpecularTexture(const char* name);
    // Drops the diffuse stage's texture and returns its map name; "" here.
    virtual const char* DetachDiffuseTexture();
    virtual void SetReflection(float amount);
    virtual void SetShininess(float shininess);
    // A new material with the same content (one reference for the caller).
    virtual Material* Clone() const = 0;

    // Makes this material the fallback: a diffuse 16 x 16 checkerboard texture.
    void LoadDefault();

    const std::string& GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }
    int GetLayer() const { return layer; }
    // The render queue layer the material is drawn in (0..13; another value is ignored).
    void SetLayer(int value)
    {
        if (value >= 0 && value < kLayerCount)
            layer = value;
    }
    // Override colours: while set, the first takes the place of the diffuse colour (a tint: (1, 1,
    // 1, 1) shows the material as it is) and the second is kept for the marked pass that outlines
    // the mesh. Setting them sets the override flag; ClearColorOverride drops it.
    void SetColorOverride(const Color& first, const Color& second)
    {
        overrideColors[0] = first;
        overrideColors[1] = second;
        colorOverride = true;
    }
    void ClearColorOverride() { colorOverride = false; }
    bool HasColorOverride() const { return colorOverride; }
    const Color& GetOverrideColor(int i) const { return overrideColors[i == 0 ? 0 : 1]; }
    // Where the material's draws fall among the others of a layer sorted by material: lower
    // orders first (0 unless the data says otherwise). Ground that lies under other surfaces
    // takes a higher order, so that what covers it is drawn first and its hidden pixels fail the
    // depth test before they are shaded.
    int GetDrawOrder() const { return drawOrder; }
    void SetDrawOrder(int value) { drawOrder = value; }
    int GetSurface() const { return surface; }
    bool IsCollidable() const { return collidable; }
    // The program pair, or null with shader programs off.
    const ProgramPair* GetProgram() const { return program.get(); }
    // Draws with another pair of the device's programs from now on (a cheaper form of the same
    // drawing, chosen by the detail); takes ownership of the record.
    void SetProgram(ProgramPair* pair);
    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }
    // How strongly the material glows (0 none; the hot brake discs set it).
    float GetGlow() const { return glow; }
    void SetGlow(float value) { glow = value; }

protected:
    // Name, layer, draw order, surface, collidable, alpha, glow and a new record of the same
    // program pair.
    void CopyFrom(const Material& other);

    std::string name;                     // dotted data path it was loaded from
    int layer = 0;                        // render queue layer
    int drawOrder = 0;                    // within the layer's material sort, lower first
    int surface = kSurfaceUnknown;
    bool collidable = false;
    std::unique_ptr<ProgramPair> program; // the pair's record, owned; the programs are the cache's
    float alpha = 1.0f;                   // alpha of the lighting colours and the last fragment parameter
    float glow = 0.0f;
    bool colorOverride = false;
    Color overrideColors[2];
};
