// The program cache on Mesa: loading, combined files, compile errors, binding, the flat fallback,
// and every program file the game ships.

#include "render/Program.h"
#include "render/RenderDevice.h"
#include "tests/support/TestPaths.h"

#include "core/Error.h"
#include "tests/render/RenderTestSupport.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using render_test::LogCapture;
using render_test::WriteResource;

namespace {

constexpr const char* kVertexProgram =
    "!!ARBvp1.0\n"
    "OPTION ARB_position_invariant;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";
constexpr const char* kFragmentProgram =
    "!!ARBfp1.0\n"
    "MOV result.color, fragment.color;\n"
    "END\n";

constexpr const char* kOtherVertexProgram =
    "!!ARBvp1.0\n"
    "OPTION ARB_position_invariant;\n"
    "MOV result.color, vertex.color.zyxw;\n"
    "END\n";

// A pair that paints every fragment one colour, whatever the vertex colour says.
std::string SolidColourPair(const char* rgba)
{
    return std::string(kVertexProgram) + "!!ARBfp1.0\nMOV result.color, {" + rgba + "};\nEND\n";
}

GLint BoundProgram(GLenum target)
{
    GLint id = 0;
    gl.GetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &id);
    return id;
}

class ProgramCacheTest : public render_test::GlTest {
protected:
    // Binds the pair and fills the picture with it (vertex colour blue); the centre pixel.
    std::vector<std::uint8_t> DrawWith(const ProgramPair& pair)
    {
        gl.Viewport(0, 0, kSize, kSize);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        cache->Bind(pair);
        gl.Color4f(0.0f, 0.0f, 1.0f, 1.0f);
        gl.Begin(GL_QUADS);
        gl.Vertex2f(-1.0f, -1.0f);
        gl.Vertex2f(1.0f, -1.0f);
        gl.Vertex2f(1.0f, 1.0f);
        gl.Vertex2f(-1.0f, 1.0f);
        gl.End();
        cache->Unbind();
        return render_test::ReadPixel(kSize / 2, kSize / 2);
    }

    void SetUp() override
    {
        GlTest::SetUp();
        cache = std::make_unique<ProgramCache>(device);
    }
    void TearDown() override
    {
        cache.reset();
        GlTest::TearDown();
    }

    std::unique_ptr<ProgramCache> cache;
};

}  // namespace

TEST(ProgramTextTest, EachTargetFindsItsOwnProgramInACombinedFile)
{
    // The fragment program first, text before and between the two.
    const std::string text = std::string("# both programs\n") + kFragmentProgram + "\n# then\n" + kVertexProgram + "trailing";
    EXPECT_EQ(ProgramCache::FindProgramText(ProgramCache::kVertexTarget, text.c_str()),
              std::string_view(kVertexProgram, std::strlen(kVertexProgram) - 1));
    EXPECT_EQ(ProgramCache::FindProgramText(ProgramCache::kFragmentTarget, text.c_str()),
              std::string_view(kFragmentProgram, std::strlen(kFragmentProgram) - 1));
}

TEST(ProgramTextTest, TheFirstEndEndsTheProgramEvenInAComment)
{
    const char* text = "!!ARBfp1.0\n# see the END of this\nMOV result.color, fragment.color;\nEND\n";
    EXPECT_EQ(ProgramCache::FindProgramText(ProgramCache::kFragmentTarget, text), "!!ARBfp1.0\n# see the END");
}

TEST(ProgramTextTest, AMissingHeaderOrEndGivesAnEmptyText)
{
    const char* noHeader = "MOV result.color, fragment.color;\nEND\n";
    const char* noEnd = "!!ARBvp1.0\nMOV result.color, vertex.color;\n";
    const std::string_view a = ProgramCache::FindProgramText(ProgramCache::kFragmentTarget, noHeader);
    EXPECT_EQ(a.data(), noHeader);
    EXPECT_EQ(a.size(), 0u);
    const std::string_view b = ProgramCache::FindProgramText(ProgramCache::kVertexTarget, noEnd);
    EXPECT_EQ(b.data(), noEnd);
    EXPECT_EQ(b.size(), 0u);
    // A vertex program does not count as the fragment program of a file.
    EXPECT_EQ(ProgramCache::FindProgramText(ProgramCache::kFragmentTarget, kVertexProgram).size(), 0u);
}

TEST_F(ProgramCacheTest, TheSameFileTwiceIsOneProgramAndTheOtherTargetAnother)
{
    WriteResource("Test/Pair.vfp", std::string(kVertexProgram) + kFragmentProgram);
    ShaderProgram* vertex = cache->Load(ProgramCache::kVertexTarget, "Test/Pair.vfp");
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(cache->Load(ProgramCache::kVertexTarget, "Test/Pair.vfp"), vertex);
    ShaderProgram* fragment = cache->Load(ProgramCache::kFragmentTarget, "Test/Pair.vfp");
    ASSERT_NE(fragment, nullptr);
    EXPECT_NE(fragment, vertex);
    EXPECT_NE(fragment->id, vertex->id);
    EXPECT_EQ(vertex->fileName, "Test/Pair.vfp");
    EXPECT_EQ(cache->GetProgramCount(ProgramCache::kVertexTarget), 1u);
    EXPECT_EQ(cache->GetProgramCount(ProgramCache::kFragmentTarget), 1u);
    // Names are compared exactly: another spelling is another program (the file system finds the
    // file whatever the case).
    ShaderProgram* other = cache->Load(ProgramCache::kVertexTarget, "Test/pair.vfp");
    EXPECT_NE(other, vertex);
    EXPECT_EQ(cache->GetProgramCount(ProgramCache::kVertexTarget), other ? 2u : 1u);
}

TEST_F(ProgramCacheTest, AFragmentFirstCombinedFileCompilesForBothTargets)
{
    WriteResource("Test/Reversed.vfp", std::string("# fragment first\n") + kFragmentProgram + kVertexProgram);
    LogCapture log;
    EXPECT_NE(cache->Load(ProgramCache::kVertexTarget, "Test/Reversed.vfp"), nullptr);
    EXPECT_NE(cache->Load(ProgramCache::kFragmentTarget, "Test/Reversed.vfp"), nullptr);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ProgramCacheTest, AMissingFileIsNullAndIsTriedAgainLater)
{
    std::filesystem::remove("Resource/Test/Later.vfp");
    LogCapture log;
    EXPECT_EQ(cache->Load(ProgramCache::kVertexTarget, "Test/Later.vfp"), nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Failed to open file: Resource/Test/Later.vfp"}));
    WriteResource("Test/Later.vfp", kVertexProgram);
    EXPECT_NE(cache->Load(ProgramCache::kVertexTarget, "Test/Later.vfp"), nullptr);
}

TEST_F(ProgramCacheTest, ACompileErrorLogsTheRestOfAShortProgram)
{
    // The error is at the unknown instruction; less than 127 characters follow it.
    const std::string text = "!!ARBfp1.0\nFOO result.color, fragment.color;\nEND\n";
    WriteResource("Test/Broken.vfp", text);
    LogCapture log;
    EXPECT_EQ(cache->Load(ProgramCache::kFragmentTarget, "Test/Broken.vfp"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    const std::string line = log.Errors()[0];
    const std::size_t at = line.find(" at ");
    ASSERT_NE(at, std::string::npos) << line;
    const int position = std::stoi(line.substr(at + 4));
    ASSERT_GE(position, 0);
    ASSERT_LT(static_cast<std::size_t>(position), text.size());
    const std::string program = text.substr(0, text.size() - 1);  // through "END"
    EXPECT_EQ(line.substr(0, 13), "Shader error ");
    EXPECT_NE(line.find(" in Test/Broken.vfp\n"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.find('\n') + 1), program.substr(static_cast<std::size_t>(position))) << line;
    EXPECT_EQ(cache->GetProgramCount(ProgramCache::kFragmentTarget), 0u);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProgramCacheTest, ACompileErrorQuotesAtMost127Characters)
{
    std::string text = "!!ARBvp1.0\nBAD result.color;\n";
    for (int i = 0; i < 20; ++i)
        text += "MOV result.color, vertex.color;\n";
    text += "END\n";
    WriteResource("Test/Long.vp", text);
    LogCapture log;
    EXPECT_EQ(cache->Load(ProgramCache::kVertexTarget, "Test/Long.vp"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    const std::string line = log.Errors()[0];
    const std::size_t at = line.find(" at ");
    ASSERT_NE(at, std::string::npos) << line;
    const std::size_t position = static_cast<std::size_t>(std::stoi(line.substr(at + 4)));
    const std::string excerpt = line.substr(line.find('\n') + 1);
    EXPECT_EQ(excerpt, text.substr(position, ProgramCache::kErrorExcerptLength));
}

TEST_F(ProgramCacheTest, AFileWithoutTheTargetsHeaderDoesNotCompile)
{
    WriteResource("Test/VertexOnly.vp", kVertexProgram);
    LogCapture log;
    EXPECT_EQ(cache->Load(ProgramCache::kFragmentTarget, "Test/VertexOnly.vp"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("Shader error ", 0), 0u);
}

TEST_F(ProgramCacheTest, BindSkipsWhatIsBoundAndRebindsAfterALoad)
{
    WriteResource("Test/Pair.vfp", std::string(kVertexProgram) + kFragmentProgram);
    // Texts of their own: the same text would share the programs above and compile nothing.
    WriteResource("Test/Other.vfp", std::string(kOtherVertexProgram) + "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n");
    ProgramPair pair{cache->Load(ProgramCache::kVertexTarget, "Test/Pair.vfp"),
                     cache->Load(ProgramCache::kFragmentTarget, "Test/Pair.vfp")};
    ASSERT_NE(pair.vertex, nullptr);
    ASSERT_NE(pair.fragment, nullptr);

    render_test::GlCallCounter calls;
    calls.Watch<&GlEntryPoints::BindProgramARB>("BindProgramARB");
    device->CurrentFrameStats().programChanges = 0;
    cache->Bind(pair);
    EXPECT_EQ(calls["BindProgramARB"], 2);
    EXPECT_EQ(BoundProgram(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(pair.vertex->id));
    EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(pair.fragment->id));
    EXPECT_TRUE(gl.IsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(gl.IsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    cache->Bind(pair);
    EXPECT_EQ(calls["BindProgramARB"], 2);
    EXPECT_EQ(device->CurrentFrameStats().programChanges, 1u);

    // Loading binds the new program, so the cache no longer trusts what it knew.
    ASSERT_NE(cache->Load(ProgramCache::kVertexTarget, "Test/Other.vfp"), nullptr);
    EXPECT_EQ(cache->GetBoundVertexId(), 0u);
    EXPECT_EQ(cache->GetBoundFragmentId(), 0u);
    calls.Reset();
    cache->Bind(pair);
    EXPECT_EQ(calls["BindProgramARB"], 2);
    EXPECT_EQ(BoundProgram(GL_VERTEX_PROGRAM_ARB), static_cast<GLint>(pair.vertex->id));
    EXPECT_EQ(device->CurrentFrameStats().programChanges, 2u);

    // Only the fragment program differs: one bind, one change.
    ProgramPair mixed{pair.vertex, cache->Load(ProgramCache::kFragmentTarget, "Test/Other.vfp")};
    cache->Bind(pair);
    calls.Reset();
    cache->Bind(mixed);
    EXPECT_EQ(calls["BindProgramARB"], 1);
    cache->Unbind();
    EXPECT_FALSE(gl.IsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(gl.IsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

TEST_F(ProgramCacheTest, APairWithANullProgramIsNeverBound)
{
    WriteResource("Test/Pair.vfp", std::string(kVertexProgram) + kFragmentProgram);
    ShaderProgram* vertex = cache->Load(ProgramCache::kVertexTarget, "Test/Pair.vfp");
    LogCapture log;
    render_test::GlCallCounter calls;
    calls.Watch<&GlEntryPoints::BindProgramARB>("BindProgramARB");
    cache->Bind(ProgramPair{vertex, nullptr});
    EXPECT_EQ(calls["BindProgramARB"], 0);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ProgramCacheTest, APairThatFailsStandsWhollyOnTheFlatProgram)
{
    WriteResource("Test/Pair.vfp", std::string(kVertexProgram) + kFragmentProgram);
    std::filesystem::remove("Resource/Test/Missing.fp");
    std::unique_ptr<ProgramPair> pair(cache->LoadPair("Test/Pair.vfp", "Test/Missing.fp"));
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(pair->vertex, nullptr);
    ASSERT_NE(pair->fragment, nullptr);
    EXPECT_EQ(pair->vertex->fileName, ProgramCache::kFlatProgramFile);
    EXPECT_EQ(pair->fragment->fileName, ProgramCache::kFlatProgramFile);

    std::unique_ptr<ProgramPair> good(cache->LoadPair("Test/Pair.vfp", "Test/Pair.vfp"));
    EXPECT_EQ(good->vertex->fileName, "Test/Pair.vfp");
    EXPECT_EQ(good->fragment->fileName, "Test/Pair.vfp");
}

// A pair is only named at its load: the driver compiles it at its first draw, which paints
// with it; the second draw compiles nothing more.
TEST_F(ProgramCacheTest, APairIsCompiledAtItsFirstDrawAndDrawsWithIt)
{
    WriteResource("Test/Red.vfp", SolidColourPair("1, 0, 0, 1"));
    std::unique_ptr<ProgramPair> pair(cache->LoadPair("Test/Red.vfp", "Test/Red.vfp"));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->fragment->fileName, "Test/Red.vfp");
    EXPECT_EQ(pair->vertex->id, 0u);
    EXPECT_EQ(pair->fragment->id, 0u);
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kFragmentTarget), 1u);  // the flat pair's

    render_test::GlCallCounter calls;
    calls.Watch<&GlEntryPoints::ProgramStringARB>("ProgramStringARB");
    EXPECT_EQ(DrawWith(*pair), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(calls["ProgramStringARB"], 2);
    EXPECT_NE(pair->fragment->id, 0u);
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kFragmentTarget), 2u);
    EXPECT_EQ(DrawWith(*pair), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(calls["ProgramStringARB"], 2);
}

// A program the driver refuses shows at its first draw: one log line, and the pair draws with
// the flat program (the vertex colour here) from then on, without compiling again.
TEST_F(ProgramCacheTest, APairRefusedAtItsFirstDrawDrawsFlat)
{
    WriteResource("Test/Refused.vfp", std::string(kVertexProgram) + "!!ARBfp1.0\nFOO result.color;\nEND\n");
    std::unique_ptr<ProgramPair> pair(cache->LoadPair("Test/Refused.vfp", "Test/Refused.vfp"));
    ASSERT_NE(pair, nullptr);
    LogCapture log;
    const std::vector<std::uint8_t> first = DrawWith(*pair);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(" in Test/Refused.vfp\n"), std::string::npos) << log.Errors()[0];
    std::unique_ptr<ProgramPair> flat(cache->LoadPair("Test/Missing.vfp", "Test/Missing.vfp"));
    EXPECT_EQ(first, DrawWith(*flat));
    const std::size_t lines = log.Errors().size();
    render_test::GlCallCounter calls;
    calls.Watch<&GlEntryPoints::ProgramStringARB>("ProgramStringARB");
    EXPECT_EQ(DrawWith(*pair), first);
    EXPECT_EQ(calls["ProgramStringARB"], 0);
    EXPECT_EQ(log.Errors().size(), lines);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A scene switch frees the programs no pair holds any more, but not those a pair or a copy of
// one (a cloned material's) still holds; a pair that comes back is compiled again and draws.
TEST_F(ProgramCacheTest, ProgramsNoPairHoldsAreFreedAndCompiledAgainWhenDrawn)
{
    WriteResource("Test/Red.vfp", SolidColourPair("1, 0, 0, 1"));
    WriteResource("Test/Green.vfp", SolidColourPair("0, 1, 0, 1"));
    std::unique_ptr<ProgramPair> red(cache->LoadPair("Test/Red.vfp", "Test/Red.vfp"));
    std::unique_ptr<ProgramPair> green(cache->LoadPair("Test/Green.vfp", "Test/Green.vfp"));
    DrawWith(*red);
    DrawWith(*green);
    std::unique_ptr<ProgramPair> greenCopy = std::make_unique<ProgramPair>(*green);
    ShaderProgram* redFragment = red->fragment;
    const GLuint redId = redFragment->id;
    ASSERT_NE(redId, 0u);
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kFragmentTarget), 3u);

    red.reset();
    green.reset();
    EXPECT_EQ(cache->ReleaseUnusedPrograms(), 2u);  // red's two programs
    EXPECT_EQ(redFragment->id, 0u);
    EXPECT_FALSE(gl.IsProgramARB(redId));
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kFragmentTarget), 2u);  // green's and the flat one
    EXPECT_EQ(DrawWith(*greenCopy), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(cache->ReleaseUnusedPrograms(), 0u);  // held by the copy, and the flat pair is kept

    red.reset(cache->LoadPair("Test/Red.vfp", "Test/Red.vfp"));
    EXPECT_EQ(red->fragment, redFragment);
    EXPECT_EQ(DrawWith(*red), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(DrawWith(*greenCopy), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    greenCopy.reset();
    red.reset();
    EXPECT_EQ(cache->ReleaseUnusedPrograms(), 4u);
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kVertexTarget), 1u);
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kFragmentTarget), 1u);
}

// Files that repeat a program's text share one GL program: compiled once, each file's pair draws
// its own colours with it, and it goes from the driver only with the last file that uses it.
TEST_F(ProgramCacheTest, ProgramsOfTheSameTextShareOneDriverProgram)
{
    // Red and Green share their vertex program; RedAgain repeats Red in other words: comments and
    // spacing, inside the programs and outside them, do not count.
    WriteResource("Test/Red.vfp", SolidColourPair("1, 0, 0, 1"));
    WriteResource("Test/Green.vfp", SolidColourPair("0, 1, 0, 1"));
    WriteResource("Test/RedAgain.vfp",
                  "# the same programs again\n"
                  "!!ARBvp1.0   # the vertex program\r\n"
                  "OPTION ARB_position_invariant;\n\n"
                  "\tMOV result.color,   vertex.color;  # as it comes\n"
                  "END\n"
                  "!!ARBfp1.0\nMOV result.color,\n    {1, 0, 0, 1};\nEND\n");
    // A program that differs in a single character is a program of its own.
    WriteResource("Test/Dim.vfp", SolidColourPair("1, 0, 0, 0.5"));
    std::unique_ptr<ProgramPair> red(cache->LoadPair("Test/Red.vfp", "Test/Red.vfp"));
    std::unique_ptr<ProgramPair> green(cache->LoadPair("Test/Green.vfp", "Test/Green.vfp"));
    std::unique_ptr<ProgramPair> again(cache->LoadPair("Test/RedAgain.vfp", "Test/RedAgain.vfp"));
    const std::size_t vertexBefore = cache->GetDriverProgramCount(ProgramCache::kVertexTarget);
    const std::size_t fragmentBefore = cache->GetDriverProgramCount(ProgramCache::kFragmentTarget);

    render_test::GlCallCounter calls;
    calls.Watch<&GlEntryPoints::ProgramStringARB>("ProgramStringARB");
    EXPECT_EQ(DrawWith(*red), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(DrawWith(*green), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(DrawWith(*again), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(calls["ProgramStringARB"], 3);  // one vertex program, two fragment programs
    EXPECT_EQ(green->vertex->id, red->vertex->id);
    EXPECT_NE(green->fragment->id, red->fragment->id);
    EXPECT_EQ(again->vertex->id, red->vertex->id);
    EXPECT_EQ(again->fragment->id, red->fragment->id);
    EXPECT_EQ(cache->GetCompiledCount(ProgramCache::kFragmentTarget), 4u);  // with the flat one
    EXPECT_EQ(cache->GetDriverProgramCount(ProgramCache::kVertexTarget), vertexBefore + 1);
    EXPECT_EQ(cache->GetDriverProgramCount(ProgramCache::kFragmentTarget), fragmentBefore + 2);
    std::unique_ptr<ProgramPair> dim(cache->LoadPair("Test/Dim.vfp", "Test/Dim.vfp"));
    cache->Bind(*dim);
    cache->Unbind();
    EXPECT_EQ(calls["ProgramStringARB"], 4);
    EXPECT_NE(dim->fragment->id, red->fragment->id);
    dim.reset();
    cache->ReleaseUnusedPrograms();

    // Red's programs go, but the driver's stay for RedAgain and Green.
    const GLuint redVertexId = red->vertex->id;
    const GLuint redFragmentId = red->fragment->id;
    red.reset();
    EXPECT_EQ(cache->ReleaseUnusedPrograms(), 2u);
    EXPECT_TRUE(gl.IsProgramARB(redVertexId));
    EXPECT_TRUE(gl.IsProgramARB(redFragmentId));
    EXPECT_EQ(DrawWith(*again), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(DrawWith(*green), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    again.reset();
    EXPECT_EQ(cache->ReleaseUnusedPrograms(), 2u);
    EXPECT_FALSE(gl.IsProgramARB(redFragmentId));
    EXPECT_TRUE(gl.IsProgramARB(redVertexId));  // Green's vertex program
    EXPECT_EQ(DrawWith(*green), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    green.reset();
    EXPECT_EQ(cache->ReleaseUnusedPrograms(), 2u);
    EXPECT_FALSE(gl.IsProgramARB(redVertexId));
    EXPECT_EQ(cache->GetDriverProgramCount(ProgramCache::kVertexTarget), vertexBefore);
    EXPECT_EQ(cache->GetDriverProgramCount(ProgramCache::kFragmentTarget), fragmentBefore);

    // Compiled again from the text when a pair comes back; the fogged forms share the same way.
    red.reset(cache->LoadPair("Test/Red.vfp", "Test/Red.vfp"));
    again.reset(cache->LoadPair("Test/RedAgain.vfp", "Test/RedAgain.vfp"));
    calls.Reset();
    cache->Bind(*red, true);
    cache->Bind(*again, true);
    cache->Unbind();
    EXPECT_EQ(calls["ProgramStringARB"], 2);  // the fogged form of each target, once
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A pair drawn only in fog compiles only its fogged forms; its plain programs wait for a draw
// without fog. A text whose fogged form the driver refuses draws plain.
TEST_F(ProgramCacheTest, APairDrawnInFogCompilesOnlyItsFoggedForms)
{
    WriteResource("Test/Red.vfp", SolidColourPair("1, 0, 0, 1"));
    std::unique_ptr<ProgramPair> red(cache->LoadPair("Test/Red.vfp", "Test/Red.vfp"));
    render_test::GlCallCounter calls;
    calls.Watch<&GlEntryPoints::ProgramStringARB>("ProgramStringARB");
    cache->Bind(*red, true);
    EXPECT_EQ(calls["ProgramStringARB"], 2);
    EXPECT_EQ(red->vertex->id, 0u);
    EXPECT_EQ(red->fragment->id, 0u);
    ASSERT_NE(red->fragment->fogged, nullptr);
    ASSERT_NE(red->fragment->fogged, red->fragment);
    EXPECT_EQ(cache->GetBoundFragmentId(), red->fragment->fogged->id);
    EXPECT_EQ(cache->GetBoundVertexId(), red->vertex->fogged->id);
    cache->Bind(*red, true);
    EXPECT_EQ(calls["ProgramStringARB"], 2);
    EXPECT_EQ(DrawWith(*red), (std::vector<std::uint8_t>{255, 0, 0, 255}));  // plain, compiled now
    EXPECT_EQ(calls["ProgramStringARB"], 4);
    EXPECT_NE(red->fragment->id, 0u);

    // The vertex program declares the temporary the fog lines add: its fogged form is refused,
    // once, and the plain one draws.
    WriteResource("Test/OwnFog.vfp",
                  "!!ARBvp1.0\nOPTION ARB_position_invariant;\nTEMP fogEye;\nMOV result.color, vertex.color;\nEND\n" +
                      std::string(kFragmentProgram));
    std::unique_ptr<ProgramPair> ownFog(cache->LoadPair("Test/OwnFog.vfp", "Test/OwnFog.vfp"));
    LogCapture log;
    cache->Bind(*ownFog, true);
    EXPECT_EQ(cache->GetBoundVertexId(), ownFog->vertex->id);
    EXPECT_NE(ownFog->vertex->id, 0u);
    EXPECT_EQ(ownFog->vertex->fogged, ownFog->vertex);
    EXPECT_EQ(ownFog->fragment->id, 0u);  // its fogged form drew
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(" in Test/OwnFog.vfp\n"), std::string::npos) << log.Errors()[0];
    cache->Bind(*ownFog, true);
    EXPECT_EQ(log.Errors().size(), 1u);
    cache->Unbind();
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProgramCacheTest, AMissingFlatProgramStopsTheStart)
{
    // A resource directory without the flat program.
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    fs::create_directories("noflat/Resource/Shader");
    fs::current_path("noflat");
    WriteResource("Shader/UI_DT.vfp", std::string(kVertexProgram) + kFragmentProgram);
    LogCapture log;
    bool thrown = false;
    try {
        delete cache->LoadPair("Shader/UI_DT.vfp", "Shader/UI_DT.vfp");
    } catch (const Error& error) {
        thrown = true;
        EXPECT_STREQ(error.Message(), "Cannot load the fallback shader program Shader/Flat.vfp");
    }
    fs::current_path(home);
    EXPECT_TRUE(thrown);
}

TEST_F(ProgramCacheTest, TheDeviceLoadsItsEnginePairsThroughItsCache)
{
    device->CreateProgramCache();
    LogCapture log;
    device->LoadEnginePrograms();
    EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
    ProgramPair* ui = device->GetEngineProgram(RenderDevice::kProgramUiDt);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->vertex->fileName, "Shader/UI_DT.vfp");
    EXPECT_EQ(device->GetScreenGlowProgram(1)->fragment->fileName, "Shader/ScreenGlowBlur.fp");
    EXPECT_EQ(device->GetMotionBlurProgram(0)->vertex->fileName, "Shader/MotionBlur2.vfp");
    device->UseProgram(device->GetGlowProgram());
    EXPECT_EQ(BoundProgram(GL_FRAGMENT_PROGRAM_ARB), static_cast<GLint>(device->GetGlowProgram()->fragment->id));

    // With shader programs off there are no pairs.
    ASSERT_TRUE(SetShaders(false));
    EXPECT_EQ(device->LoadProgramPair("Shader/UI_DT.vfp", "Shader/UI_DT.vfp"), nullptr);
    ASSERT_TRUE(SetShaders(true));
    device->DestroyProgramCache();
    EXPECT_EQ(device->GetGlowProgram(), nullptr);
}

// Every program the game ships compiles on Mesa, for each target its file holds.
TEST_F(ProgramCacheTest, EveryShippedProgramCompiles)
{
    namespace fs = std::filesystem;
    int programs = 0;
    LogCapture log;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GameSourceDir()) / "Asset" / "Shader")) {
        const std::string file = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        const std::string name = "Shader/" + file;
        if (extension == ".vfp" || extension == ".vp") {
            EXPECT_NE(cache->Load(ProgramCache::kVertexTarget, name.c_str()), nullptr) << name;
            ++programs;
        }
        if (extension == ".vfp" || extension == ".fp") {
            EXPECT_NE(cache->Load(ProgramCache::kFragmentTarget, name.c_str()), nullptr) << name;
            ++programs;
        }
    }
    for (const std::string& line : log.Errors())
        ADD_FAILURE() << line;
    EXPECT_GT(programs, 20);
}
