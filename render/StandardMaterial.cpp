#include "render/StandardMaterial.h"

#include "core/DataNode.h"
#include "core/Expression.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Text.h"
#include "platform/Gl.h"
#include "render/Program.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexFormat.h"

#include <cstring>

namespace {

constexpr int kProgramFileSize = 128;       // bytes of a program file name, terminator included
constexpr float kStageClockStep = 0.05f;    // the stage clock's advance per stage matrix
constexpr int kFirstStageRow = 32;          // vertex parameter of the first stage matrix row
constexpr int kReflectionParameter = 0;     // vertex parameter: the cube reflection amount
constexpr int kFactorParameter = 1;         // vertex parameter: the drawable's factor
constexpr std::int32_t kIdentitySets[RenderDevice::kMaxTextureUnits] = {0, 1, 2, 3, 4, 5, 6, 7};

// The stage clock, read by stage expressions as the variable "time".
float gStageClock = 0.0f;

// time(x): seconds since the device started, times x.
float TimeExprFunction(const std::vector<float>& arguments)
{
    if (arguments.empty() || !gRenderDevice)
        return 0.0f;
    const auto milliseconds = static_cast<std::int32_t>(gRenderDevice->GetTimeMs());
    return static_cast<float>(milliseconds) * arguments[0] / 1000.0f;
}

bool UseShaders()
{
    return gRenderDevice && gRenderDevice->UseShaders();
}

// The GL name to bind for texture on target: a texture made for another target (a name loaded
// as a 2-D texture and asked for as a cube map) would raise a GL error on every draw, so it and a
// missing texture stand as white on a 2-D unit and as no texture on a cube unit.
unsigned GlName(const Texture* texture, unsigned target)
{
    if (texture && texture->GetTarget() == target)
        return texture->GetGlName();
    return target == GL_TEXTURE_2D && gRenderDevice ? gRenderDevice->GetWhiteTexture() : 0;
}

int BindStage(RenderDevice& device, unsigned target, const Texture* texture, int coordinateSet)
{
    return device.BindStageTexture(target, GlName(texture, target), coordinateSet);
}

void VertexParameter(int index, float x, float y, float z, float w)
{
    gl.ProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(index), x, y, z, w);
}

void FragmentParameter(int index, float x, float y, float z, float w)
{
    gRenderDevice->SetFragmentParameter(index, x, y, z, w);
}

void SetMaterialColor(GLenum which, const Color& color)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    gl.Materialfv(GL_FRONT_AND_BACK, which, rgba);
}

// Units whose fixed-function texture matrix a diffuse stage left other than the identity. A
// later draw that puts a lightmap or an emissive texture on such a unit resets it first, so that
// nothing slides with another material's animation.
bool gMovedTextureMatrix[RenderDevice::kMaxTextureUnits] = {};

const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void LoadTextureMatrix(int unit, const float* matrix, bool identity)
{
    gl.MatrixMode(GL_TEXTURE);
    gl.LoadMatrixf(matrix);
    gl.MatrixMode(GL_MODELVIEW);
    if (unit >= 0 && unit < RenderDevice::kMaxTextureUnits)
        gMovedTextureMatrix[unit] = !identity;
}

// The unit just bound draws with untransformed coordinates.
void KeepTextureMatrix(int unit)
{
    if (unit >= 0 && unit < RenderDevice::kMaxTextureUnits && gMovedTextureMatrix[unit])
        LoadTextureMatrix(unit, kIdentityMatrix, true);
}

Color ReadColor(const DataNode* node)
{
    return Color(node->GetFloat("r", 0.0f), node->GetFloat("g", 0.0f), node->GetFloat("b", 0.0f),
                 node->GetFloat("a", 1.0f));
}

}  // namespace

// ---- Textures of materials ----

Texture* LoadMaterialTexture(const char* name, bool cube)
{
    RenderDevice* device = gRenderDevice;
    if (!device)
        return nullptr;
    return cube ? device->LoadCubeTexture(name) : device->LoadTexture(name);
}

// ---- Texture stages ----

TextureStage::TextureStage() = default;

TextureStage::~TextureStage() = default;

void TextureStage::SetTexture(Texture* newTexture)
{
    texture = newTexture;
}

Matrix3 TextureStage::ComputeMatrix() const
{
    gStageClock += kStageClockStep;
    const Matrix3 toCentre = Matrix3::Translation2D(Vector2(0.5f, 0.5f));
    const Matrix3 fromCentre = Matrix3::Translation2D(Vector2(-0.5f, -0.5f));
    Matrix3 m;
    if (scaleX || scaleY) {
        const float sx = scaleX ? EvaluateExpression(scaleX.get()) : 1.0f;
        const float sy = scaleY ? EvaluateExpression(scaleY.get()) : 1.0f;
        m = m * toCentre * Matrix3::Scale2D(Vector2(sx, sy)) * fromCentre;
    }
    if (rotate)
        m = m * toCentre * Matrix3::RotationZ(EvaluateExpression(rotate.get())) * fromCentre;
    if (translateX || translateY) {
        const float tx = translateX ? EvaluateExpression(translateX.get()) : 0.0f;
        const float ty = translateY ? EvaluateExpression(translateY.get()) : 0.0f;
        m = m * Matrix3::Translation2D(Vector2(tx, ty));
    }
    return m;
}

std::unique_ptr<TextureStage> TextureStage::Clone() const
{
    auto copy = std::make_unique<TextureStage>();
    copy->mapName = mapName;
    copy->type = type;
    if (Texture* found = LoadMaterialTexture(mapName.c_str(), type == kCubeMap)) {
        copy->SetTexture(found);
        found->Release();
    }
    auto cloneOf = [](const std::unique_ptr<ExprNode>& e) { return e ? e->Clone() : nullptr; };
    copy->translateX = cloneOf(translateX);
    copy->translateY = cloneOf(translateY);
    copy->rotate = cloneOf(rotate);
    copy->scaleX = cloneOf(scaleX);
    copy->scaleY = cloneOf(scaleY);
    return copy;
}

// ---- Loading ----

StandardMaterial::StandardMaterial() = default;

StandardMaterial::~StandardMaterial() = default;

void StandardMaterial::SetLightColors(const float ambient[4], const float diffuse[4])
{
    hasLightColors = true;
    std::memcpy(lightAmbient, ambient, sizeof lightAmbient);
    std::memcpy(lightDiffuse, diffuse, sizeof lightDiffuse);
}

void StandardMaterial::ReadTextureStage(TextureStage& stage, const DataNode* node)
{
    stage.mapName = node->GetString("map", "default");
    stage.SetTexture(nullptr);
    const char* type = node->GetString("type", "2d");
    stage.type = TextureStage::kTexture2D;
    if (std::strcmp(type, "cube") == 0)
        stage.type = TextureStage::kCubeMap;
    else if (std::strcmp(type, "2d") != 0)
        LogError("unknown texture type '%s'", type);
    if (Texture* texture = LoadMaterialTexture(stage.mapName.c_str(), stage.type == TextureStage::kCubeMap)) {
        stage.SetTexture(texture);
        texture->Release();
    }

    RegisterExprVariable("time", &gStageClock);
    RegisterExprFunction("time", TimeExprFunction);
    stage.translateX = CreateExpression(node->FindPath("translate.x.[0]"));
    stage.translateY = CreateExpression(node->FindPath("translate.y.[0]"));
    stage.rotate = CreateExpression(node->FindPath("rotate.[0]"));
    stage.scaleX = CreateExpression(node->FindPath("scale.x.[0]"));
    stage.scaleY = CreateExpression(node->FindPath("scale.y.[0]"));
}

void StandardMaterial::LoadComponent(const DataNode* node, const char* component, const char* letters,
                                     int* stageIndex, int* colorIndex, std::string& suffix)
{
    const DataNode* part = node->FindChild(component);
    if (!part || !part->FirstChild())
        return;
    suffix += letters;
    for (const DataNode* child = part->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "texture") == 0) {
            if (stageCount == kMaxStages) {
                LogError("StandardMaterial: more than %d texture stages, one ignored; material=%s", kMaxStages,
                         name.c_str());
                continue;
            }
            stages[stageCount] = std::make_unique<TextureStage>();
            ReadTextureStage(*stages[stageCount], child);
            if (stageIndex)
                *stageIndex = stageCount;
            ++stageCount;
            suffix += 'T';
        } else if (std::strcmp(child->Name(), "color") == 0) {
            if (colorCount == kMaxColors) {
                LogError("StandardMaterial: more than %d colours, one ignored; material=%s", kMaxColors, name.c_str());
                continue;
            }
            colors[colorCount] = ReadColor(child);
            if (colorIndex)
                *colorIndex = colorCount;
            ++colorCount;
            suffix += 'C';
        }
    }
}

void StandardMaterial::Load(const DataNode* node)
{
    Material::Load(node);
    if (!node)
        return;
    std::string suffix;
    const bool shaders = UseShaders();
    if (shaders && GetOption(kOptionBumpMapping))
        LoadComponent(node, "bump", "_B", nullptr, nullptr, suffix);
    LoadComponent(node, "diffuse", "_D", &diffuseStage, &diffuseColor, suffix);
    LoadComponent(node, "specular", "_S", &specularStage, &specularColor, suffix);
    LoadComponent(node, "emissive", "_E", &emissiveStage, &emissiveColor, suffix);
    const std::string surfaceSuffix = suffix;
    if (shaders && GetOption(kOptionPerPixelLighting))
        suffix += "_FL";

    const float read = node->GetFloat("shininess", kDefaultShininess);
    shininess = read;
    if (!(read >= 0.0f && read <= kMaxShininess)) {
        LogError("Shininess out of bounds (0, 128), %g", static_cast<double>(read));
        shininess = read > kMaxShininess ? kMaxShininess : 0.0f;
    }

    std::string programName = "Flat";
    const char* lightPassName = nullptr;
    if (emissiveStage >= 0 || emissiveColor >= 0)
        lit = false;
    const char* prt = node->GetString("prt", "none");
    if (std::strcmp(prt, "noShade") == 0) {
        programName = "UIFOG";
        vertexColors = true;
        lit = false;
    } else if (std::strcmp(prt, "vertex") == 0) {
        programName = "UI";
        vertexColors = true;
        lit = false;
    } else if (std::strcmp(prt, "texture") == 0) {
        programName = "Surface";
        lightPassName = "Dynamic";
        lit = false;
    }
    if (node->FindChild("reflect")) {
        programName = "Reflection";
        reflection = node->GetFloat("reflect", kDefaultReflection);
    }
    if (node->FindChild("planarReflect")) {
        programName = "PlanarReflection";
        reflection = node->GetFloat("planarReflect", kDefaultReflection);
        planarReflection = true;
    }
    if (std::strcmp(node->GetString("emissive.texture.type", ""), "cube") == 0)
        programName = "Sky";
    if (node->FindChild("luminance")) {
        programName += "_L";
        courseLit = true;
        if (gRenderDevice)
            lightmap = gRenderDevice->GetLightmap();
    }
    // A plain lit surface takes the headlights, under the course's lightmap or not: the pass
    // draws its diffuse colour or texture under the beam, which needs nothing else of the
    // material.
    const bool plainDiffuse = surfaceSuffix == "_DC" || surfaceSuffix == "_DT" || surfaceSuffix == "_DTC";
    std::string lightPassSuffix = suffix;
    if (!lightPassName && lit && plainDiffuse && !vertexColors && reflection < 0.0f) {
        lightPassName = "Dynamic";
        lightPassSuffix = surfaceSuffix;
    }

    char file[kProgramFileSize];
    SafeSnprintf(file, sizeof file, "Shader/%s%s.vfp", programName.c_str(), suffix.c_str());
    programFile = file;
    SetProgram(gRenderDevice ? gRenderDevice->LoadProgramPair(file, file) : nullptr);
    if (courseLit) {
        // The courses' lightmaps are white by day: their surfaces then draw as plain lit ones,
        // at a plain surface's cost.
        const std::string plain = programName.substr(0, programName.size() - 2);
        SafeSnprintf(file, sizeof file, "Shader/%s%s.vfp", plain.c_str(), suffix.c_str());
        dayProgram.reset(gRenderDevice ? gRenderDevice->LoadProgramPair(file, file) : nullptr);
    }
    if (lightPassName) {
        SafeSnprintf(file, sizeof file, "Shader/%s%s.vfp", lightPassName, lightPassSuffix.c_str());
        lightPassFile = file;
        lightPassProgram.reset(gRenderDevice ? gRenderDevice->LoadProgramPair(file, file) : nullptr);
    }
}

// ---- Colours and textures after loading ----

Color StandardMaterial::GetDiffuseColor() const
{
    return diffuseColor >= 0 ? colors[diffuseColor] : Color(0.0f, 0.0f, 0.0f, 1.0f);
}

Color StandardMaterial::GetEmissiveColor() const
{
    return emissiveColor >= 0 ? colors[emissiveColor] : Color(0.0f, 0.0f, 0.0f, 1.0f);
}

void StandardMaterial::SetDiffuseColor(const Color& color)
{
    if (diffuseColor >= 0)
        colors[diffuseColor] = color;
}

void StandardMaterial::SetSpecularColor(const Color& color)
{
    if (specularColor >= 0)
        colors[specularColor] = color;
}

void StandardMaterial::SetEmissiveColor(const Color& color)
{
    if (emissiveColor >= 0)
        colors[emissiveColor] = color;
}

void StandardMaterial::SetStageTexture(int stageIndex, const char* mapName)
{
    if (stageIndex < 0 || !mapName)
        return;
    TextureStage& stage = *stages[stageIndex];
    stage.SetTexture(nullptr);
    if (Texture* texture = LoadMaterialTexture(mapName, stage.type == TextureStage::kCubeMap)) {
        stage.SetTexture(texture);
        texture->Release();
    }
    stage.mapName = mapName;
}

void StandardMaterial::SetDiffuseTexture(const char* mapName)
{
    SetStageTexture(diffuseStage, mapName);
}

void StandardMaterial::SetSpecularTexture(const char* mapName)
{
    SetStageTexture(specularStage, mapName);
}

const char* StandardMaterial::DetachDiffuseTexture()
{
    if (diffuseStage < 0)
        return "";
    stages[diffuseStage]->SetTexture(nullptr);
    return stages[diffuseStage]->mapName.c_str();
}

Material* StandardMaterial::Clone() const
{
    auto* copy = new StandardMaterial;
    copy->CopyFrom(*this);
    copy->stageCount = stageCount;
    copy->colorCount = colorCount;
    copy->shininess = shininess;
    copy->reflection = reflection;
    copy->planarReflection = planarReflection;
    copy->diffuseColor = diffuseColor;
    copy->diffuseStage = diffuseStage;
    copy->specularColor = specularColor;
    copy->specularStage = specularStage;
    copy->emissiveColor = emissiveColor;
    copy->emissiveStage = emissiveStage;
    copy->vertexColors = vertexColors;
    copy->lit = lit;
    for (int i = 0; i < colorCount; ++i)
        copy->colors[i] = colors[i];
    for (int i = 0; i < stageCount; ++i)
        copy->stages[i] = stages[i]->Clone();
    copy->lightmap = lightmap;
    copy->courseLit = courseLit;
    copy->dayProgram.reset(dayProgram ? new ProgramPair(*dayProgram) : nullptr);
    copy->lightPassProgram.reset(lightPassProgram ? new ProgramPair(*lightPassProgram) : nullptr);
    copy->programFile = programFile;
    copy->lightPassFile = lightPassFile;
    return copy;
}

// ---- Drawing ----

void StandardMaterial::SetCombiner(int rgbFunction, int alphaFunction, int source0, int source1, float scale)
{
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, rgbFunction);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, alphaFunction);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, source0);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, source0);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, source1);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, source1);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    gl.TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, scale);
}

bool StandardMaterial::Apply(MaterialParams* params, const VertexFormat* layout)
{
    RenderDevice* device = gRenderDevice;
    if (!device)
        return false;
    const bool shaders = device->UseShaders();
    const int pass = device->GetPassMode();
    const bool byDay = courseLit && dayProgram && !device->IsNight();

    if (pass == RenderDevice::kPassDepthOnly) {
        if (layout)
            layout->BindArrays(kIdentitySets);
        return true;
    }
    if (pass == RenderDevice::kPassHeadlight && !lightPassProgram)
        return false;

    if (hasLightColors)
        device->SetLightColors(lightAmbient, lightDiffuse);
    else
        device->ResetLightColors();

    if (!shaders) {
        if (lit) {
            gl.Enable(GL_LIGHTING);
            const Color white(1.0f, 1.0f, 1.0f, alpha);
            const Color black(0.0f, 0.0f, 0.0f, alpha);
            SetMaterialColor(GL_EMISSION, emissiveColor >= 0 ? colors[emissiveColor] : black);
            SetMaterialColor(GL_AMBIENT, white);
            SetMaterialColor(GL_DIFFUSE, white);
            SetMaterialColor(GL_SPECULAR, specularColor >= 0 ? colors[specularColor] : specularStage >= 0 ? white : black);
        } else {
            gl.Disable(GL_LIGHTING);
        }
    } else {
        const float factor = params && params->hasFactor ? params->factor : 0.0f;
        VertexParameter(kFactorParameter, factor, factor, factor, factor);
    }
    const float shine[4] = {shininess, shininess, shininess, shininess};
    gl.Materialfv(GL_FRONT_AND_BACK, GL_SHININESS, shine);
    device->ResetTextureStages();

    // Colours: program parameters, or the diffuse colour as a constant on a white unit.
    int fragmentParameter = 0;
    if (shaders) {
        for (; fragmentParameter < colorCount; ++fragmentParameter) {
            const Color& c = colorOverride && fragmentParameter == diffuseColor ? overrideColors[0] : colors[fragmentParameter];
            FragmentParameter(fragmentParameter, c.r, c.g, c.b, c.a);
        }
    } else if (diffuseColor >= 0) {
        KeepTextureMatrix(device->BindWhiteTexture());
        const int function = lit ? GL_MODULATE : GL_REPLACE;
        SetCombiner(function, function, GL_CONSTANT, GL_PREVIOUS, 1.0f);
        const Color& c = colorOverride ? overrideColors[0] : colors[diffuseColor];
        const float constant[4] = {c.r, c.g, c.b, c.a};
        gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    }

    // Stages: every stage's matrix is computed (the stage clock runs in both modes).
    int row = kFirstStageRow;
    for (int i = 0; i < stageCount; ++i) {
        const TextureStage& stage = *stages[i];
        const Matrix3 m = stage.ComputeMatrix();
        if (shaders) {
            if (stage.type == TextureStage::kCubeMap)
                BindStage(*device, GL_TEXTURE_CUBE_MAP, stage.texture.Get(), -1);
            else
                BindStage(*device, GL_TEXTURE_2D, stage.texture.Get(), 0);
            VertexParameter(row, m.At(0, 0), m.At(0, 1), 0.0f, m.At(0, 2));
            VertexParameter(row + 1, m.At(1, 0), m.At(1, 1), 0.0f, m.At(1, 2));
            if (stage.type == TextureStage::kCubeMap)
                VertexParameter(row + 2, m.At(2, 0), m.At(2, 1), 1.0f, m.At(2, 2));
            row += stage.type;
        } else if (i == diffuseStage && stage.type == TextureStage::kTexture2D) {
            const int unit = BindStage(*device, GL_TEXTURE_2D, stage.texture.Get(), 0);
            const float texture[16] = {m.At(0, 0), m.At(1, 0), 0, 0, m.At(0, 1), m.At(1, 1), 0, 0,
                                       0,          0,          1, 0, m.At(0, 2), m.At(1, 2), 0, 1};
            LoadTextureMatrix(unit, texture, m == Matrix3());
            if (vertexColors) {
                SetCombiner(GL_MODULATE, GL_MODULATE, GL_PREVIOUS, GL_TEXTURE, 1.0f);
            } else if (diffuseColor >= 0) {
                SetCombiner(GL_ADD_SIGNED, GL_REPLACE, GL_TEXTURE, GL_PREVIOUS, 1.0f);
                gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
                gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
                gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_ALPHA, GL_TEXTURE);
                gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
                gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_ALPHA, GL_SRC_ALPHA);
            } else {
                const int function = lit ? GL_MODULATE : GL_REPLACE;
                SetCombiner(function, function, GL_TEXTURE, GL_PREVIOUS, 1.0f);
            }
        }
    }

    if (shaders) {
        if (planarReflection) {
            // The program reads the amount in any case: without a mirror picture it blends
            // nothing in, and the parameters after it stay where the program reads them.
            const bool mirror = params && params->environment;
            const float amount = mirror ? reflection : 0.0f;
            FragmentParameter(fragmentParameter, amount, amount, amount, amount);
            ++fragmentParameter;
            if (mirror)
                BindStage(*device, GL_TEXTURE_2D, params->environment.Get(), -1);
        } else if (reflection >= 0.0f) {
            VertexParameter(kReflectionParameter, reflection, reflection, reflection, reflection);
            const Texture* cube = params && params->environment ? params->environment.Get() : device->GetEnvironmentCubeMap();
            BindStage(*device, GL_TEXTURE_CUBE_MAP, cube, -1);
        }
        // The lightmap of the course drawn now: the material is kept from the race that loaded
        // it to the next, on another course or at another time of day. The beam's pass reads
        // its projector where the lightmap would lie.
        const Texture* courseLight = byDay ? nullptr : lightmap.Get();
        if (courseLit && !byDay) {
            // Without any lightmap the program reads white: a surface drawn away from a course.
            courseLight = device->GetLightmap() ? device->GetLightmap()
                          : courseLight         ? courseLight
                                                : device->GetWhiteTextureObject();
        }
        if (courseLight && pass != RenderDevice::kPassHeadlight)
            BindStage(*device, GL_TEXTURE_2D, courseLight, -1);
    }

    if (params) {
        Texture* extra = pass == RenderDevice::kPassHeadlight ? device->GetHeadlightTexture() : params->lightmap.Get();
        if (extra) {
            const int unit = BindStage(*device, GL_TEXTURE_2D, extra, stageCount > 0 ? 1 : 0);
            if (!shaders) {
                KeepTextureMatrix(unit);
                SetCombiner(GL_MODULATE, GL_MODULATE, GL_PREVIOUS, GL_TEXTURE, 2.0f);
            }
        }
    }

    if (shaders) {
        FragmentParameter(fragmentParameter, alpha, alpha, alpha, alpha);
    } else if (emissiveStage >= 0 && stages[emissiveStage]->type == TextureStage::kTexture2D) {
        // A cube map (a sky) has no fixed-function form here; binding it as 2-D is a GL error.
        KeepTextureMatrix(BindStage(*device, GL_TEXTURE_2D, stages[emissiveStage]->texture.Get(), 0));
        SetCombiner(GL_ADD, GL_REPLACE, GL_PREVIOUS, GL_TEXTURE, 1.0f);
    }

    device->FinishTextureStages();
    if (layout)
        layout->BindArrays(device->GetStageTexCoordSets());
    device->UseProgram(pass == RenderDevice::kPassHeadlight ? lightPassProgram.get()
                       : byDay                              ? dayProgram.get()
                                                            : program.get());
    return true;
}
