#pragma once
// The resource build: a tree of source assets made into the run-time data directory "Resource".
//
// Every source directory that takes part holds a build script "resource.g": one top-level node
// per output (copy a file, convert a texture, a cube map, a mesh, an animation, a sound, a
// movie, a data file), each with its keys ("src" always), or "subDir" with the sub folder as "src" to descend. A
// command runs only when its output is missing, or not newer than its source or the script, or
// when the program's format of that kind of output changed since the last build: the format
// generations of the last build are kept in "versions.g" in the output root.
//
//     Asset/Car/resource.g:
//         subDir
//             src Sample
//     Asset/Car/Sample/resource.g:
//         mesh
//             src body.vrt
//         texture
//             src paint.png
//             format rgba
//
//     BuildOptions options;
//     AddResourceBuildCommands(options);
//     RunResourceBuild(options, "../Asset", "Resource", nullptr);
//
// A "src" holding "*" or "?" is a pattern: the command runs once for each file it names,
// "*" standing for any run of characters within one name, "?" for one character and a "**/"
// piece for any number of folders (none included). A pattern leaves out hidden files (a
// leading "."), the build scripts, the files another command of the same script names outright
// and those an earlier pattern of the script has taken; one that names no file at all fails.
// So a folder whose files are all made alike needs one line for all of them, new ones included:
//
//     Asset/Data/resource.g:
//         data
//             src **/*.g
//
// No failure stops the build: each is one log line, counted in options.summary, and the next
// command follows. A failed command leaves its previous output in place (every writer writes a
// temporary file and renames it only after success). Only one build at a time writes an output
// root: a second one waits for the first.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class DataNode;
struct BuildContext;

// The kinds of output, each with its own format generation in "versions.g".
enum ResourceKind {
    kResourceFile = 0,       // plain copies; no key, no generation
    kResourceAnimation = 1,  // "anm"
    kResourceMesh = 2,       // "nod"
    kResourceTexture = 3,    // "tex": textures, cube maps, movies
    kResourceData = 4,       // "g"
    kResourceSound = 5,      // "snd"
};
constexpr int kResourceKindCount = 6;

// A kind's key in "versions.g" (null for plain copies) and the generation this program writes.
struct ResourceVersion {
    const char* key;
    int generation;
};
extern const ResourceVersion kResourceVersionTable[kResourceKindCount];

enum class BuildResult { Built, UpToDate, Failed };

// One command word of the scripts and the function that carries it out.
struct BuildCommand {
    const char* name;             // the script word: "file", "texture", ...
    const char* sourceExtension;  // without the dot, compared ignoring case; null: any
    BuildResult (*build)(BuildContext& context);
    // The source files the command reads, relative to its script's directory.
    void (*listSources)(const DataNode* command, std::vector<std::string>& sources);
    // The outputs the command writes, relative to its output directory.
    void (*resolveOutputs)(const DataNode* command, std::set<std::string>& outputs);
};

// What one build did, command by command.
struct BuildSummary {
    int built = 0;
    int upToDate = 0;
    int failed = 0;
};

struct BuildOptions {
    BuildOptions();

    bool verbose = false;                    // logs every directory and every up-to-date output
    bool forceAll = false;                   // every command rebuilds
    bool kindChanged[kResourceKindCount];    // from "versions.g": the kind's format is newer
    // With a used-sources set: record them in lower case, leave out the commands the previous
    // script "resource.old.g" already had, and log what the old script built that is gone.
    bool compareOld = false;
    std::set<std::string> usedSources;       // what the used-sources mode has recorded
    std::vector<BuildCommand> commands;      // the registry, first match wins

    // The generations this build writes; kResourceVersionTable's unless a test raises one.
    int generation[kResourceKindCount];
    // The generations "versions.g" held (-1: none), and the kinds that had a command fail.
    int storedGeneration[kResourceKindCount];
    bool kindFailed[kResourceKindCount];
    // The source data tree ("Data" of the source root) while the build runs: the mesh build
    // looks materials up in it and the "data" command's schema comes from it.
    DataNode* sourceData = nullptr;
    BuildSummary summary;
    // The entry names of every folder the letter-case check has looked at, listed once a build.
    std::map<std::string, std::set<std::string>> folderListings;
};

// Handed to every command of one directory.
struct BuildContext {
    BuildOptions& options;
    const DataNode* command = nullptr;     // the command's node, set before each call
    std::string sourceDirectory;
    std::string destinationDirectory;
    std::set<std::string> outputs;         // every output name of this directory, sub folders too
    std::uint64_t scriptTime = 0;          // last-write time of the directory's "resource.g"
    bool sourceMissing = false;            // NeedsRebuild found the current command's source missing

    explicit BuildContext(BuildOptions& options) : options(options) {}
};

// The longest chain of "subDir" a build follows.
constexpr int kMaxBuildDepth = 32;

// The whole build from sourceRoot into destinationRoot (created when missing). usedSources,
// when given, collects the source files the commands read, and a command runs only when one of
// its sources was not yet collected. True when no command failed.
bool RunResourceBuild(BuildOptions& options, const char* sourceRoot, const char* destinationRoot,
                      std::set<std::string>* usedSources);
// One directory's script and, through "subDir", its sub folders.
void BuildDirectory(BuildOptions& options, const char* sourceDirectory, const char* destinationDirectory,
                    std::set<std::string>* usedSources);

// Whether a command must write destinationPath: false after "File '%s' is missing or has
// incorrect case" when the source is not there exactly as spelled; true when everything is
// forced, the kind's format changed, or the script or the source is not older than the output.
bool NeedsRebuild(int kind, BuildContext& context, const char* sourcePath, const char* destinationPath);
// The opposite, logging "Resource is up-to-date: %s" when verbose.
bool IsUpToDate(int kind, BuildContext& context, const char* sourcePath, const char* destinationPath);

// A relative path that stays under its root: not empty, not absolute, no ".." component.
bool IsPathInsideRoot(const char* path);

// Whether a "src" pattern names a path relative to its script's folder, as the build matches
// them; false for a pattern with more than one "**" piece, which the build refuses.
bool MatchesSourcePattern(const char* pattern, const char* path);

// Appends one command that reads its "src" and writes what it alone knows.
void AddResourceBuildCommand(BuildOptions& options, const char* name, const char* extension,
                             BuildResult (*build)(BuildContext&));
// Puts the eight commands into the registry: file, animation, cubeTexture, data, mesh,
// texture, movie, sound.
void AddResourceBuildCommands(BuildOptions& options);

// The build at start-up: from "../Asset", else "mod", into "Resource". With assetsRequired and
// neither folder there, nothing happens. Returns whether a build ran.
bool RegisterResourceBuilders(bool assetsRequired);
