// The resource build's driver on small source trees written by each test: what a second build
// rebuilds and what it leaves, the refusals with their log lines, the version file, the lock on
// the output root, the start-up entry point and the command-line program.

#include "tests/support/TestPaths.h"
#include "tools/resourcebuild/ResourceBuild.h"

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "tools/meshbuild/MeshSourceBuild.h"
#include "tools/resourcebuild/BuildCommands.h"
#include "core/DataSchema.h"
#include "render/Image.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One triangle of one plain material, version 1 (no physics block).
constexpr const char* kMeshSource = "1\n0\n1\n1\npaint\n0\n1\n0\n3\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 1\n0 0 1\n0\n1\n0 1 2\n0\n0\n";

// Every test builds under its own folder: "src" (the sources, all dated an hour back) into "out".
class ResourceBuildTest : public ::testing::Test {
public:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::absolute(fs::path("resource_build") / info->name());
        fs::remove_all(root);
        fs::create_directories(root / "src");
        source = (root / "src").string();
        output = (root / "out").string();
        sourceTime = fs::file_time_type::clock::now() - std::chrono::hours(1);
    }

    // Writes a source file (parents made), dated an hour back.
    void Put(const std::string& path, const std::string& text)
    {
        const fs::path file = root / "src" / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        fs::last_write_time(file, sourceTime);
    }
    // Dates a source after everything built so far.
    void Touch(const std::string& path)
    {
        fs::last_write_time(root / "src" / path, fs::file_time_type::clock::now() + std::chrono::minutes(1));
    }

    bool Build(BuildOptions& options)
    {
        if (options.commands.empty())
            AddResourceBuildCommands(options);
        return RunResourceBuild(options, source.c_str(), output.c_str(), nullptr);
    }
    bool Build()
    {
        BuildOptions options;
        const bool ok = Build(options);
        summary = options.summary;
        return ok;
    }

    // Every output file (the version file and the lock aside), dated ten minutes back, so the
    // next build's writes stand out.
    void AgeOutputs()
    {
        outputTime = fs::file_time_type::clock::now() - std::chrono::minutes(10);
        for (const auto& entry : fs::recursive_directory_iterator(output)) {
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), outputTime);
        }
    }
    std::set<std::string> Rebuilt() const
    {
        std::set<std::string> rebuilt;
        for (const auto& entry : fs::recursive_directory_iterator(output)) {
            const std::string name = fs::relative(entry.path(), output).string();
            if (entry.is_regular_file() && name != "versions.g" && name != "resource_build.lock" &&
                fs::last_write_time(entry.path()) != outputTime)
                rebuilt.insert(name);
        }
        return rebuilt;
    }
    bool Exists(const std::string& path) const { return fs::exists(root / path); }

    fs::path root;
    std::string source;
    std::string output;
    fs::file_time_type sourceTime;
    fs::file_time_type outputTime;
    BuildSummary summary;
};

// The tree of the rebuild cases: a copy, a data file and a mesh at the top, and a sub folder
// with its own script.
void PutTree(ResourceBuildTest& test)
{
    test.Put("resource.g", "file\n    src a.txt\ndata\n    src b.g\nmesh\n    src m.vrt\nsubDir\n    src sub\n");
    test.Put("a.txt", "a");
    test.Put("b.g", "key 1\n");
    test.Put("m.vrt", kMeshSource);
    test.Put("sub/resource.g", "file\n    src c.txt\nmesh\n    src n.vrt\nanimation\n    src walk.vra\n");
    test.Put("sub/c.txt", "c");
    test.Put("sub/n.vrt", kMeshSource);
    test.Put("sub/walk.vra", "anim");
}

// The node files' generation this build writes.
constexpr int kNod = kMeshFileGeneration;

struct RebuildCase {
    const char* name;
    const char* touch;             // a source dated after the outputs, or null
    bool deleteVersions;
    int meshGeneration;            // of the second build
    std::set<std::string> rebuilt;
};

TEST_F(ResourceBuildTest, ASecondBuildRebuildsOnlyWhatChanged)
{
    const std::vector<RebuildCase> cases = {
        {"nothing changed", nullptr, false, kNod, {}},
        {"the top script", "resource.g", false, kNod, {"a.txt", "b.g", "m.nod"}},
        {"the sub folder's script", "sub/resource.g", false, kNod, {"sub/c.txt", "sub/n.nod", "sub/walk.vra"}},
        {"a data file", "b.g", false, kNod, {"b.g"}},
        {"versions.g deleted", nullptr, true, kNod, {"a.txt", "b.g", "m.nod", "sub/c.txt", "sub/n.nod", "sub/walk.vra"}},
        {"the node files' generation raised", nullptr, false, kNod + 1, {"m.nod", "sub/n.nod"}},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        PutTree(*this);
        ASSERT_TRUE(Build());
        EXPECT_EQ(summary.built, 6);
        AgeOutputs();
        if (c.touch)
            Touch(c.touch);
        if (c.deleteVersions)
            fs::remove(fs::path(output) / "versions.g");
        BuildOptions options;
        options.generation[kResourceMesh] = c.meshGeneration;
        ASSERT_TRUE(Build(options));
        EXPECT_EQ(Rebuilt(), c.rebuilt);
        EXPECT_EQ(options.summary.built, int(c.rebuilt.size()));
        EXPECT_EQ(options.summary.upToDate, 6 - int(c.rebuilt.size()));
        EXPECT_EQ(options.summary.failed, 0);
    }
}

TEST_F(ResourceBuildTest, TheVersionFileHoldsEachKindsGeneration)
{
    Put("resource.g", "file\n    src a.txt\n");
    Put("a.txt", "a");
    ASSERT_TRUE(Build());
    DataNode versions;
    ASSERT_TRUE(versions.LoadFile((fs::path(output) / "versions.g").c_str()));
    std::vector<std::string> keys;
    for (const DataNode* key = versions.FirstChild(); key; key = key->Next())
        keys.push_back(key->Name());
    EXPECT_EQ(keys, (std::vector<std::string>{"anm", "nod", "tex", "g", "snd"}));
    for (int kind = 1; kind < kResourceKindCount; ++kind)
        EXPECT_EQ(versions.GetInt(kResourceVersionTable[kind].key, -1), kResourceVersionTable[kind].generation);
}

TEST_F(ResourceBuildTest, AKindWithAFailedCommandKeepsItsOldGeneration)
{
    Put("resource.g", "mesh\n    src good.vrt\n");
    Put("good.vrt", kMeshSource);
    ASSERT_TRUE(Build());

    // The format moves on while one mesh does not build: that kind stays where it was, so the
    // next build tries every mesh again.
    Put("resource.g", "mesh\n    src good.vrt\nmesh\n    src bad.vrt\nfile\n    src a.txt\n");
    Put("bad.vrt", "1\n0\nnot a number\n");
    Put("a.txt", "a");
    const std::string versionPath = (fs::path(output) / "versions.g").string();
    {
        LogCapture log;
        BuildOptions options;
        options.generation[kResourceMesh] = kNod + 1;
        EXPECT_FALSE(Build(options));
        EXPECT_EQ(options.summary.failed, 1);
        EXPECT_EQ(options.summary.built, 2);
        EXPECT_TRUE(log.Contains("bad.vrt")) << log.All();
        DataNode versions;
        ASSERT_TRUE(versions.LoadFile(versionPath.c_str()));
        EXPECT_EQ(versions.GetInt("nod", -1), kNod);
        EXPECT_EQ(versions.GetInt("g", -1), kDataGeneration);
    }
    Put("bad.vrt", kMeshSource);
    BuildOptions options;
    options.generation[kResourceMesh] = kNod + 1;
    EXPECT_TRUE(Build(options));
    EXPECT_EQ(options.summary.built, 2);  // both meshes: the kind was still out of date
    DataNode versions;
    ASSERT_TRUE(versions.LoadFile(versionPath.c_str()));
    EXPECT_EQ(versions.GetInt("nod", -1), kNod + 1);
}

struct RefusalCase {
    const char* name;
    const char* script;
    const char* line;      // the start of the line logged
    const char* notMade;   // a path (under the test folder) that must not exist afterwards
};

TEST_F(ResourceBuildTest, RefusesWhatItCannotBuildWithOneLineAndAFailure)
{
    const std::vector<RefusalCase> cases = {
        {"absolute src", "file\n    src /etc/hostname\n",
         "Resource build refuses a path outside its folders; cmd=file src=/etc/hostname", "out/etc"},
        {"src up and out", "file\n    src ../outside.txt\n",
         "Resource build refuses a path outside its folders; cmd=file src=../outside.txt", "outside.txt"},
        {"src up in the middle", "file\n    src a/../../outside.txt\n",
         "Resource build refuses a path outside its folders; cmd=file src=a/../../outside.txt", "outside.txt"},
        {"absolute dest", "cubeTexture\n    src sky_%s.png\n    dest /tmp/sky.tex\n",
         "Resource build refuses a path outside its folders; cmd=cubeTexture dest=/tmp/sky.tex", nullptr},
        {"dest up and out", "cubeTexture\n    src sky_%s.png\n    dest ../sky.tex\n",
         "Resource build refuses a path outside its folders; cmd=cubeTexture dest=../sky.tex", "sky.tex"},
        {"absolute subDir", "subDir\n    src /tmp\n", "Resource build refuses a folder outside its own; cmd=subDir src=/tmp",
         "out/tmp"},
        {"subDir up", "subDir\n    src ..\n", "Resource build refuses a folder outside its own; cmd=subDir src=..", nullptr},
        {"subDir itself", "subDir\n    src .\n", "Resource build refuses a folder outside its own; cmd=subDir src=.", nullptr},
        {"subDir without src", "subDir\n    dest x\n", "Command 'subDir' is missing 'src'", nullptr},
        {"subDir without script", "subDir\n    src nosuch\n", "No resource.g file in directory: ", "out/nosuch"},
        {"unknown command", "frobnicate\n    src a.txt\n", "failed to optimize; cmd=frobnicate src=a.txt", nullptr},
        {"wrong extension", "sound\n    src a.mp3\n", "failed to optimize; cmd=sound src=a.mp3", "out/a.snd"},
        {"movie not avi", "movie\n    src a.mov\n", "failed to optimize; cmd=movie src=a.mov", "out/a.qvm"},
        {"no src", "file\n    dest a.txt\n", "no src for file", nullptr},
        {"missing source", "file\n    src gone.txt\n", "File '", "out/gone.txt"},
        {"wrong letter case", "file\n    src A.txt\n", "File '", "out/A.txt"},
        {"unparsable script", "file\n    src \"a.txt\n", "Resource build script does not parse; path=", "out/a.txt"},
        {"no script at the top", nullptr, "No resource.g file in directory: ", nullptr},
        {"a pattern naming nothing", "file\n    src *.none\n", "Resource build pattern names no file; cmd=file src=*.none",
         nullptr},
        {"a pattern in another letter case", "file\n    src *.TXT\n",
         "Resource build pattern names no file; cmd=file src=*.TXT", "out/a.txt"},
        {"a pattern up and out", "file\n    src ../*.txt\n",
         "Resource build refuses a path outside its folders; cmd=file src=../*.txt", nullptr},
        {"a pattern in a missing folder", "file\n    src gone/*.txt\n",
         "Resource build pattern names no file; cmd=file src=gone/*.txt", nullptr},
        {"a pattern with two '**'", "file\n    src **/x/**/*.txt\n",
         "Resource build pattern holds more than one '**'; cmd=file src=**/x/**/*.txt", nullptr},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root / "src");
        if (c.script)
            Put("resource.g", c.script);
        Put("a.txt", "a");
        Put("a.mp3", "a");
        Put("a.mov", "a");
        LogCapture log;
        EXPECT_FALSE(Build());
        EXPECT_GE(summary.failed, 1);
        EXPECT_EQ(summary.built, 0);
        EXPECT_TRUE(log.HasPrefix(c.line)) << log.All();
        if (c.notMade) {
            EXPECT_FALSE(Exists(c.notMade)) << c.notMade;
        }
    }
}

// Patterns: each file built once, by the command that names it outright or else by the first
// pattern naming it; the scripts, hidden files and what no pattern names are left alone; a file
// added later is built without a word in the script.
TEST_F(ResourceBuildTest, APatternBuildsEachFileItNamesOnce)
{
    Put("resource.g", "data\n    src **/*.g\nfile\n    src s*/*.t?t\nfile\n    src **/*\nfile\n    src keep.g\n");
    Put("keep.g", "key 1\n");           // named outright: copied, not rewritten
    Put("top.g", "key  2 # note\n");    // the data command's own layout
    Put("sub/b.g", "b 1\n");
    Put("sub/deeper/c.g", "c 1\n");
    Put("sub/deeper/resource.g", "x\n");  // a build script: nobody's source
    Put("sub/a.txt", "a");
    Put("sub/a.text", "a");              // "?" is one character
    Put("notes.md", "n");
    Put(".hidden.g", "h 1\n");
    Put("sub/.cache", "h");
    ASSERT_TRUE(Build());
    std::set<std::string> built;
    for (const auto& entry : fs::recursive_directory_iterator(output)) {
        const std::string name = fs::relative(entry.path(), output).string();
        if (entry.is_regular_file() && name != "versions.g" && name != "resource_build.lock")
            built.insert(name);
    }
    EXPECT_EQ(built, (std::set<std::string>{"keep.g", "top.g", "sub/b.g", "sub/deeper/c.g", "sub/a.txt", "sub/a.text",
                                            "notes.md"}));
    EXPECT_EQ(summary.built, 7);
    auto read = [&](const char* name) {
        std::ifstream in(fs::path(output) / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("keep.g"), MakeDataCheckLine("key 1\n") + "key 1\n");  // the file command's copy, checked
    EXPECT_NE(read("top.g"), "key  2 # note\n");  // the data command's writing
    DataNode top;
    ASSERT_TRUE(top.LoadFile((fs::path(output) / "top.g").c_str()));
    EXPECT_EQ(top.GetInt("key", 0), 2);

    ASSERT_TRUE(Build());
    EXPECT_EQ(summary.built, 0);
    EXPECT_EQ(summary.upToDate, 7);
    Put("sub/deeper/new.g", "n 1\n");
    ASSERT_TRUE(Build());
    EXPECT_EQ(summary.built, 1);
    EXPECT_TRUE(Exists("out/sub/deeper/new.g"));
}

// Links back up the tree are not followed: two of them in every folder would otherwise make
// the listing of a "**" pattern endless.
TEST_F(ResourceBuildTest, APatternDoesNotFollowALinkBackUp)
{
    Put("resource.g", "file\n    src **/*.txt\n");
    Put("a/b.txt", "b");
    fs::create_directory_symlink(root / "src", root / "src" / "a" / "up");
    fs::create_directory_symlink(root / "src" / "a", root / "src" / "a" / "again");
    LogCapture log;
    ASSERT_TRUE(Build()) << log.All();
    EXPECT_EQ(summary.built, 1);
    EXPECT_TRUE(Exists("out/a/b.txt"));
    EXPECT_TRUE(log.HasPrefix("Resource build skips a folder loop; path=")) << log.All();
}

TEST_F(ResourceBuildTest, TheWrongLetterCaseIsNamedAsMissing)
{
    Put("resource.g", "file\n    src readme.TXT\n");
    Put("readme.txt", "a");
    LogCapture log;
    EXPECT_FALSE(Build());
    const std::string path = source + "/readme.TXT";
    EXPECT_TRUE(log.Has("File '" + path + "' is missing or has incorrect case")) << log.All();
    EXPECT_FALSE(fs::exists(fs::path(output) / "readme.TXT"));
}

TEST_F(ResourceBuildTest, FoldersNestAtMostThirtyTwoDeep)
{
    std::string folder;
    for (int depth = 0; depth < 40; ++depth) {
        Put(folder + "resource.g", "subDir\n    src d\n");
        folder += "d/";
    }
    LogCapture log;
    EXPECT_FALSE(Build());
    EXPECT_EQ(summary.failed, 1);
    EXPECT_TRUE(log.HasPrefix("Resource build folders nest too deep; src=d")) << log.All();
    std::string deepest = "out";
    for (int depth = 0; depth < kMaxBuildDepth - 1; ++depth)
        deepest += "/d";
    EXPECT_TRUE(Exists(deepest));
    EXPECT_FALSE(Exists(deepest + "/d"));
}

TEST_F(ResourceBuildTest, TheSchemaIsPutBackAfterTheBuild)
{
    Put("Data/type.g", "Thing\n    struct\n        size\n            number\n");
    Put("resource.g", "file\n    src a.txt\n");
    Put("a.txt", "a");
    DataNode game("game");
    ASSERT_TRUE(game.ParseText("type\n    Other\n        struct\n"));
    SetSchemaRoot(&game);
    InitSchema();
    EXPECT_TRUE(Build());
    EXPECT_EQ(GetSchemaRoot(), &game);
    EXPECT_NE(FindSchemaType("Other"), nullptr);
    EXPECT_EQ(FindSchemaType("Thing"), nullptr);
    SetSchemaRoot(nullptr);
    ClearSchemaClasses();
    EXPECT_TRUE(Build());
    EXPECT_EQ(GetSchemaRoot(), nullptr);
}

TEST_F(ResourceBuildTest, ASecondBuildOfTheSameOutputWaitsForTheFirst)
{
    Put("resource.g", "file\n    src a.txt\n");
    Put("a.txt", "a");
    fs::create_directories(output);
    const std::string lockPath = output + "/resource_build.lock";
    const int held = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    LogCapture log;
    bool ok = false;
    std::thread build([&] { ok = Build(); });
    // The build announces that it waits; until the lock is given back it writes nothing.
    for (int i = 0; i < 2000 && !log.HasPrefix("Resource build waits for another build of"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(log.HasPrefix("Resource build waits for another build of")) << log.All();
    EXPECT_FALSE(fs::exists(fs::path(output) / "a.txt"));
    EXPECT_FALSE(fs::exists(fs::path(output) / "versions.g"));
    ::close(held);
    build.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fs::exists(fs::path(output) / "a.txt"));
}

TEST_F(ResourceBuildTest, UsedSourcesRunEachSourceOnce)
{
    Put("resource.g", "file\n    src a.txt\nfile\n    src a.txt\nsubDir\n    src sub\n");
    Put("a.txt", "a");
    Put("sub/resource.g", "file\n    src B.txt\n");
    Put("sub/B.txt", "b");
    BuildOptions options;
    options.compareOld = true;
    AddResourceBuildCommands(options);
    std::set<std::string> used;
    EXPECT_TRUE(RunResourceBuild(options, source.c_str(), output.c_str(), &used));
    EXPECT_EQ(options.summary.built, 2);
    std::string lower = source + "/sub/b.txt";
    for (char& ch : lower)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    std::string lowerA = source + "/a.txt";
    for (char& ch : lowerA)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(used, (std::set<std::string>{lowerA, lower}));
}

TEST_F(ResourceBuildTest, ComparingWithTheOldScriptBuildsWhatIsNew)
{
    Put("resource.g", "file\n    src a.txt\nfile\n    src b.txt\n");
    Put("resource.old.g", "file\n    src a.txt\nfile\n    src gone.txt\n");
    Put("a.txt", "a");
    Put("b.txt", "b");
    BuildOptions options;
    options.compareOld = true;
    AddResourceBuildCommands(options);
    std::set<std::string> used;
    LogCapture log;
    EXPECT_TRUE(RunResourceBuild(options, source.c_str(), output.c_str(), &used));
    EXPECT_EQ(options.summary.built, 1);
    EXPECT_TRUE(fs::exists(fs::path(output) / "b.txt"));
    EXPECT_FALSE(fs::exists(fs::path(output) / "a.txt")) << "the old script had it already";
    ASSERT_EQ(used.size(), 1u);
    EXPECT_NE(used.begin()->find("/b.txt"), std::string::npos);
    // What the old script built and the new one no longer names is looked for among the outputs.
    EXPECT_TRUE(log.Has("Can't resolve optimized name for gone.txt(file)!")) << log.All();
    EXPECT_FALSE(log.Contains("optimized name for a.txt")) << log.All();
}

TEST(ResourceBuildRegistry, TheCommandsInTheirOrder)
{
    BuildOptions options;
    AddResourceBuildCommands(options);
    std::vector<std::string> names;
    std::vector<std::string> extensions;
    for (const BuildCommand& command : options.commands) {
        names.push_back(command.name);
        extensions.push_back(command.sourceExtension ? command.sourceExtension : "*");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"file", "animation", "cubeTexture", "data", "mesh", "texture", "movie",
                                                "sound"}));
    EXPECT_EQ(extensions, (std::vector<std::string>{"*", "vra", "*", "g", "vrt", "*", "avi", "wav"}));
}

// The start-up's entry point, in a run folder of its own with "../Asset" and "mod" as each test
// makes them.
class StartUpBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::current_path();
        fs::remove_all("startup_build");
        fs::create_directories("startup_build/run");
        fs::current_path("startup_build/run");
    }
    void TearDown() override { fs::current_path(home); }
    static void Script(const std::string& folder)
    {
        fs::create_directories(folder);
        std::ofstream(folder + "/resource.g") << "file\n    src " << "from.txt\n";
        std::ofstream(folder + "/from.txt") << folder;
    }
    static std::string Built()
    {
        std::ifstream in("Resource/from.txt");
        std::string text;
        std::getline(in, text);
        return text;
    }
    fs::path home;
};

TEST_F(StartUpBuildTest, BuildsFromTheAssetFolderBesideTheRunFolder)
{
    Script("../Asset");
    Script("mod");
    EXPECT_TRUE(RegisterResourceBuilders(true));
    EXPECT_EQ(Built(), "../Asset");
    EXPECT_TRUE(fs::exists("Resource/versions.g"));
}

TEST_F(StartUpBuildTest, ModFolderWhenThereIsNoAssetFolder)
{
    Script("mod");
    EXPECT_TRUE(RegisterResourceBuilders(true));
    EXPECT_EQ(Built(), "mod");
}

TEST_F(StartUpBuildTest, NothingToBuildFromGoesOnWithoutBuilding)
{
    EXPECT_FALSE(RegisterResourceBuilders(true));
    EXPECT_FALSE(fs::exists("Resource"));
    // Not required: the build runs anyway and finds no script under "mod".
    LogCapture log;
    EXPECT_TRUE(RegisterResourceBuilders(false));
    EXPECT_TRUE(log.Has("No resource.g file in directory: mod")) << log.All();
}

// The command-line program on a tree: its summary line and exit status.
int RunProgram(const std::string& arguments, std::string& out)
{
    const std::string command = std::string(ResourceBuildPath()) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    out.clear();
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ResourceBuildTest, TheProgramSumsUpAndFailsWhenACommandFailed)
{
    Put("resource.g", "file\n    src a.txt\n");
    Put("a.txt", "a");
    std::string out;
    EXPECT_EQ(RunProgram(source + " " + output, out), 0);
    EXPECT_EQ(out, "built 1, up to date 0, failed 0\n");
    EXPECT_EQ(RunProgram(source + " " + output, out), 0);
    EXPECT_EQ(out, "built 0, up to date 1, failed 0\n");
    EXPECT_EQ(RunProgram("--force --used-sources " + source + " " + output, out), 0);
    EXPECT_EQ(out, "built 1, up to date 0, failed 0\n" + source + "/a.txt\n");

    Put("resource.g", "file\n    src a.txt\nfile\n    src gone.txt\nfrobnicate\n    src a.txt\n");
    EXPECT_EQ(RunProgram("--verbose " + source + " " + output, out), 1);
    EXPECT_EQ(out, "built 0, up to date 1, failed 2\n");

    EXPECT_EQ(RunProgram(source, out), 2);
    EXPECT_EQ(RunProgram("--fast " + source + " " + output, out), 2);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The project's own assets, as the build links them beside the run directory, built into a
// folder of the test's: every file the build made before the resource build took over all of
// it. Every data table and shader program is copied as it stands, every font and mesh export
// is there, the logo movies are converted, the engine's, the interface's and the sample car's
// pictures are made, the car's sounds and the cursors; and a second build finds everything up
// to date.
TEST_F(ResourceBuildTest, TheProjectsAssetsBuildWholeAndThenStayUpToDate)
{
    std::set<std::string> expected;
    std::set<std::string> copies;
    const fs::path assets = fs::path(GameSourceDir()) / "Asset";
    for (const char* folder : {"Data", "Shader"}) {
        for (const auto& entry : fs::recursive_directory_iterator(assets / folder)) {
            const std::string name = fs::relative(entry.path(), assets).string();
            if (entry.is_regular_file() && entry.path().filename() != "resource.g")
                copies.insert(name);
        }
    }
    ASSERT_GT(copies.size(), 80u);
    expected = copies;
    for (const char* picture : {"sample", "headlight", "taillight", "muffler", "rim_L", "rim_B0", "rim_B1", "rim_B2",
                                "rim_B3", "rim17_L", "rim17_B0", "rim17_B1", "rim17_B2", "rim17_B3", "icon", "screen",
                                "mirrorMask", "mirrorDecoration", "numberPlate", "rim_Icon", "rim17_Icon"})
        expected.insert(std::string("Car/Sample/") + picture + ".tex");
    // The light hatchback's and the heavy estate's, each with its own car texture; and the toy's
    // shop picture.
    for (const char* car : {"Compact", "Tundra"}) {
        for (const char* picture : {"headlight", "taillight", "muffler", "rim_L", "rim_B0", "rim_B1", "rim_B2", "rim_B3",
                                    "icon", "screen"})
            expected.insert(std::string("Car/") + car + "/" + picture + ".tex");
    }
    expected.insert("Car/Compact/compact.tex");
    expected.insert("Car/Tundra/tundra.tex");
    expected.insert("toy/sampleToy_icon.tex");
    // The wheels' smoke, dust and grit.
    expected.insert("Car/Effect/puff.tex");
    expected.insert("Car/Effect/grain.tex");
    // The decal pictures any car may wear.
    for (const char* decal : {"stripe", "numberPlate", "blueWaveSquare", "blueWaveStrip", "redArrowSquare",
                              "redArrowStrip", "_Adefault", "_Ablink", "number000", "number001", "number002",
                              "number003", "number004", "number005", "number006", "number007", "number008", "number009"})
        expected.insert(std::string("Car/Decal/") + decal + ".tex");
    for (const char* sound : {"engine", "engineLow", "engineHigh", "horn", "wind", "gearShift", "backfire1", "backfire2",
                              "backfire3", "skidRoad", "skidGrass", "skidSand", "slipRoad", "slipGrass", "slipSand",
                              "spinRoad", "spinGrass", "spinSand", "rocket", "rocketBegin", "rocketEnd"})
        expected.insert(std::string("Sound/Car/") + sound + ".snd");
    for (const char* sound : {"countdown", "start", "gasWarning", "driftSucceed", "driftFailed", "carToTerrain",
                              "weakCarToCar", "strongCarToCar", "click"})
        expected.insert(std::string("Sound/Race/") + sound + ".snd");
    expected.insert("Sound/menu01.ogg");
    expected.insert("Sound/menu02.ogg");
    expected.insert("Sound/license_success.ogg");
    expected.insert("Sound/license_fail.ogg");
    for (const char* folder : {"Car/Sample", "Car/Compact", "Car/Tundra", "Car/Dashboard", "Course/HarbourLoop", "Course/JumpField", "Course/PineValley",
                               "Course/NightCity",
                               "Sky/ClearNoon", "Sky/HarbourNight", "Stage/Garage",
                               "Stage/Podium", "Stage/Staff"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(GameSourceDir()) / "Asset" / folder)) {
            if (entry.path().extension() == ".vrt")
                expected.insert(std::string(folder) + "/" + entry.path().stem().string() + ".nod");
            // Motions are copied as they stand.
            if (entry.path().extension() == ".vra")
                expected.insert(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    for (const char* font : {"h2gtre.ttf", "NanumGothic.ttf", "NanumGothicBold.ttf", "DejaVuSans.ttf",
                             "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "2002.ttf"})
        expected.insert(std::string("Font/") + font);
    expected.insert("Media/qvg.qvm");
    expected.insert("Media/sor.qvm");
    expected.insert("Temp/SkyBox.tex");
    expected.insert("Sky/ClearNoon/sky.tex");
    expected.insert("Sky/ClearNoon/clouds.tex");
    expected.insert("Sky/ClearNoon/dome.tex");
    expected.insert("Course/HarbourLoop/icon.tex");
    expected.insert("Course/JumpField/icon.tex");
    expected.insert("Course/PineValley/icon.tex");
    expected.insert("Course/NightCity/icon.tex");
    expected.insert("Course/HarbourLoop/Snapshot.tex");
    // The circuits' luminance maps, by day and by night.
    for (const char* course : {"HarbourLoop", "PineValley", "NightCity"})
        for (const char* map : {"light", "N_light"})
            expected.insert(std::string("Course/") + course + "/" + map + ".tex");
    // The trackside's pictures every course wears.
    for (const char* picture : {"crowd", "chequer", "stripes", "boards"})
        expected.insert(std::string("Course/Common/") + picture + ".tex");
    expected.insert("Common/white.tex");
    expected.insert("Effect/headLight.tex");
    // The data files the debug scene's editor changes go through the "data" command: rewritten
    // in its own layout, not copied.
    for (const char* edited : {"Data/course.g", "Data/sound.g"}) {
        expected.insert(edited);
        copies.erase(edited);
    }
    for (const char* cursor : {"key.ani", "vertical.ani", "move.ani", "ibeam.cur"})
        expected.insert(std::string("Interface/Cursor/") + cursor);
    for (const char* texture : {"frame", "sample", "button", "ime", "toggle", "uparrow", "downarrow", "leftarrow",
                                "rightarrow", "digits", "check", "money", "cash", "ui_colorpicker", "SliderArrow",
                                "marker", "LoadingIMG/00", "LoadingIMG/01", "LoadingIMG/02", "licenseCentre", "Emotion/smile", "Emotion/frown",
                                "Icon/defaultCarIcon", "Icon/randomCourse", "steering", "booster", "pit", "steergauge", "steerknob",
                                "Sign/straight", "Sign/leftEasy",
                                "Sign/rightEasy", "Sign/leftHairpin", "Sign/rightHairpin", "Sign/leftS", "Sign/rightS",
                                "Sign/leftHard", "Sign/rightHard", "Sign/caution", "Sign/tunnel", "Sign/water", "Sign/rough",
                                "Icon/partTypes", "Icon/makers", "Icon/cards", "Icon/engineFour", "Icon/engineTurbo",
                                "Icon/engineThree", "Icon/engineSix"})
        expected.insert(std::string("Interface/") + texture + ".tex");
    ASSERT_GT(expected.size(), 30u);

    std::string out;
    const std::string arguments = std::string(GameAssetLinkDir()) + " " + output;
    ASSERT_EQ(RunProgram(arguments, out), 0);
    EXPECT_EQ(out, "built " + std::to_string(expected.size()) + ", up to date 0, failed 0\n");
    std::set<std::string> built;
    for (const auto& entry : fs::recursive_directory_iterator(output)) {
        const std::string name = fs::relative(entry.path(), output).string();
        if (entry.is_regular_file() && name != "versions.g" && name != "resource_build.lock")
            built.insert(name);
    }
    EXPECT_EQ(built, expected);
    // Copies are the sources; a data file's under its check line.
    for (const std::string& name : copies) {
        const auto source = ReadAll(assets / name);
        auto expectedCopy = source;
        if (fs::path(name).extension() == ".g") {
            const std::string line = MakeDataCheckLine(std::string(source.begin(), source.end()));
            expectedCopy.insert(expectedCopy.begin(), line.begin(), line.end());
        }
        EXPECT_TRUE(ReadAll(fs::path(output) / name) == expectedCopy) << name;
    }
    // The car's and the decals' pictures as the car takes them: one level of rgba, with the mip filter the chain
    // it builds for its own picture gets.
    for (const std::string& name : expected) {
        if ((name.rfind("Car/", 0) != 0) || fs::path(name).extension() != ".tex")
            continue;
        const std::string file = ReadAll(fs::path(output) / name);
        ImageInfo info;
        ASSERT_TRUE(info.ParseTex(file.data(), file.size(), name.c_str())) << name;
        EXPECT_EQ(info.format, IF_RGBA) << name;
        EXPECT_EQ(info.levels, 1) << name;
        EXPECT_EQ(info.mipFilter, IFT_LINEAR) << name;
    }
    ASSERT_EQ(RunProgram(arguments, out), 0);
    EXPECT_EQ(out, "built 0, up to date " + std::to_string(expected.size()) + ", failed 0\n");
}

// A build killed part-way through leaves every output either as it was or whole: each file that
// is there (a stale ".tmp" aside) equals what a complete build writes.
TEST_F(ResourceBuildTest, ABuildKilledPartWayLeavesNoDamagedOutput)
{
    std::string out;
    const std::string reference = (root / "reference").string();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunProgram(std::string(GameAssetLinkDir()) + " " + reference, out), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Killed early, half-way and late in what a whole build took here.
    for (const auto delay : {whole / 10, whole / 2, whole * 9 / 10}) {
        SCOPED_TRACE(delay.count());
        fs::remove_all(output);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(ResourceBuildPath(), ResourceBuildPath(), "--force", GameAssetLinkDir(), output.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!fs::exists(output))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(output)) {
            const std::string name = fs::relative(entry.path(), output).string();
            if (!entry.is_regular_file() || entry.path().extension() == ".tmp" || name == "resource_build.lock" ||
                name == "versions.g")
                continue;
            std::ifstream a(entry.path(), std::ios::binary);
            std::ifstream b(fs::path(reference) / name, std::ios::binary);
            const std::string built((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
            const std::string whole((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
            EXPECT_EQ(built.size(), whole.size()) << name;
            EXPECT_TRUE(built == whole) << name;
        }
    }
}

}  // namespace
