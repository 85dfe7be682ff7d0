#pragma once
// StandardMaterial: the one material class of the game ("standard" in the material factory).
//
// It is read from a material data node: components "bump", "diffuse", "specular" and "emissive",
// each with "texture" and "color" children, a lighting mode ("prt"), reflection ("reflect",
// "planarReflect"), the course lightmap ("luminance"), shininess, and the base keys of Material.
// What it holds names its ARB program pair: "Shader/<name><suffix>.vfp", where the name comes
// from the lighting mode and reflection ("Flat", "UI", "UIFOG", "Surface", "Reflection",
// "PlanarReflection", "Sky", with "_L" for the lightmap) and the suffix lists the components in
// load order with a "T" per texture and a "C" per colour: "prt vertex" with one diffuse texture
// uses "Shader/UI_DT.vfp". A "prt texture" material also has the additive headlight pass
// "Shader/Dynamic<suffix>.vfp".
//
//     StandardMaterial* material = new StandardMaterial;
//     material->Load(node);
//     material->Apply(&params, &mesh->GetFormat());   // GL state, texture units, programs
//
// Apply hands the programs, in this order, the texture units (stages in order, then the
// reflection texture, the course lightmap, the drawable's lightmap or headlight texture), the
// vertex parameters (0 reflection, 1 factor, 32 onward two rows per 2-D stage and three per cube
// stage) and the fragment parameters (the colours, the planar reflection amount when bound,
// alpha). Without shader programs it sets fixed-function lighting and texture combiners itself,
// drawing the diffuse colour and texture, the drawable's lightmap and the emissive texture.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Material.h"

#include <cstdint>
#include <memory>
#include <string>

class ExprNode;

// One texture of a material with its animated texture-coordinate transform.
struct TextureStage {
    static constexpr int kTexture2D = 2;  // also the number of matrix rows the stage hands over
    static constexpr int kCubeMap = 3;

    TextureStage();
    ~TextureStage();
    TextureStage(const TextureStage&) = delete;
    TextureStage& operator=(const TextureStage&) = delete;

    // Advances the stage clock by 0.05 and gives the transform: translated first, then rotated
    // about the texture's centre, then scaled about it (column vectors (s, t, 1)).
    Matrix3 ComputeMatrix() const;
    // The same map, type and expressions, the texture looked up again by name.
    std::unique_ptr<TextureStage> Clone() const;
    void SetTexture(Texture* newTexture);  // holds it, releases the one held before

    std::string mapName;
    RefPtr<Texture> texture;     // or null
    int type = kTexture2D;
    std::unique_ptr<ExprNode> translateX, translateY, rotate, scaleX, scaleY;  // each may be null
};

class StandardMaterial : public Material {
public:
    static constexpr int kMaxStages = 8;
    static constexpr int kMaxColors = 3;
    static constexpr float kMaxShininess = 128.0f;
    static constexpr float kDefaultShininess = 30.0f;
    static constexpr float kDefaultReflection = 0.2f;

    StandardMaterial();
    ~StandardMaterial() override;

    void Load(const DataNode* node) override;
    bool Apply(MaterialParams* params, const VertexFormat* layout) override;
    Color GetDiffuseColor() const override;
    Color GetEmissiveColor() const override;  // (0, 0, 0, 1) without one
    void SetDiffuseColor(const Color& color) override;
    void SetSpecularColor(const Color& color) override;
    void SetEmissiveColor(const Color& color) override;
    void SetDiffuseTexture(const char* name) override;
    void SetSpecularTexture(const char* name) override;
    const char* DetachDiffuseTexture() override;
    void SetReflection(float amount) override { reflection = amount; }
    void SetShininess(float value) override { shininess = value; }
    Material* Clone() const override;

    // Light colours of light 0 while this material draws (not copied by Clone).
    void SetLightColors(const float ambient[4], const float diffuse[4]);

    int GetStageCount() const { return stageCount; }
    const TextureStage* GetStage(int i) const { return stages[i].get(); }
    int GetColorCount() const { return colorCount; }
    const Color& GetColor(int i) const { return colors[i]; }
    int GetDiffuseStage() const { return diffuseStage; }
    int GetDiffuseColorIndex() const { return diffuseColor; }
    int GetEmissiveStage() const { return emissiveStage; }   // -1 without one
    float GetShininess() const { return shininess; }
    float GetReflection() const { return reflection; }
    bool IsPlanarReflection() const { return planarReflection; }
    bool IsLit() const { return lit; }
    bool HasVertexColors() const { return vertexColors; }
    Texture* GetLightmap() const { return lightmap.Get(); }
    // The program files the material's content names (also with shader programs off); the
    // light-pass file is empty without a light pass.
    const std::string& GetProgramFile() const { return programFile; }
    const std::string& GetLightPassFile() const { return lightPassFile; }
    const ProgramPair* GetLightPassProgram() const { return lightPassProgram.get(); }

private:
    // Loads mapName into the stage (none: nothing) and names the stage after it.
    void SetStageTexture(int stageIndex, const char* mapName);
    // Reads a component's textures and colours; letters go into the program suffix.
    void LoadComponent(const DataNode* node, const char* component, const char* letters, int* stageIndex,
                       int* colorIndex, std::string& suffix);
    void ReadTextureStage(TextureStage& stage, const DataNode* node);
    // The fixed-function texture environment of the unit just bound.
    static void SetCombiner(int rgbFunction, int alphaFunction, int source0, int source1, float scale);

    bool hasLightColors = false;
    float lightAmbient[4] = {0, 0, 0, 0};
    float lightDiffuse[4] = {0, 0, 0, 0};
    std::unique_ptr<TextureStage> stages[kMaxStages];
    Color colors[kMaxColors];
    int stageCount = 0;
    int colorCount = 0;
    float shininess = 0.0f;
    float reflection = -1.0f;              // negative: no cube reflection
    RefPtr<Texture> lightmap;              // the course lightmap ("luminance") when loaded
    bool courseLit = false;                // "luminance": drawn under the course's lightmap
    std::unique_ptr<ProgramPair> dayProgram;  // "luminance" by day: the program without the lightmap
    bool planarReflection = false;
    std::unique_ptr<ProgramPair> lightPassProgram;
    int diffuseColor = -1, diffuseStage = -1;
    int specularColor = -1, specularStage = -1;
    int emissiveColor = -1, emissiveStage = -1;
    bool vertexColors = false;             // "prt" "vertex" and "noShade"
    bool lit = true;
    std::string programFile;
    std::string lightPassFile;
};

// The texture of a material's map name through the device's texture lookup (RenderDevice::
// LoadTexture); for a cube stage a cube map, whose stand-in for a missing file is the cube
// checkerboard. One reference for the caller; never null while a device exists.
Texture* LoadMaterialTexture(const char* name, bool cube);
