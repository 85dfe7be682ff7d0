// The resource build's commands on sources each test writes: textures and cube maps read back
// from their `.tex` files, sounds from their `.snd` files with their fades, data files against
// their schema type, movies against the converter's own output.

#include "tools/resourcebuild/BuildCommands.h"

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "device/SoundFile.h"
#include "render/Image.h"
#include "tests/support/LogCapture.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/AviConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tool_test::Bytes;

// Gives each test its own tree under the working directory: sources and a `resource.g` script go
// into `src`, Build runs the script over them, and the results are read back from `out`. A test
// can change the script and build again, because the tree stays until the next run of the same
// test.
class ResourceCommandsTest : public ::testing::Test {
protected:
    // Clears the tree an earlier run left, since an old output could pass for up to date or spoil
    // a check that a file was not written. `out` is not created here; the build has to make it.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::absolute(fs::path("resource_commands") / info->name());
        fs::remove_all(root);
        fs::create_directories(root / "src");
        source = (root / "src").string();
        output = (root / "out").string();
    }

    std::string Src(const std::string& name) const { return source + "/" + name; }
    std::string Out(const std::string& name) const { return output + "/" + name; }

    // Replaces the whole script, so the next Build sees just the commands in this text. The script
    // is aged like any other source, so its new date alone does not make an existing output look
    // old.
    void Script(const std::string& text) { Put("resource.g", text); }
    void Put(const std::string& name, const std::string& text)
    {
        // The stream is a temporary that closes at the end of this statement. The file must be
        // closed before Age dates it, or the late write would set the time back to now. Binary
        // mode keeps `\r\n` and a byte-order mark as given.
        std::ofstream(Src(name), std::ios::binary) << text;
        Age(name);
    }
    void PutBytes(const std::string& name, const Bytes& bytes)
    {
        tool_test::WriteFile(Src(name), bytes);
        Age(name);
    }
    // Sources date an hour back, so what a build writes is newer.
    void Age(const std::string& name)
    {
        fs::last_write_time(Src(name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // A picture of width x height in rgba, saved as PNG.
    void PutPng(const std::string& name, int width, int height, int shade = 0)
    {
        Image image;
        image.Init(width, height, 1, 1, IF_RGBA);
        // Neighbouring bytes differ and alpha varies too; the value wraps at 256. With shades 0,
        // 40, 80 and so on, pictures of one size differ in every byte, so two swapped cube faces
        // cannot compare equal.
        for (std::size_t i = 0; i < image.GetChainSize(); ++i)
            image.info.data[i] = static_cast<std::uint8_t>(i * 13 + shade);
        // A failed ASSERT leaves just this helper, not the test that called it. The test is then
        // marked failed but runs on without the picture.
        ASSERT_TRUE(image.SavePng(Src(name).c_str()));
        Age(name);
    }

    // Runs the commands over the source tree with fresh options, so the counts cover this run
    // alone. The summary is copied before returning, also after a failure, because tests check
    // `failed` as well as `built`.
    bool Build()
    {
        BuildOptions options;
        AddResourceBuildCommands(options);
        const bool ok = RunResourceBuild(options, source.c_str(), output.c_str(), nullptr);
        summary = options.summary;
        return ok;
    }

    // The `.tex` file's descriptor (its pixels in bytes).
    bool ReadTex(const std::string& name, ImageInfo& info)
    {
        // The bytes live in the fixture because the descriptor points into them. A second ReadTex
        // replaces them, so an ImageInfo from an earlier call must not be used afterwards. A
        // missing file reads as empty and gives false before any parsing.
        bytes = tool_test::ReadFile(Out(name));
        return !bytes.empty() && info.ParseTex(bytes.data(), bytes.size(), name.c_str());
    }

    fs::path root;
    std::string source;
    std::string output;
    // Counts of the latest Build only.
    BuildSummary summary;
    Bytes bytes;
};

// --- Textures ------------------------------------------------------------------------------

struct TextureCase {
    const char* name;
    const char* keys;  // after "src picture.png"
    int format;
    int clamp;
    int minFilter;
    int magFilter;
    int mipFilter;
    // Levels expected in the file. The 256 x 256 picture has 9 in a full chain: 256, 128, 64, 32,
    // 16, 8, 4, 2, 1.
    int levels;
    int anisotropy;
    const char* line;  // a line logged, or null
};

// Runs one script per row and compares the descriptor. A missing format gives DXT1, while an
// unknown word gives RGB with a logged line and the build still succeeds. Words are matched
// whatever their case, `mipFilter none` leaves one level, and a level count above the chain is cut
// to it, so 12 gives 9.
TEST_F(ResourceCommandsTest, TextureKeysAndTheirDefaults)
{
    const std::vector<TextureCase> cases = {
        {"only src", "", IF_DXT1, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR, 9, 1, nullptr},
        {"no mipmaps", "    mipFilter none\n", IF_DXT1, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_NONE, 1, 1, nullptr},
        {"rgba in capitals", "    format RGBA\n", IF_RGBA, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR, 9, 1, nullptr},
        {"unknown format", "    format foo\n", IF_RGB, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR, 9, 1,
         "unknown image format: foo"},
        {"every key", "    format luminance\n    clamp Edge\n    minFilter nearest\n    magFilter none\n"
                      "    mipFilter nearest\n    maxAnisotropy 4\n",
         IF_LUMINANCE, IC_EDGE, IFT_NEAREST, IFT_NONE, IFT_NEAREST, 9, 4, nullptr},
        // One level with its mip filter kept, for a picture whose chain the game builds.
        {"one level", "    levels 1\n", IF_DXT1, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR, 1, 1, nullptr},
        {"the first three levels", "    levels 3\n", IF_DXT1, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR, 3, 1,
         nullptr},
        {"levels 0: all", "    levels 0\n", IF_DXT1, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR, 9, 1, nullptr},
        {"more levels than the chain has", "    levels 12\n", IF_DXT1, IC_NONE, IFT_LINEAR, IFT_LINEAR, IFT_LINEAR,
         9, 1, nullptr},
    };
    PutPng("picture.png", 256, 256);
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Picture and script are both dated an hour back, so the texture of the row before would
        // be newer than either. Without it gone, the build could skip the command and `built`
        // would not be 1.
        fs::remove_all(output);
        Script(std::string("texture\n    src picture.png\n") + c.keys);
        // A new capture for each row, so a line logged by an earlier row cannot satisfy this one.
        LogCapture log;
        ASSERT_TRUE(Build()) << log.All();
        EXPECT_EQ(summary.built, 1);
        ImageInfo info;
        ASSERT_TRUE(ReadTex("picture.tex", info));
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.clamp, c.clamp);
        EXPECT_EQ(info.minFilter, c.minFilter);
        EXPECT_EQ(info.magFilter, c.magFilter);
        EXPECT_EQ(info.mipFilter, c.mipFilter);
        EXPECT_EQ(info.levels, c.levels);
        EXPECT_EQ(info.maxAnisotropy, c.anisotropy);
        EXPECT_EQ(info.width, 256);
        EXPECT_EQ(info.faces, 1);
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line)) << log.All();
        }
    }
}

// A picture kept as it is drawn: one level of rgba holds the very pixels of its source, alpha
// included.
TEST_F(ResourceCommandsTest, OneLevelOfRgbaKeepsTheSourcePixels)
{
    Image drawn;
    drawn.Init(64, 32, 1, 1, IF_RGBA);
    // A row is 64 * 4 = 256 bytes, and `i * 7` repeats every 256, so alone it would make all rows
    // alike. `i / 256` adds the row number: the first byte is 0 in row 0 and 1 in row 1, so
    // flipped or shifted rows show.
    for (std::size_t i = 0; i < drawn.GetChainSize(); ++i)
        drawn.info.data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    ASSERT_TRUE(drawn.SaveTga(Src("picture.tga").c_str()));
    Age("picture.tga");
    Script("texture\n    src picture.tga\n    format rgba\n    levels 1\n");
    ASSERT_TRUE(Build());
    ImageInfo info;
    ASSERT_TRUE(ReadTex("picture.tex", info));
    const Image& picture = drawn;
    ASSERT_EQ(info.levels, 1);
    // Sizes must agree before the memcmp, which would otherwise read past the shorter buffer. Here
    // both are 64 * 32 * 4 = 8192 bytes.
    ASSERT_EQ(info.GetDataSize(), picture.GetChainSize());
    EXPECT_EQ(std::memcmp(info.data, picture.info.data, info.GetDataSize()), 0);
}

TEST_F(ResourceCommandsTest, LevelsThatAreNoCountFailTheCommand)
{
    PutPng("picture.png", 64, 64);
    // One value for each way to be wrong: below the range, no digits, digits followed by a letter,
    // and one above the limit of 32. A number in range but longer than the chain is no error.
    for (const char* levels : {"-1", "many", "2x", "33"}) {
        SCOPED_TRACE(levels);
        Script(std::string("texture\n    src picture.png\n    levels ") + levels + "\n");
        LogCapture log;
        EXPECT_FALSE(Build());
        EXPECT_EQ(summary.failed, 1);
        EXPECT_TRUE(log.HasPrefix("Texture levels must be a number from 0 (all) to 32; levels=")) << log.All();
        // No pass of the loop succeeds, so the output needs no clearing between them.
        EXPECT_FALSE(fs::exists(Out("picture.tex")));
    }
}

TEST_F(ResourceCommandsTest, AnUnreadableImageWritesNothingOverTheGoodTexture)
{
    PutPng("picture.png", 64, 64);
    Script("texture\n    src picture.png\n");
    ASSERT_TRUE(Build());
    // Kept as a copy of the contents, to compare byte for byte after the failed build. It must not
    // be empty: a missing file also reads as empty, and two missing files would compare equal.
    const Bytes good = tool_test::ReadFile(Out("picture.tex"));
    ASSERT_FALSE(good.empty());

    Put("picture.png", "this is no PNG file");
    // Put has just dated the broken picture an hour back, older than the good texture. It has to
    // be newer, or the build would take the texture for up to date and never try to load the
    // picture.
    fs::last_write_time(Src("picture.png"), fs::file_time_type::clock::now() + std::chrono::minutes(1));
    LogCapture log;
    EXPECT_FALSE(Build());
    EXPECT_EQ(summary.failed, 1);
    EXPECT_TRUE(log.HasPrefix("Could not load texture: ")) << log.All();
    EXPECT_EQ(tool_test::ReadFile(Out("picture.tex")), good);
}

TEST_F(ResourceCommandsTest, ACubeMapHoldsSixFacesAndRebuildsWhenOneChanges)
{
    const char* faces[] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    // Each face gets its own shade, 0 to 200 in steps of 40, so the comparison below can tell
    // which picture landed in which face.
    for (int f = 0; f < 6; ++f)
        PutPng(std::string("sky_") + faces[f] + ".png", 16, 16, f * 40);
    // The build puts each face name in place of `%s`. No clamp is given, yet edge clamping is
    // expected below: a cube map's default differs from a plain texture's, which is none.
    Script("cubeTexture\n    src sky_%s.png\n    dest sky.tex\n    format rgba\n");
    ASSERT_TRUE(Build());
    EXPECT_EQ(summary.built, 1);
    ImageInfo info;
    ASSERT_TRUE(ReadTex("sky.tex", info));
    EXPECT_EQ(info.faces, 6);
    EXPECT_EQ(info.format, IF_RGBA);
    // 16, 8, 4, 2, 1.
    EXPECT_EQ(info.levels, 5);
    EXPECT_EQ(info.clamp, IC_EDGE);
    // Face by face, each with its whole chain: face f's level 0 is that face's picture.
    const std::size_t chain = info.GetChainSize();
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(faces[f]);
        Image face;
        face.LoadPng(Src(std::string("sky_") + faces[f] + ".png").c_str());
        Image rgba;
        // Brings the loaded picture to the format the script asked for, so the bytes can be
        // compared whatever layout LoadPng gives.
        rgba.ConvertFormat(face, IF_RGBA);
        // Faces lie one whole chain apart. In rgba that is 1024 + 256 + 64 + 16 + 4 = 1364 bytes,
        // so face 2 starts at 2728. The first 1024 bytes of each, its level 0, are compared.
        EXPECT_EQ(std::memcmp(info.data + f * chain, rgba.info.data, 16 * 16 * 4), 0);
    }

    // Nothing has changed and every source is an hour old, so the command must be skipped.
    ASSERT_TRUE(Build());
    EXPECT_EQ(summary.upToDate, 1);
    // Only the date of one face moves, not its pixels. A minute ahead makes it clearly newer than
    // the output written a moment ago, however coarse the file times are.
    fs::last_write_time(Src("sky_negy.png"), fs::file_time_type::clock::now() + std::chrono::minutes(1));
    ASSERT_TRUE(Build());
    EXPECT_EQ(summary.built, 1);
}

TEST_F(ResourceCommandsTest, CubeMapsRefuseBadPatternsAndFacesThatDiffer)
{
    const char* faces[] = {"posx", "negx", "posy", "negy", "posz", "negz"};
    for (int f = 0; f < 6; ++f)
        PutPng(std::string("sky_") + faces[f] + ".png", 16, 16);
    PutPng("odd_posx.png", 16, 16);
    // Starts at 1 because posx was written just above. Face 3, negy, is 8 wide instead of 16, so
    // this set has all six files and one that does not match.
    for (int f = 1; f < 6; ++f)
        PutPng(std::string("odd_") + faces[f] + ".png", f == 3 ? 8 : 16, 16);
    struct Case {
        const char* src;
        const char* line;
    };
    // The first four patterns fail on their own: a wrong conversion, two of them, `%n`, and none
    // at all. The last is a good pattern, so it gets as far as loading the faces and fails on
    // their sizes.
    const Case cases[] = {
        {"sky_%d.png", "Cube map source needs one '%s' for the face name and no other '%'; src=sky_%d.png"},
        {"sky_%s%s.png", "Cube map source needs one '%s' for the face name and no other '%'; src=sky_%s%s.png"},
        {"sky_%n.png", "Cube map source needs one '%s' for the face name and no other '%'; src=sky_%n.png"},
        {"sky.png", "Cube map source needs one '%s' for the face name and no other '%'; src=sky.png"},
        {"odd_%s.png", "Cube map faces differ in size or levels; face="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        Script(std::string("cubeTexture\n    src ") + c.src + "\n    dest cube.tex\n");
        LogCapture log;
        EXPECT_FALSE(Build());
        EXPECT_TRUE(log.HasPrefix(c.line)) << log.All();
        EXPECT_FALSE(fs::exists(Out("cube.tex")));
    }
    // The pattern is good and its faces exist, so only the missing key can fail the command. A
    // plain texture takes its output name from its source, but a cube map must be given one.
    Script("cubeTexture\n    src sky_%s.png\n");
    LogCapture log;
    EXPECT_FALSE(Build());
    EXPECT_TRUE(log.Has("Command 'cubeTexture' is missing 'dest'")) << log.All();
}

// --- Sounds ------------------------------------------------------------------------------

// A mono or stereo WAVE source of frames frames, every sample at value (8-bit unsigned or
// 16-bit signed).
Bytes Wave(int bits, int channels, int frames, int value)
{
    Bytes data;
    for (int i = 0; i < frames * channels; ++i) {
        if (bits == 8) {
            data.push_back(static_cast<unsigned char>(value));
        } else {
            // Low byte first, as WAVE data requires. A negative value comes out in two's
            // complement: -3200 is 0xF380, written as 80 F3.
            data.push_back(static_cast<unsigned char>(value & 0xff));
            data.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
        }
    }
    auto u32 = [](Bytes& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [](Bytes& b, unsigned v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    Bytes file{'R', 'I', 'F', 'F'};
    // The size of what follows this field: 4 for `WAVE`, 24 for the format chunk with its header,
    // 8 for the data chunk's header, then the samples. 100 stereo frames of 16 bits are 400 bytes,
    // so 436 is written and the file is 444 long.
    u32(file, static_cast<std::uint32_t>(4 + 24 + 8 + data.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(file, 16);
    // Format tag 1 is plain PCM.
    u16(file, 1);
    u16(file, channels);
    u32(file, 22050);
    // Bytes per second, then bytes per frame: 16-bit stereo gives 88200 and 4.
    u32(file, 22050 * channels * bits / 8);
    u16(file, channels * bits / 8);
    u16(file, bits);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    // The samples are the last chunk and no pad byte follows, so their size must be even. Tests
    // rely on this order: the samples are the tail of the file, and this size field is at offset
    // 40.
    u32(file, static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Sample c of frame f of a sound file's data.
int SampleAt(const SoundFile& sound, int f, int c)
{
    // Channels are interleaved, so the right channel of frame 50 in stereo is sample 101. An 8-bit
    // sample is returned unsigned as stored, with silence at 128.
    const std::size_t index = std::size_t(f) * sound.channels + c;
    if (sound.bitsPerSample == 8)
        return sound.data[index];
    std::int16_t s;
    // Copied rather than read through a cast pointer, because the data may start at an address not
    // aligned for 16 bits.
    std::memcpy(&s, sound.data + 2 * index, 2);
    return s;
}

TEST_F(ResourceCommandsTest, SoundsFadeInAndOut)
{
    struct Case {
        const char* name;
        int bits;
        int channels;
        int frames;
        int value;
        // The level a fade runs to: 128 for unsigned 8-bit samples, 0 for signed 16-bit ones.
        // Fades scale the distance from it, not the raw value.
        int silence;
    };
    const Case cases[] = {
        {"8-bit mono", 8, 1, 100, 255, 128},
        {"16-bit stereo", 16, 2, 100, 1000, 0},
        {"16-bit of 10 frames", 16, 1, 10, -3200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(output);
        // The extension in capitals must still give `horn.snd`.
        PutBytes("horn.WAV", Wave(c.bits, c.channels, c.frames, c.value));
        Script("sound\n    src horn.WAV\n");
        LogCapture log;
        ASSERT_TRUE(Build()) << log.All();
        const Bytes file = tool_test::ReadFile(Out("horn.snd"));
        SoundFile sound;
        ASSERT_TRUE(sound.Read(file.data(), file.size()));
        EXPECT_EQ(sound.rate, 22050u);
        EXPECT_EQ(sound.bitsPerSample, c.bits);
        EXPECT_EQ(sound.channels, c.channels);
        ASSERT_EQ(sound.length, std::uint32_t(c.frames * c.channels * c.bits / 8));
        const int amplitude = c.value - c.silence;
        for (int ch = 0; ch < c.channels; ++ch) {
            EXPECT_EQ(SampleAt(sound, 0, ch), c.silence);
            EXPECT_EQ(SampleAt(sound, c.frames - 1, ch), c.silence);
            // Each fade covers 32 frames, so from 64 frames on the two do not overlap and can be
            // checked apart. For the 8-bit case the amplitude is 255 - 128 = 127: frame 16 gives
            // 127 * 16 / 32 = 63, so 191, and frame 98, one from the end, gives 3, so 131.
            if (c.frames >= 64) {
                EXPECT_EQ(SampleAt(sound, 16, ch), amplitude * 16 / 32 + c.silence);
                EXPECT_EQ(SampleAt(sound, 50, ch), c.value);  // untouched between the fades
                EXPECT_EQ(SampleAt(sound, c.frames - 2, ch), amplitude * 1 / 32 + c.silence);
            } else {
                // Both fades over the same frames: frame f scaled by f / 32, then by (n - 1 - f) / 32.
                for (int f = 0; f < c.frames; ++f)
                    EXPECT_EQ(SampleAt(sound, f, ch), amplitude * f / 32 * (c.frames - 1 - f) / 32 + c.silence) << f;
            }
        }
    }
}

// A loop keeps both its ends: faded, it would dip to silence at every turn.
TEST_F(ResourceCommandsTest, ALoopSoundKeepsItsEnds)
{
    struct Case {
        const char* name;
        int bits;
        const char* fade;
        bool faded;
        const char* line;
    };
    // Only the word `none`, in any case, turns the fades off. An unknown word is logged and the
    // sound is faded as by default, without failing the build.
    const Case cases[] = {
        {"16-bit, none", 16, "none", false, nullptr},
        {"8-bit, NONE", 8, "NONE", false, nullptr},
        {"16-bit, inOut", 16, "inOut", true, nullptr},
        {"16-bit, an unknown word", 16, "sometimes", true, "unknown fade type: sometimes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(output);
        // Constant levels away from silence, so a fade is sure to change the ends.
        const Bytes wave = Wave(c.bits, 1, 100, c.bits == 8 ? 200 : 1000);
        PutBytes("engine.wav", wave);
        Script(std::string("sound\n    src engine.wav\n    fade ") + c.fade + "\n");
        LogCapture log;
        ASSERT_TRUE(Build()) << log.All();
        const Bytes file = tool_test::ReadFile(Out("engine.snd"));
        SoundFile sound;
        ASSERT_TRUE(sound.Read(file.data(), file.size()));
        const Bytes samples(sound.data, sound.data + sound.length);
        // Wave puts the samples last, so the tail of the file is what went in. This local hides
        // the fixture's source folder for the rest of the loop body.
        const Bytes source(wave.end() - std::ptrdiff_t(sound.length), wave.end());
        EXPECT_EQ(samples == source, !c.faded);
        EXPECT_EQ(SampleAt(sound, 0, 0), c.faded ? (c.bits == 8 ? 128 : 0) : (c.bits == 8 ? 200 : 1000));
        if (c.line) {
            EXPECT_TRUE(log.Has(c.line)) << log.All();
        }
    }
}

TEST_F(ResourceCommandsTest, ASoundThatDoesNotReadWritesNothing)
{
    // One stereo frame of 16 bits, 4 data bytes.
    Bytes wave = Wave(16, 2, 1, 0);
    wave.insert(wave.end(), {0, 0});  // 6 data bytes: one and a half frames
    // The data chunk's size, from 4 to 6. The RIFF size at offset 4 grows by the same 2 in the
    // next line, so the file is consistent except for the half frame.
    wave[40] = 6;
    wave[4] += 2;
    PutBytes("bad.wav", wave);
    Script("sound\n    src bad.wav\n");
    LogCapture log;
    EXPECT_FALSE(Build());
    EXPECT_TRUE(log.Has("invalid 'data' chunk size")) << log.All();
    EXPECT_FALSE(fs::exists(Out("bad.snd")));
}

// --- Data and movies -------------------------------------------------------------------

TEST_F(ResourceCommandsTest, DataFilesAreBroughtIntoLineWithTheirType)
{
    fs::create_directories(root / "src" / "Data");
    // The build looks up types here. `Thing` has a `size` with default 7, which none of the
    // sources below gives, so finding it in an output proves the type was applied.
    Put("Data/type.g", "number number\nstring string\nThing\n    struct\n        field ( name size, type number, default 7 )\n"
                       "        field ( name name, type string, default plain )\n");
    Put("known.g", "#? contents Thing\nname red\n");
    Put("unknown.g", "#? contents Nothing\nname red\n");
    Put("bare.g", "name red\n");
    // Three commands in one script, hence three built: an unknown type or none at all is no
    // failure.
    Script("data\n    src known.g\ndata\n    src unknown.g\ndata\n    src bare.g\n");
    LogCapture log;
    ASSERT_TRUE(Build()) << log.All();
    EXPECT_EQ(summary.built, 3);
    DataNode known;
    ASSERT_TRUE(known.LoadFile(Out("known.g").c_str()));
    EXPECT_STREQ(known.GetString("name", ""), "red");
    // -1 would mean the field is absent; 7 can only come from the type's default.
    EXPECT_EQ(known.GetInt("size", -1), 7) << log.All();
    for (const char* name : {"unknown.g", "bare.g"}) {
        SCOPED_TRACE(name);
        DataNode other;
        ASSERT_TRUE(other.LoadFile(Out(name).c_str()));
        EXPECT_STREQ(other.GetString("name", ""), "red");
        EXPECT_EQ(other.Find("size"), nullptr);
        // Written as text, never scrambled.
        const Bytes text = tool_test::ReadFile(Out(name));
        EXPECT_NE(std::string(text.begin(), text.end()).find("name red"), std::string::npos);
    }
}

// Every data file the build writes, made ("data") or copied ("file"), starts with the check line
// of what follows it, so the game can tell it from a copy cut or changed afterwards. A copy keeps
// the source's text (less a byte-order mark); a scrambled file keeps its tag in front.
TEST_F(ResourceCommandsTest, DataFilesAreWrittenUnderTheirCheckLine)
{
    Put("made.g", "name red\n");
    // Starts with a UTF-8 byte-order mark and has CRLF line ends: the copy must drop the first and
    // keep the second.
    Put("copied.g", "\xEF\xBB\xBFname blue\r\n    size 3\r\n");
    Put("scrambled.g", "ecd\x01\x02\x03");
    Put("notes.txt", "name green\n");
    Script("data\n    src made.g\nfile\n    src copied.g\nfile\n    src scrambled.g\nfile\n    src notes.txt\n");
    LogCapture log;
    ASSERT_TRUE(Build()) << log.All();
    for (const char* name : {"made.g", "copied.g"}) {
        SCOPED_TRACE(name);
        const Bytes built = tool_test::ReadFile(Out(name));
        const std::string text(built.begin(), built.end());
        const DataCheck check = CheckBuiltData(text.data(), text.size());
        EXPECT_EQ(check.result, DataCheckResult::Intact);
        // Computes the line again from the text after it and expects the same characters, so the
        // line depends on nothing but that text.
        EXPECT_EQ(text.substr(0, check.lineLength), MakeDataCheckLine(text.substr(check.lineLength)));
        DataNode document;
        EXPECT_TRUE(document.LoadFile(Out(name).c_str()));
        ASSERT_NE(document.FirstChild(), nullptr);
        EXPECT_TRUE(document.FirstChild()->LeadingComment().empty()) << "the check line is not the first node's comment";
    }
    const Bytes copied = tool_test::ReadFile(Out("copied.g"));
    const std::string copiedText(copied.begin(), copied.end());
    EXPECT_EQ(copiedText.substr(CheckBuiltData(copiedText.data(), copiedText.size()).lineLength),
              "name blue\r\n    size 3\r\n");
    const Bytes scrambled = tool_test::ReadFile(Out("scrambled.g"));
    // Compared whole: a check line in front would push the `ecd` tag from the start of the file.
    // The text file below gets no line either, since it is no data file.
    EXPECT_EQ(std::string(scrambled.begin(), scrambled.end()), "ecd\x01\x02\x03");
    const Bytes notes = tool_test::ReadFile(Out("notes.txt"));
    EXPECT_EQ(std::string(notes.begin(), notes.end()), "name green\n");
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(ResourceCommandsTest, MoviesAreTheConvertersOutput)
{
    tool_test::TestAviShape shape;
    // Few frames, because each one is really encoded.
    shape.frames = 6;
    const tool_test::TestAvi avi = tool_test::MakeTestAvi(shape);
    PutBytes("intro.avi", avi.file);
    Script("movie\n    src intro.avi\n");
    ASSERT_TRUE(Build());
    EXPECT_EQ(summary.built, 1);
    AviConverter converter;
    // Converts the same source directly, into a file beside `out`, so the build's result has
    // something to match that did not pass through the command.
    ASSERT_TRUE(converter.Convert(Src("intro.avi").c_str(), (root / "direct.qvm").c_str(), -1, -1));
    const Bytes built = tool_test::ReadFile(Out("intro.qvm"));
    // Without this, two files that were never written would both read as empty and compare equal.
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built, tool_test::ReadFile((root / "direct.qvm").string()));

    Put("broken.avi", "RIFF nothing of a movie");
    // Replaces the first script, so only the broken movie is built. Its source has the RIFF tag
    // and nothing usable after it.
    Script("movie\n    src broken.avi\n");
    LogCapture log;
    EXPECT_FALSE(Build());
    EXPECT_TRUE(log.Has("optimizing " + Src("broken.avi") + " failed!")) << log.All();
    EXPECT_FALSE(fs::exists(Out("broken.qvm")));
}

}  // namespace
