// Materials: loading from data, the program-name rules, the stage matrices, cloning, the three
// pass modes, and the mesh drawables that apply them.

#include "render/StandardMaterial.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "render/MaterialCache.h"
#include "render/Image.h"
#include "render/MeshBuilder.h"
#include "render/MeshDrawable.h"
#include "render/Program.h"
#include "render/RenderQueue.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

using render_test::GlCallCounter;
using render_test::LogCapture;

namespace {

// Parses a material text (the one-line form the widgets use) into a tree; the material node
// is the root's first child.
class MaterialText {
public:
    // The text is wrapped in one node called "material", which is why the materials loaded here
    // report that as their name. The check is an EXPECT because a constructor cannot use the
    // ASSERT macros, which return a value-less result; the text is printed so that a bad case in a
    // table can be told apart.
    explicit MaterialText(const std::string& text) : root("__none__")
    {
        EXPECT_TRUE(root.ParseText(("material ( " + text + " )").c_str())) << text;
    }
    // The node belongs to root, so the pointer is good only while this object lives.
    const DataNode* Node() const { return root.FirstChild(); }

private:
    DataNode root;
};

// Materials are reference counted, and drawables and the cache hold references too, so a handle
// gives up its one reference with Release() and must not delete the object.
struct MaterialDeleter {
    void operator()(Material* m) const { m->Release(); }
};
using MaterialHandle = std::unique_ptr<StandardMaterial, MaterialDeleter>;

// The parsed tree is destroyed on return while the material lives on, so the tests use stages and
// their animated expressions after the nodes they were read from are gone.
MaterialHandle LoadMaterial(const std::string& text)
{
    MaterialText data(text);
    MaterialHandle material(new StandardMaterial);
    material->Load(data.Node());
    return material;
}

// Asks GL itself and not the device, so the result shows what really reached the driver. With no
// program bound to the target, GL reports 0.
GLint BoundProgram(GLenum target)
{
    GLint id = 0;
    gl.GetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &id);
    return id;
}

// Environment parameters are shared by all programs of one target, so they can be read whichever
// program is bound. A vector of four lets a test compare the whole register at once, and exactly.
std::vector<float> VertexParameter(int index)
{
    std::vector<float> v(4);
    gl.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(index), v.data());
    return v;
}

// The fragment target has a register bank of its own: index 0 here and index 0 in VertexParameter
// are different values.
std::vector<float> FragmentParameter(int index)
{
    std::vector<float> v(4);
    gl.GetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(index), v.data());
    return v;
}

// Gives every material test a program cache, cleared configuration values and the normal pass.
// Load chooses its programs from the first two, and Apply branches on the pass mode, so values
// left by another test would change the results.
class MaterialGlTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use the device.
        GlTest::SetUp();
        device->CreateProgramCache();
        ClearConfigValues();
        device->SetPassMode(RenderDevice::kPassNormal);
    }
    void TearDown() override
    {
        // Texture units are reset before the texture cache is cleared, so no unit still refers to
        // a texture that the clearing gives up. The base teardown stays last because these steps
        // need the device.
        device->ResetTextureUnits();
        device->GetTextureCache().Clear();
        device->DestroyProgramCache();
        ClearConfigValues();
        GlTest::TearDown();
    }

};

}  // namespace

TEST(SurfaceTypeTest, NamesMatchIgnoringCase)
{
    EXPECT_EQ(SurfaceTypeFromName("Gravel"), 3);
    EXPECT_EQ(SurfaceTypeFromName("GRAVEL"), 3);
    EXPECT_EQ(SurfaceTypeFromName("road"), 1);
    EXPECT_EQ(SurfaceTypeFromName("sand"), 9);
    // An unknown name and a null one both give 0, so callers need no check before the lookup.
    EXPECT_EQ(SurfaceTypeFromName("lava"), 0);
    EXPECT_EQ(SurfaceTypeFromName(nullptr), 0);
    EXPECT_STREQ(SurfaceTypeName(6), "ice");
    // Indices past either end give a printable word and not null: 9 is still "sand", 10 is already
    // outside.
    EXPECT_STREQ(SurfaceTypeName(10), "unknown");
    EXPECT_STREQ(SurfaceTypeName(-1), "unknown");
}

TEST_F(MaterialGlTest, AMaterialWithoutKeysIsOpaqueLitAndFlat)
{
    // The text becomes a material node with no children, so these values are the defaults that
    // Load leaves in place.
    MaterialHandle material = LoadMaterial("");
    EXPECT_EQ(material->GetName(), "material");
    EXPECT_EQ(material->GetLayer(), RenderQueue::kOpaque);
    EXPECT_EQ(material->GetDrawOrder(), 0);
    EXPECT_EQ(material->GetSurface(), kSurfaceUnknown);
    EXPECT_FALSE(material->IsCollidable());
    EXPECT_EQ(material->GetShininess(), 30.0f);
    EXPECT_TRUE(material->IsLit());
    EXPECT_EQ(material->GetStageCount(), 0);
    // -1 stands for "no reflection", which keeps it distinct from a reflect key with a value of 0.
    EXPECT_EQ(material->GetReflection(), -1.0f);
    ASSERT_NE(material->GetProgram(), nullptr);
    // No component means no suffix letters, which leaves the bare lighting-mode name. One file
    // serves as both the vertex and the fragment half.
    EXPECT_EQ(material->GetProgram()->vertex->fileName, "Shader/Flat.vfp");
    EXPECT_EQ(material->GetProgram()->fragment->fileName, "Shader/Flat.vfp");
    EXPECT_EQ(material->GetLightPassProgram(), nullptr);
}

TEST_F(MaterialGlTest, BaseKeysSetSurfaceLayerDrawOrderAndCollision)
{
    MaterialHandle material = LoadMaterial("surface Gravel, collidable, layer AlphaTest, drawOrder 2");
    EXPECT_EQ(material->GetSurface(), kSurfaceGravel);
    EXPECT_TRUE(material->IsCollidable());
    EXPECT_EQ(material->GetLayer(), RenderQueue::kAlphaTest);
    EXPECT_EQ(material->GetDrawOrder(), 2);

    // The capture starts after the first load, so the list compared below holds the messages of
    // the second material alone.
    LogCapture log;
    MaterialHandle odd = LoadMaterial("surface lava, layer sky");
    // The two unknown names are treated differently: the surface quietly becomes 0, while the
    // layer is logged and becomes opaque. The log check expects exactly one entry, so a message
    // for the surface would fail it.
    EXPECT_EQ(odd->GetSurface(), 0);
    EXPECT_EQ(odd->GetLayer(), RenderQueue::kOpaque);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Material: unknown layer 'sky' in material; drawn as opaque"});
}

// The layer a car's look copies move their materials to, the draw order and the override
// colours of a tint: all go over to clones; a layer outside the queue's is ignored.
TEST_F(MaterialGlTest, LayerAndOverrideColoursAreSetAndCloned)
{
    MaterialHandle material = LoadMaterial("");
    material->SetLayer(9);
    EXPECT_EQ(material->GetLayer(), 9);
    // kLayerCount is the first value past the end. A refused value leaves the earlier layer 9
    // standing; it is not clamped to the nearest one.
    for (int outside : {-1, Material::kLayerCount, 1000}) {
        material->SetLayer(outside);
        EXPECT_EQ(material->GetLayer(), 9) << outside;
    }
    EXPECT_FALSE(material->HasColorOverride());
    material->SetColorOverride(Color(1.0f, 0.2f, 0.2f, 1.0f), Color(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_TRUE(material->HasColorOverride());

    material->SetDrawOrder(1);
    // Clone() hands over a reference, which the handle takes on. The cast is sound because the
    // source is a StandardMaterial.
    MaterialHandle copy(static_cast<StandardMaterial*>(material->Clone()));
    EXPECT_EQ(copy->GetLayer(), 9);
    EXPECT_EQ(copy->GetDrawOrder(), 1);
    ASSERT_TRUE(copy->HasColorOverride());
    // Index 0 is the first colour given to SetColorOverride and index 1 the second, alpha
    // included: (0, 0, 1, 0.5) comes back as b 1 and a 0.5.
    EXPECT_EQ(copy->GetOverrideColor(0).g, 0.2f);
    EXPECT_EQ(copy->GetOverrideColor(1).b, 1.0f);
    EXPECT_EQ(copy->GetOverrideColor(1).a, 0.5f);
    copy->ClearColorOverride();
    EXPECT_FALSE(copy->HasColorOverride());
    EXPECT_TRUE(material->HasColorOverride());  // the clone's own
}

TEST_F(MaterialGlTest, ShininessIsKeptWithin0And128)
{
    LogCapture log;
    // The handle is a temporary that lives to the end of the statement, so reading from it here is
    // valid. The value is clamped, 200 to 128 and -1 to 0, and the message quotes the number as
    // given; 64 logs nothing.
    EXPECT_EQ(LoadMaterial("shininess 200")->GetShininess(), 128.0f);
    EXPECT_EQ(LoadMaterial("shininess -1")->GetShininess(), 0.0f);
    EXPECT_EQ(LoadMaterial("shininess 64")->GetShininess(), 64.0f);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Shininess out of bounds (0, 128), 200",
                                                      "Shininess out of bounds (0, 128), -1"}));
}

// The program-name rules: the name from the lighting mode and reflection, the suffix from the
// components in load order.
TEST_F(MaterialGlTest, TheContentNamesTheProgramFile)
{
    struct Case {
        const char* data;
        const char* file;
        // An empty string means that the material must have no light pass, neither a file name nor
        // a program.
        const char* lightPass;
        bool lit;
    };
    // Each component adds an underscore and its letter (B, D, S, E), then T or C for each child in
    // the order written: a texture and then a colour under diffuse give _DTC, swapped they give
    // _DCT. Luminance adds _L ahead of these. In the prefix, planarReflect wins over reflect, and
    // an emissive cube map gives Sky even beside planarReflect. The prt modes and an emissive
    // component both turn lighting off.
    const Case cases[] = {
        {"prt vertex, diffuse ( texture ( map a ) )", "Shader/UI_DT.vfp", "", false},
        {"prt noShade, diffuse texture map a", "Shader/UIFOG_DT.vfp", "", false},
        {"reflect 0.3, diffuse ( texture ( map a ), color ( r 1 ) )", "Shader/Reflection_DTC.vfp", "", true},
        {"diffuse ( color ( r 1 ), texture ( map a ) )", "Shader/Flat_DCT.vfp", "", true},
        {"prt texture, reflect 0.5, diffuse texture map a", "Shader/Reflection_DT.vfp", "Shader/Dynamic_DT.vfp", false},
        {"prt texture, diffuse ( texture ( map a ), color ( r 1 ) )", "Shader/Surface_DTC.vfp",
         "Shader/Dynamic_DTC.vfp", false},
        {"diffuse ( texture ( map a ), texture ( map b ) )", "Shader/Flat_DTT.vfp", "", true},
        {"bump texture map n, diffuse texture map a", "Shader/Flat_BT_DT.vfp", "", true},
        {"diffuse texture map a, specular color ( r 1 ), emissive color ( g 1 )", "Shader/Flat_DT_SC_EC.vfp", "", false},
        {"emissive ( texture ( map sky, type cube ) )", "Shader/Sky_ET.vfp", "", false},
        {"planarReflect .5, diffuse color ( r 1, g 1, b 1, a 1 )", "Shader/PlanarReflection_DC.vfp", "", true},
        // Under the course's lightmap a plain surface still takes the headlights.
        {"luminance, diffuse texture map a", "Shader/Flat_L_DT.vfp", "Shader/Dynamic_DT.vfp", true},
        {"luminance, diffuse color ( r 0.3 )", "Shader/Flat_L_DC.vfp", "Shader/Dynamic_DC.vfp", true},
        {"luminance, diffuse color ( r 1 ), specular color ( g 1 )", "Shader/Flat_L_DC_SC.vfp", "", true},
        {"reflect 0.1, planarReflect 0.2, luminance", "Shader/PlanarReflection_L.vfp", "", true},
        {"planarReflect 0.2, emissive ( texture ( map s, type cube ) )", "Shader/Sky_ET.vfp", "", false},
        // A component without children adds nothing; one with only unknown children its letters.
        {"diffuse, specular ( other )", "Shader/Flat_S.vfp", "", true},
        // A plain lit surface (a course's road) takes the headlights by its diffuse colour or
        // texture alone; anything the light pass could not draw takes none.
        {"diffuse color ( r 0.3 )", "Shader/Flat_DC.vfp", "Shader/Dynamic_DC.vfp", true},
        {"diffuse texture map a", "Shader/Flat_DT.vfp", "Shader/Dynamic_DT.vfp", true},
        {"diffuse ( texture ( map a ), color ( r 1 ) )", "Shader/Flat_DTC.vfp", "Shader/Dynamic_DTC.vfp", true},
        {"diffuse color ( r 1 ), specular color ( g 1 )", "Shader/Flat_DC_SC.vfp", "", true},
        {"prt vertex, diffuse color ( r 1 )", "Shader/UI_DC.vfp", "", false},
        {"diffuse color ( r 1 ), emissive color ( g 1 )", "Shader/Flat_DC_EC.vfp", "", false},
    };
    for (const Case& c : cases) {
        // Some of the named files may not exist, and loading them logs errors; each case gets a
        // capture of its own to take them.
        LogCapture log;
        MaterialHandle material = LoadMaterial(c.data);
        EXPECT_EQ(material->GetProgramFile(), c.file) << c.data;
        EXPECT_EQ(material->GetLightPassFile(), c.lightPass) << c.data;
        EXPECT_EQ(material->IsLit(), c.lit) << c.data;
        // Holds even for a file that is missing, because the loader then falls back to Flat. The
        // file name and the loaded program are therefore checked separately.
        ASSERT_NE(material->GetProgram(), nullptr) << c.data;
        // The first character is 0 only for an empty string, so this expects a light-pass program
        // exactly where the table names a file.
        EXPECT_EQ(material->GetLightPassProgram() != nullptr, *c.lightPass != 0) << c.data;
    }
}

TEST_F(MaterialGlTest, AProgramFileThatIsMissingFallsBackToFlat)
{
    LogCapture log;
    MaterialHandle material = LoadMaterial("diffuse ( texture ( map a ), texture ( map b ), color ( r 1 ) )");
    // GetProgramFile() keeps the name worked out from the content, while the program below it
    // reports the file that was really loaded. Compare the latter to find out whether the fallback
    // was taken.
    EXPECT_EQ(material->GetProgramFile(), "Shader/Flat_DTTC.vfp");
    EXPECT_EQ(material->GetProgram()->vertex->fileName, "Shader/Flat.vfp");
    // The same file is asked for as vertex and as fragment program, so one missing file is
    // reported twice.
    EXPECT_EQ(log.Count("Failed to open file: Resource/Shader/Flat_DTTC.vfp"), 2);
    // A file that exists is used.
    MaterialHandle ui = LoadMaterial("prt vertex, diffuse texture map a");
    EXPECT_EQ(ui->GetProgram()->fragment->fileName, "Shader/UI_DT.vfp");
}

TEST_F(MaterialGlTest, ConfigurationDecidesBumpMapsAndPerPixelLighting)
{
    // The first value is the declared default and SetBool then overrides it. This must happen
    // before LoadMaterial, since the setting decides which components the load takes in: here the
    // _BT part disappears from the name.
    DeclareConfigBool("bumpMapping", true)->SetBool(false);
    EXPECT_EQ(LoadMaterial("bump texture map n, diffuse texture map a")->GetProgramFile(), "Shader/Flat_DT.vfp");
    // bumpMapping is still off at this point; perPixelLighting adds _FL after the component
    // letters.
    DeclareConfigBool("perPixelLighting", false)->SetBool(true);
    EXPECT_EQ(LoadMaterial("diffuse texture map a")->GetProgramFile(), "Shader/Flat_DT_FL.vfp");

    // Without shader programs: no bump, no "_FL", no pair.
    DeclareConfigBool("bumpMapping", true)->SetBool(true);
    // perPixelLighting remains true from above, so the missing _FL below is due to the shaders
    // being off and not to the setting.
    ASSERT_TRUE(SetShaders(false));
    MaterialHandle plain = LoadMaterial("bump texture map n, diffuse texture map a");
    EXPECT_EQ(plain->GetProgramFile(), "Shader/Flat_DT.vfp");
    EXPECT_EQ(plain->GetProgram(), nullptr);
    // The bump map is dropped as a stage as well as from the name: of the two maps only the
    // diffuse one is left.
    EXPECT_EQ(plain->GetStageCount(), 1);
}

TEST_F(MaterialGlTest, ComponentsFillStagesAndColoursInOrder)
{
    // Stages and colours are counted separately, each running on across the components: maps a, b,
    // e become stages 0, 1, 2, while the diffuse colour is 0 and the specular colour 1.
    MaterialHandle material = LoadMaterial(
        "diffuse ( texture ( map a ), texture ( map b ), color ( r 0.5, g 0.25 ) ), specular ( color ( b 1 ) ), "
        "emissive ( texture ( map e ) )");
    EXPECT_EQ(material->GetStageCount(), 3);
    EXPECT_EQ(material->GetDiffuseStage(), 1);  // the later texture
    EXPECT_EQ(material->GetStage(1)->mapName, "b");
    EXPECT_EQ(material->GetStage(2)->mapName, "e");
    EXPECT_EQ(material->GetColorCount(), 2);
    // Channels not given default to 0, and alpha to 1: r 0.5, g 0.25 gives (0.5, 0.25, 0, 1).
    EXPECT_EQ(material->GetDiffuseColor(), Color(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(material->GetColor(1), Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(material->IsLit());  // emissive
    EXPECT_EQ(material->GetEmissiveColor(), Color(0.0f, 0.0f, 0.0f, 1.0f));  // an emissive texture, no colour
    // Missing files load as the checkerboard, of the kind asked for.
    ASSERT_NE(material->GetStage(0)->texture.Get(), nullptr);
    EXPECT_EQ(material->GetStage(0)->texture->GetTarget(), static_cast<unsigned>(GL_TEXTURE_2D));
}

TEST_F(MaterialGlTest, MoreThanEightStagesOrThreeColoursAreRefused)
{
    // Eleven maps and four colours are written. Maps t0 to t7 fill the eight stages, so t8, t9 and
    // last are refused with three messages; three colours fit and the fourth gives one message.
    std::string data = "diffuse ( ";
    for (int i = 0; i < 10; ++i)
        data += "texture ( map t" + std::to_string(i) + " ), ";
    for (int i = 0; i < 4; ++i)
        data += "color ( r 1 ), ";
    data += "texture ( map last ) )";
    LogCapture log;
    MaterialHandle material = LoadMaterial(data);
    EXPECT_EQ(material->GetStageCount(), 8);
    EXPECT_EQ(material->GetColorCount(), 3);
    // The diffuse stage is the last texture accepted, t7. The refused ones must not move the index
    // past the end of the stages.
    EXPECT_EQ(material->GetDiffuseStage(), 7);
    // Refused children add no letter, so the suffix has eight T and three C and agrees with what
    // was stored.
    EXPECT_EQ(material->GetProgramFile(), "Shader/Flat_DTTTTTTTTCCC.vfp");
    EXPECT_EQ(log.Count("StandardMaterial: more than 8 texture stages, one ignored; material=material"), 3);
    EXPECT_EQ(log.Count("StandardMaterial: more than 3 colours, one ignored; material=material"), 1);
}

TEST_F(MaterialGlTest, AnUnknownStageTypeIsATwoDimensionalStage)
{
    LogCapture log;
    // The stage is kept in spite of its unknown type and loaded as a 2D texture, with one message.
    // Dropping it would shift the numbers of the stages after it.
    MaterialHandle material = LoadMaterial("diffuse texture ( map a, type volume )");
    EXPECT_EQ(material->GetStage(0)->type, TextureStage::kTexture2D);
    EXPECT_EQ(log.Count("unknown texture type 'volume'"), 1);
    MaterialHandle cube = LoadMaterial("emissive texture ( map sky, type cube )");
    // The type also decides the kind of texture loaded, so even the checkerboard that replaces a
    // missing file has the cube map target.
    EXPECT_EQ(cube->GetStage(0)->type, TextureStage::kCubeMap);
    EXPECT_EQ(cube->GetStage(0)->texture->GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
}

TEST_F(MaterialGlTest, StageMatricesTranslateThenRotateThenScaleAboutTheCentre)
{
    // The rotation is a quarter turn in radians. Map b moves by the bare word time, which is a
    // different thing from the function time(x) used further down.
    MaterialHandle material = LoadMaterial(
        "diffuse ( texture ( map a, translate ( x 0.25, y 0 ), rotate 1.5707963, scale ( x 2 ) ), "
        "texture ( map b, translate ( x time ) ) )");
    const Matrix3 m = material->GetStage(0)->ComputeMatrix();
    // The corner (0, 0): translated to (0.25, 0), turned a quarter about the centre to (1, 0.25),
    // scaled by 2 along s about the centre to (1.5, 0.25).
    const Vector3 corner = m * Vector3(0, 0, 1);
    EXPECT_NEAR(corner.x, 1.5f, 1e-5f);
    EXPECT_NEAR(corner.y, 0.25f, 1e-5f);
    // The stage clock advances by 0.05 with every stage matrix.
    const float first = material->GetStage(1)->ComputeMatrix().At(0, 2);
    const float second = material->GetStage(1)->ComputeMatrix().At(0, 2);
    EXPECT_NEAR(second - first, 0.05f, 1e-5f);
    // The function time(x) is the device's seconds times x.
    MaterialHandle clock = LoadMaterial("diffuse texture ( map a, translate ( y ( time ( 1000 ) ) ) )");
    // Seconds times 1000 are milliseconds, so the value must lie between two readings of the
    // device clock. Both readings are cast to float so that they are rounded in the same way as
    // the matrix entry.
    const float before = static_cast<float>(device->GetTimeMs());
    const float shown = clock->GetStage(0)->ComputeMatrix().At(1, 2);
    const float after = static_cast<float>(device->GetTimeMs());
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, after);
    // A stage without transforms is the identity.
    MaterialHandle still = LoadMaterial("diffuse texture map a");
    EXPECT_EQ(still->GetStage(0)->ComputeMatrix(), Matrix3());
}

TEST_F(MaterialGlTest, SettersChangeOnlyWhatTheMaterialHas)
{
    MaterialHandle material = LoadMaterial("diffuse ( texture ( map a ), color ( r 1 ) )");
    // A setter overwrites a colour the material already has and never adds one. A new colour would
    // no longer match the program, which was chosen at load from the components present; the count
    // of 1 below confirms it.
    material->SetSpecularColor(Color(1, 1, 1, 1));  // none: nothing
    material->SetEmissiveColor(Color(1, 1, 1, 1));
    material->SetDiffuseColor(Color(0, 1, 0, 1));
    EXPECT_EQ(material->GetDiffuseColor(), Color(0, 1, 0, 1));
    EXPECT_EQ(material->GetColorCount(), 1);

    // Detaching returns the map name and drops the texture but keeps the stage, so
    // SetDiffuseTexture has a place to put the next one.
    EXPECT_STREQ(material->DetachDiffuseTexture(), "a");
    EXPECT_EQ(material->GetStage(0)->texture.Get(), nullptr);
    material->SetDiffuseTexture("b");
    EXPECT_EQ(material->GetStage(0)->mapName, "b");
    EXPECT_NE(material->GetStage(0)->texture.Get(), nullptr);

    MaterialHandle bare = LoadMaterial("");
    // With no diffuse stage the result is an empty string and not null, and setting a texture
    // afterwards does nothing.
    EXPECT_STREQ(bare->DetachDiffuseTexture(), "");
    bare->SetDiffuseTexture("b");
    EXPECT_EQ(bare->GetStageCount(), 0);
}

TEST_F(MaterialGlTest, AClonesHasItsOwnStagesButTheSamePrograms)
{
    // This text gives the clone something of each kind to copy: a surface, a light pass through
    // prt texture, an animated stage and a colour.
    MaterialHandle material = LoadMaterial(
        "surface road, prt texture, diffuse ( texture ( map a, rotate time ), color ( r 1 ) ), shininess 12");
    const float light[4] = {1, 1, 1, 1};
    material->SetLightColors(light, light);
    MaterialHandle clone(static_cast<StandardMaterial*>(material->Clone()));
    EXPECT_EQ(clone->GetName(), material->GetName());
    EXPECT_EQ(clone->GetSurface(), kSurfaceRoad);
    EXPECT_EQ(clone->GetShininess(), 12.0f);
    EXPECT_EQ(clone->GetStageCount(), 1);
    // The stages must be separate objects, or changing the texture on one material would change it
    // on the other as well.
    EXPECT_NE(clone->GetStage(0), material->GetStage(0));
    EXPECT_EQ(clone->GetStage(0)->texture.Get(), material->GetStage(0)->texture.Get());  // looked up by name
    // The rotation expression is carried over, so the copy is animated too.
    EXPECT_NE(clone->GetStage(0)->rotate, nullptr);
    // Each material has its own pair record, while the vertex and fragment programs it points at
    // are shared. A clone therefore costs no second load of the shader file.
    EXPECT_NE(clone->GetProgram(), material->GetProgram());  // a record of its own...
    EXPECT_EQ(clone->GetProgram()->vertex, material->GetProgram()->vertex);  // ...naming the same programs
    ASSERT_NE(clone->GetLightPassProgram(), nullptr);
    EXPECT_EQ(clone->GetLightPassProgram()->fragment, material->GetLightPassProgram()->fragment);
    clone->SetDiffuseColor(Color(0, 0, 1, 1));
    EXPECT_EQ(material->GetDiffuseColor(), Color(1, 0, 0, 1));
}

TEST_F(MaterialGlTest, TheDefaultMaterialIsACheckerboard)
{
    MaterialHandle material(new StandardMaterial);
    material->LoadDefault();
    ASSERT_EQ(material->GetStageCount(), 1);
    EXPECT_EQ(material->GetDiffuseStage(), 0);
    EXPECT_EQ(material->GetStage(0)->mapName, "materialDefault");
    ASSERT_NE(material->GetStage(0)->texture.Get(), nullptr);
    // The checkerboard is not registered with the device under its name, so no cache holds a
    // second reference and it goes away with the stage.
    EXPECT_EQ(material->GetStage(0)->texture->RefCount(), 1);  // the stage's reference only
    EXPECT_EQ(device->FindRegisteredTexture("materialDefault"), nullptr);
    EXPECT_EQ(material->GetProgramFile(), "Shader/Flat_DT.vfp");
}

TEST_F(MaterialGlTest, TheDepthPassSetsOnlyTheArrays)
{
    MaterialHandle material = LoadMaterial("diffuse ( texture ( map a ), color ( r 1 ) )");
    Mesh mesh;
    ASSERT_TRUE(MakeQuadMesh(mesh));
    // GL ties each array pointer to the buffer bound when the pointer is set, so the buffer has to
    // be bound before Apply sets the arrays.
    mesh.BindVertexBuffer();
    // A program other than the material's own is bound first. If Apply bound anything in the depth
    // pass, the id checked below would change.
    ProgramPair* ui = device->LoadProgramPair("Shader/UI_DT.vfp", "Shader/UI_DT.vfp");
    device->UseProgram(ui);
    device->SetPassMode(RenderDevice::kPassDepthOnly);
    // Watching starts after all the set-up, so the total counts only what Apply itself calls.
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::BindTexture>("BindTexture");
    calls.Watch<&GlEntryPoints::BindProgramARB>("BindProgramARB");
    calls.Watch<&GlEntryPoints::ProgramEnvParameter4fARB>("ProgramEnvParameter4fARB");
    calls.Watch<&GlEntryPoints::Materialfv>("Materialfv");
    calls.Watch<&GlEntryPoints::Lightfv>("Lightfv");
    EXPECT_TRUE(material->Apply(nullptr, &mesh.GetFormat()));
    EXPECT_EQ(calls.Total(), 0);
    EXPECT_EQ(BoundProgram(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(ui->vertex->id));
    // Unit 0 reads coordinate set 0 (two floats).
    GLint size = 0;
    // GL's initial size for this array is 4, so reading 2 shows that Apply did set it.
    gl.GetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
    EXPECT_EQ(size, 2);
    // The caller owns the pair that LoadProgramPair returns.
    delete ui;
    // The pass mode and the arrays are put back because the arrays still refer to the buffer of
    // the local mesh.
    device->SetPassMode(RenderDevice::kPassNormal);
    VertexFormat::ResetArrays();
}

TEST_F(MaterialGlTest, TheHeadlightPassNeedsALightPassProgram)
{
    device->SetPassMode(RenderDevice::kPassHeadlight);
    // Apply returns false when the headlight pass is on and the material has no light-pass
    // program: the first has a specular colour, the second is a prt vertex material. Callers must
    // heed the result and not draw.
    EXPECT_FALSE(LoadMaterial("diffuse texture map a, specular color ( r 1 )")->Apply(nullptr, nullptr));
    EXPECT_FALSE(LoadMaterial("prt vertex, diffuse texture map a")->Apply(nullptr, nullptr));
    // A lightmapped surface and a plain lit one (a course's road) are drawn by their light pass.
    MaterialHandle road = LoadMaterial("diffuse color ( r 0.3, g 0.3, b 0.3 )");
    EXPECT_TRUE(road->Apply(nullptr, nullptr));
    EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(road->GetLightPassProgram()->fragment->id));
    MaterialHandle surface = LoadMaterial("prt texture, diffuse texture map a");
    EXPECT_TRUE(surface->Apply(nullptr, nullptr));
    EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(surface->GetLightPassProgram()->fragment->id));
    // The same material now binds its main program without being loaded again: the pass mode is
    // looked up at each Apply.
    device->SetPassMode(RenderDevice::kPassNormal);
    EXPECT_TRUE(surface->Apply(nullptr, nullptr));
    EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(surface->GetProgram()->fragment->id));
}

TEST_F(MaterialGlTest, WithProgramsApplyHandsOverParametersAndUnits)
{
    // The numbers all differ, so a value that landed in the wrong register would be noticed.
    MaterialHandle material = LoadMaterial(
        "reflect 0.3, diffuse ( texture ( map a, translate ( x 0.5 ) ), color ( r 0.1, g 0.2, b 0.3, a 0.4 ) ), "
        "specular color ( r 0.9 )");
    MaterialParams params;
    params.hasFactor = true;
    params.factor = 0.75f;
    Texture* lightmap = CreateCheckerboardTexture("lightmap", false);
    params.SetLightmap(lightmap);
    // The material's alpha travels in a fragment register of its own, number 2. It is not
    // multiplied into the diffuse colour, whose alpha arrives below as 0.4.
    material->SetAlpha(0.5f);
    ASSERT_TRUE(material->Apply(&params, nullptr));

    // Single numbers are spread over all four components: the drawable's factor in register 1 and
    // the reflection in register 0.
    EXPECT_EQ(VertexParameter(1), (std::vector<float>{0.75f, 0.75f, 0.75f, 0.75f}));
    EXPECT_EQ(VertexParameter(0), (std::vector<float>{0.3f, 0.3f, 0.3f, 0.3f}));
    // Registers 32 and 33 hold the first two rows of stage 0's matrix. The translation, in the
    // third column of the 3x3 matrix, moves to the fourth place here, so a dot product with (s, t,
    // 0, 1) applies it: s becomes s + 0.5.
    EXPECT_EQ(VertexParameter(32), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(VertexParameter(33), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(FragmentParameter(0), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(FragmentParameter(1), (std::vector<float>{0.9f, 0, 0, 1}));
    EXPECT_EQ(FragmentParameter(2), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    // Units: the stage, the environment cube map, the drawable's lightmap on coordinate set 1.
    EXPECT_EQ(device->GetEnabledTarget(0), static_cast<unsigned>(GL_TEXTURE_2D));
    EXPECT_EQ(device->GetEnabledTarget(1), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(device->GetEnabledTarget(2), static_cast<unsigned>(GL_TEXTURE_2D));
    // A target of 0 means that the unit is off, so nothing is bound beyond the three units
    // expected.
    EXPECT_EQ(device->GetEnabledTarget(3), 0u);
    EXPECT_EQ(device->GetStageTexCoordSets()[0], 0);
    // -1 marks a unit that reads no coordinate array; the environment map does not use the mesh's
    // texture coordinates.
    EXPECT_EQ(device->GetStageTexCoordSets()[1], -1);
    EXPECT_EQ(device->GetStageTexCoordSets()[2], 1);
    EXPECT_EQ(BoundProgram(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(material->GetProgram()->vertex->id));
    float shininess = 0;
    // The query is fetched by name from the driver, which works only while the GL context is
    // current.
    auto getMaterial = reinterpret_cast<void (*)(GLenum, GLenum, GLfloat*)>(GetGlProcAddress("glGetMaterialfv"));
    getMaterial(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 30.0f);
    // Gives up the reference that creating the texture gave the test.
    lightmap->Release();
}

TEST_F(MaterialGlTest, WithoutProgramsApplySetsLightingAndCombiners)
{
    // Must come before the load, because a material decides then whether it gets programs at all.
    ASSERT_TRUE(SetShaders(false));
    // The colour is written before the texture, and the units follow that order: the colour takes
    // unit 0 and the map unit 1.
    MaterialHandle material = LoadMaterial("diffuse ( color ( r 0.5, g 0.25, b 1 ), texture ( map a ) ), "
                                           "specular color ( r 0.3, g 0.2, b 0.1 )");
    ASSERT_TRUE(material->Apply(nullptr, nullptr));
    EXPECT_TRUE(gl.IsEnabled(GL_LIGHTING));
    auto getMaterial = reinterpret_cast<void (*)(GLenum, GLenum, GLfloat*)>(GetGlProcAddress("glGetMaterialfv"));
    auto getTexEnv = reinterpret_cast<void (*)(GLenum, GLenum, GLfloat*)>(GetGlProcAddress("glGetTexEnvfv"));
    float colour[4];
    getMaterial(GL_FRONT, GL_SPECULAR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.3f);
    getMaterial(GL_BACK, GL_DIFFUSE, colour);
    // Green is 1 and not the material's 0.25: GL's own diffuse colour stays white because the
    // colour comes in through the combiner constant on unit 0. Setting both would apply it twice.
    // The back face is read to show that both sides are set.
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    getMaterial(GL_FRONT, GL_EMISSION, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.0f);
    // Unit 0: the white texture with the diffuse colour as constant; unit 1: the texture added
    // signed over it.
    gl.ActiveTextureARB(GL_TEXTURE0);
    getTexEnv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    GLint mode = 0;
    gl.GetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    gl.ActiveTextureARB(GL_TEXTURE1);
    gl.GetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &mode);
    EXPECT_EQ(mode, GL_ADD_SIGNED);
    gl.ActiveTextureARB(GL_TEXTURE0);
    EXPECT_EQ(device->GetEnabledTarget(1), static_cast<unsigned>(GL_TEXTURE_2D));

    // An emissive material is unlit, so Apply has to switch off the lighting that the previous
    // material turned on.
    MaterialHandle glowing = LoadMaterial("emissive texture map e");
    ASSERT_TRUE(glowing->Apply(nullptr, nullptr));
    EXPECT_FALSE(gl.IsEnabled(GL_LIGHTING));
    // A sky's cube map has no fixed-function form: nothing is bound for it, and GL stays clean.
    MaterialHandle sky = LoadMaterial("emissive texture ( map s, type cube )");
    ASSERT_TRUE(sky->Apply(nullptr, nullptr));
    EXPECT_EQ(device->GetEnabledTarget(0), 0u);
}

TEST_F(MaterialGlTest, WithoutProgramsNoTextureSlidesWithAnotherMaterialsAnimation)
{
    ASSERT_TRUE(SetShaders(false));
    // Only the first material has a transform. The second one never mentions a matrix, so Apply
    // itself must make sure that the earlier one is gone.
    MaterialHandle river = LoadMaterial("diffuse texture ( map water, translate ( x 0.5 ) )");
    MaterialHandle sign = LoadMaterial("emissive texture map glow");
    // The query returns the matrix of the active unit in column order, so element 12 is the
    // translation along s.
    auto textureMatrix = [] {
        std::vector<float> m(16);
        gl.ActiveTextureARB(GL_TEXTURE0);
        gl.GetFloatv(GL_TEXTURE_MATRIX, m.data());
        return m;
    };
    ASSERT_TRUE(river->Apply(nullptr, nullptr));
    EXPECT_FLOAT_EQ(textureMatrix()[12], 0.5f);
    // The emissive texture of the next draw lands on the same unit: its coordinates stay as they are.
    ASSERT_TRUE(sign->Apply(nullptr, nullptr));
    EXPECT_FLOAT_EQ(textureMatrix()[12], 0.0f);
    GLint mode = 0;
    gl.GetIntegerv(GL_MATRIX_MODE, &mode);
    // Apply has to leave the modelview matrix selected. Otherwise the next transform set by other
    // code would land in the texture matrix.
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// ---- Mesh drawables ----

TEST_F(MaterialGlTest, ADrawableWithoutMaterialLogsEachDrawAndDrawsNothing)
{
    MeshDrawable drawable;
    Mesh* mesh = new Mesh;
    ASSERT_TRUE(MakeQuadMesh(*mesh));
    // The drawable takes a reference of its own, so the test can release the mesh at once and the
    // drawable becomes its last holder.
    drawable.SetMesh(mesh);
    mesh->Release();
    LogCapture log;
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::DrawArrays>("DrawArrays");
    drawable.Draw();
    drawable.Draw();
    EXPECT_EQ(log.Count("_material In MeshDrawable is null"), 2);
    EXPECT_EQ(calls.Total(), 0);
}

TEST_F(MaterialGlTest, BuildTakesTheBindingOrRefusesAnIndexOutsideIt)
{
    MaterialHandle material = LoadMaterial("diffuse texture map a");
    Texture* lightmap = CreateCheckerboardTexture("lm", false);
    std::vector<MaterialBinding> bindings{{material.get(), lightmap}};

    MeshBuilder builder;
    builder.AddVertex(0, 0, 0);
    builder.AddVertex(1, 0, 0);
    builder.AddVertex(0, 1, 0);
    // Three vertices of 12 bytes, three floats each. They are zeroed before Build reads them; the
    // positions do not matter because nothing is drawn.
    std::uint8_t vertices[36];
    const std::uint16_t indices[3] = {0, 1, 2};
    MeshRecord record;
    record.geometry.format.stride = 12;
    record.geometry.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    record.geometry.vertexCount = 3;
    record.geometry.indexCount = 3;
    record.geometry.vertexData = vertices;
    record.geometry.indexData = indices;
    std::fill(vertices, vertices + 36, 0);

    LogCapture log;
    MeshDrawable outside;
    // With one binding the only valid index is 0, so 1 is the first value past the end and -1 the
    // first before it. Both are refused with a message that gives the index and the count.
    record.materialIndex = 1;
    EXPECT_FALSE(outside.Build(record, bindings));
    record.materialIndex = -1;
    EXPECT_FALSE(outside.Build(record, bindings));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"MeshDrawable: material index out of range; index=1 bindings=1",
                                                      "MeshDrawable: material index out of range; index=-1 bindings=1"}));
    // A refused Build leaves the drawable without a material.
    EXPECT_EQ(outside.GetMaterial(), nullptr);

    record.materialIndex = 0;
    // The drawables are on the heap so that the test can delete them one at a time and watch the
    // counts fall.
    auto* drawable = new MeshDrawable;
    ASSERT_TRUE(drawable->Build(record, bindings));
    EXPECT_EQ(drawable->GetMaterial(), material.get());
    EXPECT_EQ(drawable->GetParams().lightmap.Get(), lightmap);
    // One reference is the handle's and one the drawable's. The entry in the bindings adds none,
    // so whoever fills that list must keep the material and the lightmap alive until Build has
    // run.
    EXPECT_EQ(material->RefCount(), 2);
    EXPECT_EQ(lightmap->RefCount(), 2);

    // A copy shares a static mesh and the material.
    auto* copy = new MeshDrawable;
    copy->CopyFrom(*drawable);
    EXPECT_EQ(copy->GetMesh(), drawable->GetMesh());
    EXPECT_EQ(drawable->GetMesh()->RefCount(), 2);
    EXPECT_EQ(material->RefCount(), 3);
    EXPECT_EQ(lightmap->RefCount(), 3);
    // Deleting each drawable returns one reference to the material and the lightmap, 3 to 2 to 1,
    // which leaves just those the test itself holds.
    delete copy;
    delete drawable;
    EXPECT_EQ(material->RefCount(), 1);
    EXPECT_EQ(lightmap->RefCount(), 1);
    lightmap->Release();
}

TEST_F(MaterialGlTest, ACopyOfADynamicMeshHasBuffersOfItsOwn)
{
    MeshDrawable drawable;
    Mesh* mesh = new Mesh;
    MeshBuilder builder;
    builder.AddVertex(0, 0, 0);
    ASSERT_TRUE(builder.Build(*mesh, kPrimitiveTriangles));
    MeshGeometryDesc desc;
    std::uint8_t vertex[12] = {};
    // This flag decides how copying works. A static mesh is shared, but the contents of a dynamic
    // one may change, and a shared buffer would carry a change made for one drawable over to the
    // other.
    desc.dynamic = true;
    desc.format.stride = 12;
    desc.format.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.vertexCount = 1;
    desc.vertexData = vertex;
    ASSERT_TRUE(mesh->Init(desc));
    drawable.SetMesh(mesh);
    mesh->Release();
    MeshDrawable copy;
    // The copy gets both a new mesh and a new vertex buffer. The source mesh still has a count of
    // 1 afterwards, so the copy kept no reference to it.
    copy.CopyFrom(drawable);
    ASSERT_NE(copy.GetMesh(), nullptr);
    EXPECT_NE(copy.GetMesh(), drawable.GetMesh());
    EXPECT_NE(copy.GetMesh()->GetVertexBuffer(), drawable.GetMesh()->GetVertexBuffer());
    EXPECT_EQ(drawable.GetMesh()->RefCount(), 1);
}

// ---- The device's material cache ----

TEST_F(MaterialGlTest, MaterialsAreFoundByDataPathCreatedByClassAndShared)
{
    namespace fs = std::filesystem;
    fs::create_directories("Resource/Test/Data");
    render_test::WriteResource("Test/Data/material.g",
                               "road ( class standard, surface road, diffuse texture map a )\n"
                               "odd ( class marble, diffuse texture map a )\n");
    // The data root and the material class both have to be in place before the first lookup: the
    // path "material.road" is resolved in the data as file and node, and the node's class key then
    // names the class to create.
    CreateDataRoot("Resource/Test/Data");
    RegisterStandardMaterialClass();

    Material* road = device->GetMaterial("material.road");
    EXPECT_EQ(road->GetName(), "material.road");
    EXPECT_EQ(road->GetSurface(), kSurfaceRoad);
    // Each GetMaterial call hands its caller a reference, even when the material is already
    // cached, so every call needs a Release.
    Material* again = device->GetMaterial("material.road");
    EXPECT_EQ(again, road);
    EXPECT_EQ(road->RefCount(), 3);  // the cache and two callers

    LogCapture log;
    // The two lookups fail at different steps: the first node exists but names a class that is not
    // registered, the second has no node. The messages differ, yet both callers receive the
    // checkerboard material and never null.
    Material* odd = device->GetMaterial("material.odd");
    Material* missing = device->GetMaterial("material.none");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Could not create material class 'marble'",
                                                      "Could not find material 'material.none'"}));
    for (Material* fallback : {odd, missing}) {
        auto* standard = dynamic_cast<StandardMaterial*>(fallback);
        ASSERT_NE(standard, nullptr);
        EXPECT_EQ(standard->GetStage(0)->mapName, "materialDefault");
    }
    // The fallback carries the name that was asked for, so it is cached under that path and later
    // lookups return the same object.
    EXPECT_EQ(missing->GetName(), "material.none");
    // This check takes a reference as well. The count below is therefore 3, for the cache and two
    // callers, and missing appears twice in the release list.
    EXPECT_EQ(device->GetMaterial("material.none"), missing);  // cached as any material
    EXPECT_EQ(missing->RefCount(), 3);

    for (Material* m : {road, again, odd, missing, missing})
        m->Release();
    // The sweep drops entries that only the cache still holds. All five caller references have to
    // be released first, or the cache would not end up empty.
    device->SweepCaches();
    EXPECT_EQ(device->GetMaterialCache().Size(), 0u);
    // The registered classes and the data root exist outside the fixture, so the test removes them
    // itself.
    ClearMaterialClasses();
    DestroyDataRoot();
}
