// Textures on Mesa: what each upload puts into GL (levels, sizes, kinds, pixels, sampling), the
// configured quality, refusals, and the never-failing loader with its fallbacks of the kind
// asked for.

#include <cstring>
#include <vector>

#include "core/ConfigValue.h"
#include "core/ResourceManager.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"
#include "TestSupport.h"

namespace {

using render_test::GlTest;

using Bytes = std::vector<std::uint8_t>;

GLint LevelParameter(GLenum target, GLint level, GLenum parameter)
{
    GLint value = -1;
    gl.GetTexLevelParameteriv(target, level, parameter, &value);
    return value;
}

// A parameter of the texture bound to GL_TEXTURE_2D (the entry point table has no getter).
GLint TextureParameter(GLenum name)
{
    static auto get = reinterpret_cast<void (*)(GLenum, GLenum, GLint*)>(GetGlProcAddress("glGetTexParameteriv"));
    GLint value = -1;
    get(GL_TEXTURE_2D, name, &value);
    return value;
}

// Levels GL holds: those of non-zero width.
int LevelCount(GLenum target)
{
    int n = 0;
    while (n < 16 && LevelParameter(target, n, GL_TEXTURE_WIDTH) > 0)
        ++n;
    return n;
}

Image Patterned(int width, int height, int depth, int levels, int format)
{
    Image image;
    image.Init(width, height, depth, levels, format);
    for (std::size_t i = 0; i < image.GetChainSize(); ++i)
        image.info.data[i] = static_cast<std::uint8_t>(i * 13 + 7);
    return image;
}

class TextureTest : public GlTest {
protected:
    void TearDown() override
    {
        DeclareConfigBool("trilinearFiltering", true)->SetBool(true);
        GlTest::TearDown();
    }
};

}  // namespace

TEST_F(TextureTest, QualityReductionDropsTheLargestLevel)
{
    Image source = Patterned(256, 256, 1, 1, IF_RGBA);
    source.GenerateMipmaps(false);
    Image dxt;
    dxt.Compress(source, IF_DXT1);
    ASSERT_EQ(dxt.info.levels, 9);
    struct Case {
        int lowQuality;
        int levels;
        int width;
    };
    for (const Case& c : {Case{1, 8, 128}, Case{0, 9, 256}}) {
        SCOPED_TRACE(c.lowQuality);
        device->SetLowTextureQuality(c.lowQuality);
        Texture texture;
        texture.SetImage("quality", &dxt.info, false);
        gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
        EXPECT_EQ(LevelCount(GL_TEXTURE_2D), c.levels);
        EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT),
                  static_cast<GLint>(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
        EXPECT_EQ(texture.GetWidth(), 256);
    }
    // An image of one level is never reduced.
    device->SetLowTextureQuality(1);
    Image single = Patterned(512, 512, 1, 1, IF_RGB);
    Texture texture;
    texture.SetImage("single", &single.info, false);
    gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
    EXPECT_EQ(LevelCount(GL_TEXTURE_2D), 1);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 512);
}

TEST_F(TextureTest, UploadedPixelsReadBackExactly)
{
    // Rows of 2 rgb pixels are 6 bytes: only an unpack alignment of 1 reads them right.
    for (int format : {IF_RGB, IF_LUMINANCE, IF_RGBA}) {
        SCOPED_TRACE(ImageFormatName(format));
        Image image = Patterned(2, 2, 1, 2, format);
        Texture texture;
        texture.SetImage("pixels", &image.info, false);
        gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
        std::size_t bytes = GetImageSize(2, 2, 1, format);
        Bytes back(bytes + 16, 0xEE);
        GLint pack = 4;
        gl.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.GetTexImage(GL_TEXTURE_2D, 0, TexturePixelFormat(format), GL_UNSIGNED_BYTE, back.data());
        gl.PixelStorei(GL_PACK_ALIGNMENT, pack);
        EXPECT_EQ(Bytes(back.begin(), back.begin() + bytes), Bytes(image.info.data, image.info.data + bytes));
        // The alignment the rest of the program sees is unchanged.
        GLint unpack = 0;
        gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        EXPECT_EQ(unpack, 4);
    }
}

TEST_F(TextureTest, RefusedImagesUploadNothing)
{
    LogCapture log;
    Image odd = Patterned(100, 64, 1, 1, IF_RGB);
    Texture texture;
    texture.SetImage("odd", &odd.info, false);
    EXPECT_TRUE(log.Contains("Image dimension must be power of 2 (100,64)"));
    EXPECT_EQ(texture.GetWidth(), 100);
    EXPECT_EQ(texture.GetMemoryBytes(), 0);
    EXPECT_TRUE(texture.GetName().empty());
    gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
    EXPECT_EQ(LevelCount(GL_TEXTURE_2D), 0);

    Image fiveFaces = Patterned(4, 4, 1, 1, IF_RGB);
    fiveFaces.info.faces = 5;
    texture.UploadCube("five", fiveFaces.info);
    EXPECT_TRUE(log.Contains("Image does not have 6 faces; faces=5"));
    Image volume = Patterned(4, 4, 4, 1, IF_RGB);
    texture.Upload2D("volume", volume.info);
    EXPECT_TRUE(log.Contains("Image is not 2D (4,4,4)"));
    Image oddVolume = Patterned(4, 4, 3, 1, IF_RGB);
    texture.SetImage("odd volume", &oddVolume.info, false);
    EXPECT_TRUE(log.Contains("Image dimension must be power of 2 (4,4,3)"));
}

TEST_F(TextureTest, KindsFollowFacesAndDepth)
{
    Image cube;
    cube.MakeCheckerboardCube();
    cube.GenerateMipmaps(false);
    Texture cubeTexture;
    cubeTexture.SetImage("cube", &cube.info, false);
    EXPECT_EQ(cubeTexture.GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, cubeTexture.GetGlName());
    for (int face = 0; face < 6; ++face) {
        EXPECT_EQ(LevelCount(CubeFaceTarget(face)), 5) << face;
        Bytes back(16 * 16 * 3);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.GetTexImage(CubeFaceTarget(face), 0, GL_BGR, GL_UNSIGNED_BYTE, back.data());
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_EQ(std::memcmp(back.data(), cube.GetFaceData(face), back.size()), 0) << face;
    }

    Image volume = Patterned(8, 4, 4, 3, IF_RGBA);
    Texture volumeTexture;
    volumeTexture.SetImage("volume", &volume.info, false);
    EXPECT_EQ(volumeTexture.GetTarget(), static_cast<unsigned>(GL_TEXTURE_3D));
    gl.BindTexture(GL_TEXTURE_3D, volumeTexture.GetGlName());
    EXPECT_EQ(LevelParameter(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH), 4);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_3D, 2, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_3D, 2, GL_TEXTURE_DEPTH), 1);
}

TEST_F(TextureTest, SamplingFollowsTheImageAndTheConfiguration)
{
    LogCapture log;
    Image image = Patterned(4, 4, 1, 3, IF_RGBA);
    image.info.clamp = IC_EDGE;
    image.info.minFilter = IFT_NEAREST;
    image.info.magFilter = IFT_NONE;
    image.info.mipFilter = IFT_LINEAR;
    image.info.maxAnisotropy = 4;
    Texture texture;
    texture.SetImage("sampling", &image.info, false);
    EXPECT_TRUE(log.Contains("Bad magFilter '0'"));
    gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
    auto parameter = TextureParameter;
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    DeclareConfigBool("trilinearFiltering", true)->SetBool(false);
    image.info.clamp = IC_BORDER;
    texture.SetImage("sampling", &image.info, false);
    gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
}

TEST_F(TextureTest, MappingsAndTheirFallbacks)
{
    LogCapture log;
    EXPECT_EQ(TextureInternalFormat(IF_RGB), static_cast<unsigned>(GL_RGB8));
    EXPECT_EQ(TextureInternalFormat(7), static_cast<unsigned>(GL_RGBA8));
    EXPECT_EQ(TexturePixelFormat(IF_RGBA), static_cast<unsigned>(GL_BGRA));
    EXPECT_EQ(TexturePixelFormat(-1), static_cast<unsigned>(GL_BGRA));
    EXPECT_EQ(CubeFaceTarget(3), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y));
    EXPECT_EQ(CubeFaceTarget(6), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X));
    EXPECT_EQ(TextureMinFilter(IFT_LINEAR, IFT_NONE), static_cast<unsigned>(GL_LINEAR));
    EXPECT_EQ(TextureMinFilter(IFT_LINEAR, IFT_NEAREST), static_cast<unsigned>(GL_LINEAR_MIPMAP_NEAREST));
    EXPECT_EQ(TextureMinFilter(IFT_NONE, IFT_NONE), static_cast<unsigned>(GL_LINEAR));
    EXPECT_EQ(TextureMinFilter(IFT_NEAREST, 9), static_cast<unsigned>(GL_NEAREST));
    EXPECT_EQ(TextureWrapMode(IC_NONE), static_cast<unsigned>(GL_REPEAT));
    EXPECT_EQ(TextureWrapMode(5), static_cast<unsigned>(GL_REPEAT));
    EXPECT_TRUE(log.Contains("Unexpected image format 7"));
    EXPECT_TRUE(log.Contains("Unexpected cube face target 6"));
    EXPECT_TRUE(log.Contains("Bad minFilter '0'"));
    EXPECT_TRUE(log.Contains("Bad mipFilter '9'"));
    EXPECT_TRUE(log.Contains("Bad clamp '5'"));
}

TEST_F(TextureTest, MemoryTotalAndKeptCopy)
{
    int before = device->GetResourceTotals().textureBytes;
    Image image = Patterned(8, 8, 1, 4, IF_RGBA);
    {
        Texture* texture = new Texture;
        texture->SetImage("kept", &image.info, true);
        EXPECT_EQ(texture->GetMemoryBytes(), static_cast<int>(image.info.GetDataSize()));
        EXPECT_EQ(device->GetResourceTotals().textureBytes, before + texture->GetMemoryBytes());
        ASSERT_NE(texture->GetImage(), nullptr);
        EXPECT_NE(texture->GetImage()->info.data, image.info.data);
        EXPECT_EQ(std::memcmp(texture->GetImage()->info.data, image.info.data, image.GetChainSize()), 0);
        EXPECT_EQ(texture->GetName(), "kept");
        // A second upload replaces the count, and without keepCopy drops the copy.
        Image smaller = Patterned(4, 4, 1, 1, IF_RGB);
        texture->SetImage("kept", &smaller.info, false);
        EXPECT_EQ(device->GetResourceTotals().textureBytes, before + 48);
        EXPECT_EQ(texture->GetImage(), nullptr);
        texture->Release();
    }
    EXPECT_EQ(device->GetResourceTotals().textureBytes, before);
}

TEST_F(TextureTest, EmptyTextures)
{
    Texture texture;
    texture.AllocateStorage(64, 32);
    EXPECT_EQ(texture.GetWidth(), 64);
    gl.BindTexture(GL_TEXTURE_2D, texture.GetGlName());
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 32);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
}

TEST_F(TextureTest, LoaderFallsBackToTheKindAskedFor)
{
    CreateResourceManager(".");
    Image flat = Patterned(8, 8, 1, 1, IF_RGB);
    ASSERT_TRUE(flat.Save("flat.tex"));
    Image cube;
    cube.MakeCheckerboardCube();
    ASSERT_TRUE(cube.Save("cube.tex"));
    WriteBytes("broken.tex", Bytes{'T', 'E', 'X', ' ', 0, 0, 0, 0, 9});

    struct Case {
        const char* path;
        bool cube;
        unsigned target;
        const char* message;  // logged, or empty
        int width;
    };
    const Case cases[] = {
        {"flat.tex", false, GL_TEXTURE_2D, "", 8},
        {"cube.tex", true, GL_TEXTURE_CUBE_MAP, "", 16},
        {"missing.tex", true, GL_TEXTURE_CUBE_MAP, "Failed to open memory map for", 16},
        {"missing.tex", false, GL_TEXTURE_2D, "Failed to open memory map for", 16},
        {"flat.tex", true, GL_TEXTURE_CUBE_MAP, "flat.tex is not a cube texture", 16},
        {"cube.tex", false, GL_TEXTURE_2D, "cube.tex is not a 2-D texture", 16},
        {"broken.tex", true, GL_TEXTURE_CUBE_MAP, "unable to read .tex header; file=broken.tex", 16},
        {"picture.png", false, GL_TEXTURE_2D, "unsupported engine image format: picture.png", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << (c.cube ? " as cube" : " as 2-D"));
        LogCapture log;
        Texture* texture = LoadTextureResource(c.path, false, c.cube);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetTarget(), c.target);
        EXPECT_EQ(texture->GetWidth(), c.width);
        if (*c.message)
            EXPECT_TRUE(log.Contains(c.message)) << log.All();
        else
            EXPECT_TRUE(log.Lines().empty()) << log.All();
        // Bound and sampled as the kind asked for, the texture raises no GL error.
        gl.Enable(c.target);
        gl.BindTexture(c.target, texture->GetGlName());
        gl.Begin(GL_POINTS);
        gl.Vertex2f(0.0f, 0.0f);
        gl.End();
        gl.Disable(c.target);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        texture->Release();
    }

    LogCapture log;
    Image* image = LoadEngineImage("flat.tex");
    EXPECT_EQ(image->info.width, 8);
    EXPECT_EQ(image->name, "flat.tex");
    image->Release();
    image = LoadEngineImage("picture.bmp");
    EXPECT_TRUE(log.Contains("unsupported engine image format: picture.bmp"));
    EXPECT_EQ(image->info.width, 16);
    image->Release();
    DestroyResourceManager();
}

// A tool or test that reads a car's figures has no window: the placeholder node of a missing
// body still gets the checkerboard material. Its textures touch no GL (the entry points are
// null, a call would fault) and go up, pixels intact, when first asked for their name with a
// context; one dropped before that never reaches GL at all.
TEST_F(TextureTest, ATextureMadeWithoutAContextUploadsWhenFirstBoundWithOne)
{
    const GlEntryPoints loaded = gl;
    gl = GlEntryPoints{};
    Image pattern = Patterned(4, 4, 1, 3, IF_RGBA);
    const int bytesBefore = device->GetResourceTotals().textureBytes;
    Texture* flat = new Texture;
    flat->SetImage("waiting", &pattern.info, true);
    Texture* board = CreateCheckerboardTexture("<default>", false);
    Texture* cube = CreateCheckerboardTexture("<cube>", true);
    Texture* dropped = CreateCheckerboardTexture("<dropped>", false);
    Texture* storage = new Texture;
    storage->AllocateStorage(32, 16);
    for (Texture* texture : {flat, board, cube, dropped}) {
        EXPECT_TRUE(texture->IsUploadPending());
        EXPECT_EQ(texture->GetGlName(), 0u);
    }
    // What the texture reports does not wait for the context.
    EXPECT_EQ(flat->GetName(), "waiting");
    EXPECT_EQ(flat->GetWidth(), 4);
    EXPECT_EQ(flat->GetMemoryBytes(), static_cast<int>(pattern.info.GetDataSize()));
    ASSERT_NE(flat->GetImage(), nullptr);
    EXPECT_EQ(cube->GetTarget(), static_cast<unsigned>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(storage->GetWidth(), 32);
    EXPECT_EQ(storage->GetGlName(), 0u);
    dropped->Release();
    storage->Release();
    gl = loaded;

    // Bound with the context: level for level the pixels given, and the kept copy stays.
    const unsigned name = flat->GetGlName();
    ASSERT_NE(name, 0u);
    EXPECT_FALSE(flat->IsUploadPending());
    EXPECT_EQ(flat->GetGlName(), name);   // made once
    ASSERT_NE(flat->GetImage(), nullptr);
    gl.BindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(LevelCount(GL_TEXTURE_2D), 3);
    Bytes back(4 * 4 * 4, 0xEE);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, Bytes(pattern.info.data, pattern.info.data + back.size()));
    EXPECT_EQ(TextureParameter(GL_TEXTURE_MAX_LEVEL), 2);

    Image expected;
    expected.MakeCheckerboard();
    gl.BindTexture(GL_TEXTURE_2D, board->GetGlName());
    Bytes boardBack(16 * 16 * 3, 0xEE);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, boardBack.data());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(boardBack, Bytes(expected.info.data, expected.info.data + boardBack.size()));

    gl.BindTexture(GL_TEXTURE_CUBE_MAP, cube->GetGlName());
    EXPECT_EQ(LevelParameter(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    for (Texture* texture : {flat, board, cube})
        texture->Release();
    EXPECT_EQ(device->GetResourceTotals().textureBytes, bytesBefore);
}
