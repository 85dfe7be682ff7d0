#include "tools/resourcebuild/ResourceBuild.h"

#include "core/DataNode.h"
#include "core/DataSchema.h"
#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/Text.h"
#include "device/SoundFile.h"
#include "tools/meshbuild/MeshSourceBuild.h"
#include "tools/resourcebuild/BuildCommands.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr const char kScriptName[] = "resource.g";
constexpr const char kOldScriptName[] = "resource.old.g";
constexpr const char kVersionFileName[] = "versions.g";
// Held locked by the build writing an output root.
constexpr const char kLockFileName[] = "resource_build.lock";

// Splits on "/" and "\".
std::vector<std::string> PathComponents(const char* path)
{
    std::string text(path);
    BackslashesToSlashes(text);
    std::vector<std::string> pieces;
    SplitPath(text.c_str(), pieces);
    return pieces;
}

// A "subDir" value: inside the root, and naming a folder below the script's (no "." pieces,
// which would build the same folder again and again).
bool IsSubDirectoryName(const char* path)
{
    if (!IsPathInsideRoot(path))
        return false;
    for (const std::string& piece : PathComponents(path)) {
        if (piece.empty() || piece == ".")
            return false;
    }
    return true;
}

// The text after the last "." of the file name; empty when there is none.
std::string ExtensionOf(const char* path)
{
    const std::string name = GetFileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

const BuildCommand* FindCommand(const BuildOptions& options, const char* name, const char* src)
{
    const std::string extension = ExtensionOf(src);
    for (const BuildCommand& command : options.commands) {
        if (std::strcmp(command.name, name) != 0)
            continue;
        if (!command.sourceExtension || StrCompareNoCase(command.sourceExtension, extension.c_str()) == 0)
            return &command;
    }
    return nullptr;
}

// True when src names files by a pattern rather than one file by its name.
bool IsSourcePattern(const char* src)
{
    return std::strpbrk(src, "*?") != nullptr;
}

// One name against one piece of a pattern, letter case exact: "*" any run of characters, "?"
// one. On a mismatch the match takes up again after the last "*" only, so no name costs more
// than its length times the piece's.
bool MatchesName(const char* pattern, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == '?' || *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

// A relative path's pieces against the pattern's, from piece p and i on: a "**" piece stands
// for any number of folders, none included (a pattern holds one at most).
bool MatchesPieces(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string>& path,
                   std::size_t i)
{
    if (p == pattern.size())
        return i == path.size();
    if (pattern[p] == "**") {
        for (std::size_t j = i; j <= path.size(); ++j) {
            if (MatchesPieces(pattern, p + 1, path, j))
                return true;
        }
        return false;
    }
    return i < path.size() && MatchesName(pattern[p].c_str(), path[i].c_str()) &&
           MatchesPieces(pattern, p + 1, path, i + 1);
}

bool MatchesPattern(const std::vector<std::string>& pattern, const std::string& path)
{
    return MatchesPieces(pattern, 0, PathComponents(path.c_str()), 0);
}

// The build scripts of a folder are never anybody's source.
bool IsScriptName(const char* name)
{
    return std::strcmp(name, kScriptName) == 0 || std::strcmp(name, kOldScriptName) == 0;
}

// A folder as the file system knows it, whatever the links on the way to it.
struct FolderId {
    dev_t device;
    ino_t inode;
};

// The files below folder (relative to root) that the pattern names, in name order; the folders
// are followed down when deep. Hidden entries (a leading ".") and the build scripts are left
// out; a missing folder names nothing, and a link back to a folder above is not followed.
void ListMatchingFiles(const std::string& root, const std::string& folder, const std::vector<std::string>& pattern,
                       bool deep, std::vector<FolderId>& ancestors, std::vector<std::string>& matches)
{
    const std::string path = folder.empty() ? root : JoinPath(root.c_str(), folder.c_str());
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    for (const FolderId& id : ancestors) {
        if (id.device == status.st_dev && id.inode == status.st_ino) {
            LogError("Resource build skips a folder loop; path=%s", path.c_str());
            return;
        }
    }
    ancestors.push_back({status.st_dev, status.st_ino});
    DirectoryIterator* listing = OpenDirectory(path.c_str());
    std::vector<std::string> folders;
    DirectoryEntry entry;
    while (listing->Next(entry)) {
        if (entry.name[0] == '.')
            continue;
        const std::string relative = folder.empty() ? std::string(entry.name) : folder + "/" + entry.name;
        if (!entry.isFile)
            folders.push_back(relative);
        else if (!IsScriptName(entry.name) && MatchesPattern(pattern, relative))
            matches.push_back(relative);
    }
    listing->Close();
    if (deep && int(ancestors.size()) < kMaxBuildDepth) {
        for (const std::string& sub : folders)
            ListMatchingFiles(root, sub, pattern, deep, ancestors, matches);
    }
    ancestors.pop_back();
}

// The pieces of a pattern ("." and empty ones left out); false when more than one is "**".
bool PatternPieces(const char* src, std::vector<std::string>& pattern, bool& deep)
{
    deep = false;
    for (const std::string& piece : PathComponents(src)) {
        if (piece.empty() || piece == ".")
            continue;
        if (piece == "**") {
            if (deep)
                return false;
            deep = true;
        }
        pattern.push_back(piece);
    }
    return true;
}

// The files a pattern names below the script's folder, listing from the deepest folder the
// pattern spells out in full. False (nothing listed) for a pattern with more than one "**".
bool ExpandSourcePattern(const std::string& directory, const char* src, std::vector<std::string>& matches)
{
    std::vector<std::string> pattern;
    bool deep = false;
    if (!PatternPieces(src, pattern, deep))
        return false;
    std::string fixed;
    std::size_t spelled = 0;
    for (; spelled < pattern.size() && pattern[spelled].find_first_of("*?") == std::string::npos; ++spelled)
        fixed = fixed.empty() ? pattern[spelled] : fixed + "/" + pattern[spelled];
    // Folders are listed further down when a piece before the file name's is a pattern.
    deep = deep || pattern.size() - spelled > 1;
    std::vector<FolderId> ancestors;
    ListMatchingFiles(directory, fixed, pattern, deep, ancestors, matches);
    return true;
}

// A source named in a script, as the pattern listing spells it.
std::string NormalizedSource(const char* src)
{
    std::string name = src;
    BackslashesToSlashes(name);
    while (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    return name;
}

bool MakeDirectories(const char* path)
{
    if (FileExists(path))
        return true;
    const std::string parent = GetDirectoryName(path);
    if (parent != "." && parent != path && !parent.empty() && !MakeDirectories(parent.c_str()))
        return false;
    return MakeDirectory(path);
}

void CountResult(BuildOptions& options, int kind, BuildResult result)
{
    switch (result) {
    case BuildResult::Built:
        ++options.summary.built;
        break;
    case BuildResult::UpToDate:
        ++options.summary.upToDate;
        break;
    case BuildResult::Failed:
        ++options.summary.failed;
        if (kind >= 0 && kind < kResourceKindCount)
            options.kindFailed[kind] = true;
        break;
    }
}

// The kind a command writes, for the generation bookkeeping.
int KindOfCommand(const char* name)
{
    static const struct {
        const char* name;
        int kind;
    } kKinds[] = {{"file", kResourceFile},         {"animation", kResourceAnimation}, {"cubeTexture", kResourceTexture},
                  {"data", kResourceData},         {"mesh", kResourceMesh},           {"texture", kResourceTexture},
                  {"movie", kResourceTexture},     {"sound", kResourceSound}};
    for (const auto& entry : kKinds) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.kind;
    }
    return -1;
}

// Runs one command, turning whatever it throws into a failure of that command alone.
BuildResult RunCommand(const BuildCommand& command, BuildContext& context, const char* src)
{
    context.sourceMissing = false;
    BuildResult result = BuildResult::Failed;
    try {
        result = command.build(context);
    } catch (const Error& e) {
        LogError("Resource build failed; cmd=%s src=%s/%s error=%s", command.name, context.sourceDirectory.c_str(),
                 src, e.Message());
        return BuildResult::Failed;
    } catch (const std::bad_alloc&) {
        LogError("Resource build failed; cmd=%s src=%s/%s error=out of memory", command.name,
                 context.sourceDirectory.c_str(), src);
        return BuildResult::Failed;
    }
    return context.sourceMissing ? BuildResult::Failed : result;
}

// A node's path in its script with the sibling numbers ("[1]") taken out.
std::string PathWithoutIndices(const DataNode* node)
{
    std::string path = node->PathName();
    std::string out;
    out.reserve(path.size());
    bool inIndex = false;
    for (char c : path) {
        if (c == '[')
            inIndex = true;
        else if (c == ']')
            inIndex = false;
        else if (!inIndex)
            out += c;
    }
    return out;
}

// Every value of a "src" key in the script, by its path.
void CollectSourceLeaves(const DataNode* script, std::set<std::string>& paths)
{
    for (const DataNode* command = script->FirstChild(); command; command = command->Next()) {
        for (const DataNode* key = command->FirstChild(); key; key = key->Next()) {
            if (std::strcmp(key->Name(), "src") == 0) {
                for (const DataNode* value = key->FirstChild(); value; value = value->Next())
                    paths.insert(PathWithoutIndices(value));
            }
        }
    }
}

// The comparison with the previous script "resource.old.g": what the old script built that the
// new one no longer names is looked up among the outputs (the registered commands resolve none,
// which is logged).
void CompareWithOldScript(const BuildOptions& options, const DataNode& script, const DataNode& oldScript)
{
    std::set<std::string> current;
    CollectSourceLeaves(&script, current);
    std::unique_ptr<DataNode> left(oldScript.Clone());
    for (DataNode* command = left->FirstChild(); command;) {
        DataNode* nextCommand = command->Next();
        for (DataNode* key = command->FirstChild(); key;) {
            DataNode* nextKey = key->Next();
            if (std::strcmp(key->Name(), "src") == 0) {
                for (DataNode* value = key->FirstChild(); value;) {
                    DataNode* nextValue = value->Next();
                    if (current.count(PathWithoutIndices(value)))
                        delete key->RemoveChild(value);
                    value = nextValue;
                }
                if (!key->FirstChild())
                    delete command->RemoveChild(key);
            }
            key = nextKey;
        }
        if (!command->FirstChild())
            delete left->RemoveChild(command);
        command = nextCommand;
    }
    for (const DataNode* command = left->FirstChild(); command; command = command->Next()) {
        const char* src = command->GetString("src", nullptr);
        if (!src)
            continue;
        const BuildCommand* entry = FindCommand(options, command->Name(), src);
        if (!entry)
            continue;
        std::set<std::string> outputs;
        entry->resolveOutputs(command, outputs);
        if (outputs.empty())
            LogInfo("Can't resolve optimized name for %s(%s)!", src, command->Name());
    }
}

// True when the old script holds a command of this name with this src.
bool OldScriptHolds(const DataNode* oldScript, const char* name, const char* src)
{
    if (!oldScript)
        return false;
    for (const DataNode* command = oldScript->FirstChild(); command; command = command->Next()) {
        const char* oldSrc = command->GetString("src", nullptr);
        if (std::strcmp(command->Name(), name) == 0 && oldSrc && std::strcmp(oldSrc, src) == 0)
            return true;
    }
    return false;
}

// Records the command's sources; true when one of them had not been recorded before. Comparing
// with the old script, a source the old script already built from is not recorded anew.
bool RecordSources(const BuildCommand& command, BuildContext& context, std::set<std::string>& usedSources,
                   const DataNode* oldScript)
{
    const char* src = context.command->GetString("src", "");
    const bool inOldScript = context.options.compareOld && OldScriptHolds(oldScript, context.command->Name(), src);
    std::vector<std::string> sources;
    command.listSources(context.command, sources);
    bool recorded = false;
    for (const std::string& source : sources) {
        std::string path = JoinPath(context.sourceDirectory.c_str(), source.c_str());
        if (context.options.compareOld)
            std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (inOldScript && !usedSources.count(path))
            continue;
        recorded |= usedSources.insert(path).second;
    }
    return recorded;
}

void BuildDirectoryAt(BuildOptions& options, const char* sourceDirectory, const char* destinationDirectory,
                      std::set<std::string>* usedSources, int depth);

// One command of a script on one source: its registry entry, the used-sources record, the build.
void RunScriptCommand(BuildContext& context, const DataNode& command, const char* src, int kind,
                      std::set<std::string>* usedSources, const DataNode* oldScript)
{
    BuildOptions& options = context.options;
    const BuildCommand* entry = FindCommand(options, command.Name(), src);
    if (!entry) {
        LogError("failed to optimize; cmd=%s src=%s", command.Name(), src);
        CountResult(options, kind, BuildResult::Failed);
        return;
    }
    if (usedSources && !RecordSources(*entry, context, *usedSources, oldScript))
        return;
    CountResult(options, kind, RunCommand(*entry, context, src));
}

void BuildSubDirectory(BuildContext& context, std::set<std::string>* usedSources, int depth)
{
    const char* src = context.command->GetString("src", nullptr);
    if (!src) {
        LogError("Command 'subDir' is missing 'src'");
        CountResult(context.options, -1, BuildResult::Failed);
        return;
    }
    if (!IsSubDirectoryName(src)) {
        LogError("Resource build refuses a folder outside its own; cmd=subDir src=%s dir=%s", src,
                 context.sourceDirectory.c_str());
        CountResult(context.options, -1, BuildResult::Failed);
        return;
    }
    if (depth + 1 >= kMaxBuildDepth) {
        LogError("Resource build folders nest too deep; src=%s dir=%s depth=%d", src, context.sourceDirectory.c_str(),
                 kMaxBuildDepth);
        CountResult(context.options, -1, BuildResult::Failed);
        return;
    }
    const std::string source = JoinPath(context.sourceDirectory.c_str(), src);
    const std::string destination = JoinPath(context.destinationDirectory.c_str(), src);
    BuildDirectoryAt(context.options, source.c_str(), destination.c_str(), usedSources, depth + 1);
    context.outputs.insert(src);
}

void BuildDirectoryAt(BuildOptions& options, const char* sourceDirectory, const char* destinationDirectory,
                      std::set<std::string>* usedSources, int depth)
{
    if (options.verbose)
        LogInfo("Processing directory: %s", sourceDirectory);

    BuildContext context(options);
    context.sourceDirectory = sourceDirectory;
    context.destinationDirectory = destinationDirectory;

    const std::string scriptPath = JoinPath(sourceDirectory, kScriptName);
    if (!FileExists(scriptPath.c_str())) {
        LogError("No %s file in directory: %s", kScriptName, sourceDirectory);
        CountResult(options, -1, BuildResult::Failed);
        return;
    }
    context.scriptTime = GetFileWriteTime(scriptPath.c_str());
    // The script is plain text: read as written, never descrambled.
    std::unique_ptr<MappedFile, void (*)(MappedFile*)> mapped(OpenMappedFile(scriptPath.c_str()), &CloseMappedFile);
    if (!mapped) {
        LogError("failed to load export script: %s", scriptPath.c_str());
        CountResult(options, -1, BuildResult::Failed);
        return;
    }
    DataNode script(scriptPath.c_str());
    if (!script.ParseBuffer(reinterpret_cast<const char*>(mapped->data), mapped->size)) {
        LogError("Resource build script does not parse; path=%s", scriptPath.c_str());
        CountResult(options, -1, BuildResult::Failed);
        return;
    }
    mapped.reset();

    std::unique_ptr<DataNode> oldScript;
    if (options.compareOld) {
        const std::string oldPath = JoinPath(sourceDirectory, kOldScriptName);
        oldScript.reset(new DataNode(oldPath.c_str()));
        if (FileExists(oldPath.c_str())) {
            std::unique_ptr<MappedFile, void (*)(MappedFile*)> oldMapped(OpenMappedFile(oldPath.c_str()),
                                                                         &CloseMappedFile);
            if (oldMapped)
                oldScript->ParseBuffer(reinterpret_cast<const char*>(oldMapped->data), oldMapped->size);
        }
        CompareWithOldScript(options, script, *oldScript);
    }

    if (!MakeDirectories(destinationDirectory)) {
        CountResult(options, -1, BuildResult::Failed);
        return;
    }

    // A pattern covers the files no command of the script names outright and no earlier
    // pattern has covered: each file is built once, by the command that names it most closely.
    std::set<std::string> claimed;
    for (const DataNode* command = script.FirstChild(); command; command = command->Next()) {
        const char* src = command->GetString("src", nullptr);
        if (src && std::strcmp(command->Name(), "subDir") != 0 && !IsSourcePattern(src))
            claimed.insert(NormalizedSource(src));
    }

    for (const DataNode* command = script.FirstChild(); command; command = command->Next()) {
        context.command = command;
        const char* name = command->Name();
        if (std::strcmp(name, "subDir") == 0) {
            BuildSubDirectory(context, usedSources, depth);
            continue;
        }
        const int kind = KindOfCommand(name);
        const char* src = command->GetString("src", nullptr);
        if (!src) {
            LogError("no src for %s", name);
            CountResult(options, kind, BuildResult::Failed);
            continue;
        }
        if (!IsPathInsideRoot(src)) {
            LogError("Resource build refuses a path outside its folders; cmd=%s src=%s dir=%s", name, src,
                     sourceDirectory);
            CountResult(options, kind, BuildResult::Failed);
            continue;
        }
        if (!IsSourcePattern(src)) {
            RunScriptCommand(context, *command, src, kind, usedSources, oldScript.get());
            continue;
        }
        std::vector<std::string> matches;
        if (!ExpandSourcePattern(context.sourceDirectory, src, matches)) {
            LogError("Resource build pattern holds more than one '**'; cmd=%s src=%s dir=%s", name, src,
                     sourceDirectory);
            CountResult(options, kind, BuildResult::Failed);
            continue;
        }
        if (matches.empty()) {
            LogError("Resource build pattern names no file; cmd=%s src=%s dir=%s", name, src, sourceDirectory);
            CountResult(options, kind, BuildResult::Failed);
            continue;
        }
        // Each file is built by a copy of the command that names it.
        for (const std::string& match : matches) {
            if (!claimed.insert(match).second)
                continue;
            std::unique_ptr<DataNode> single(command->Clone());
            single->SetString("src", match.c_str());
            context.command = single.get();
            RunScriptCommand(context, *single, match.c_str(), kind, usedSources, oldScript.get());
        }
        context.command = command;
    }
}

// Waits for, then holds, the lock of an output root for the life of the object.
class OutputLock {
public:
    explicit OutputLock(const char* root)
    {
        const std::string path = JoinPath(root, kLockFileName);
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0) {
            LogError("Resource build cannot lock its output; path=%s", path.c_str());
            return;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return;
        LogInfo("Resource build waits for another build of %s", root);
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~OutputLock()
    {
        if (descriptor >= 0)
            ::close(descriptor);  // releases the lock
    }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    int descriptor = -1;
};

void ReadVersionFile(const char* destinationRoot, BuildOptions& options)
{
    for (int kind = 0; kind < kResourceKindCount; ++kind) {
        options.kindChanged[kind] = true;
        options.storedGeneration[kind] = -1;
        options.kindFailed[kind] = false;
    }
    const std::string path = JoinPath(destinationRoot, kVersionFileName);
    if (!FileExists(path.c_str()))
        return;
    DataNode versions;
    if (!versions.LoadFile(path.c_str()))
        return;
    options.kindChanged[kResourceFile] = false;
    for (int kind = 0; kind < kResourceKindCount; ++kind) {
        const char* key = kResourceVersionTable[kind].key;
        if (!key)
            continue;
        options.storedGeneration[kind] = versions.GetInt(key, -1);
        options.kindChanged[kind] = options.storedGeneration[kind] < options.generation[kind];
    }
}

// A kind whose format changed and whose rebuild did not succeed everywhere keeps the generation
// it had, so the next build tries again.
void WriteVersionFile(const char* destinationRoot, const BuildOptions& options)
{
    DataNode versions;
    for (int kind = 0; kind < kResourceKindCount; ++kind) {
        const char* key = kResourceVersionTable[kind].key;
        if (!key)
            continue;
        int generation = options.generation[kind];
        if (options.kindChanged[kind] && options.kindFailed[kind]) {
            generation = options.storedGeneration[kind];
            if (generation < 0)
                continue;
        }
        versions.SetInt(key, generation);
    }
    versions.SaveFile(JoinPath(destinationRoot, kVersionFileName).c_str(), false);
}

// The folder's entry names as the disk spells them, listed on first use.
const std::set<std::string>& FolderListing(BuildOptions& options, const std::string& folder)
{
    auto found = options.folderListings.find(folder);
    if (found != options.folderListings.end())
        return found->second;
    std::set<std::string>& names = options.folderListings[folder];
    DirectoryIterator* listing = OpenDirectory(folder.c_str());
    DirectoryEntry entry;
    while (listing->Next(entry))
        names.insert(entry.name);
    listing->Close();
    return names;
}

// FileExistsExactCase with each folder listed once a build rather than once a file.
bool ExistsWithExactCase(BuildOptions& options, const char* path)
{
    if (!path || !*path || !FileExists(path))
        return false;
    std::string full = path;
    BackslashesToSlashes(full);
    if (full[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        full = JoinPath(cwd, full.c_str());
    }
    std::string folder = "/";
    std::size_t position = 1;
    while (position < full.size()) {
        std::size_t end = full.find('/', position);
        if (end == std::string::npos)
            end = full.size();
        const std::string component = full.substr(position, end - position);
        position = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component != ".." && FolderListing(options, folder).count(component) == 0)
            return false;
        folder = JoinPath(folder.c_str(), component.c_str());
    }
    return true;
}

void ListSourceItself(const DataNode* command, std::vector<std::string>& sources)
{
    if (const char* src = command->GetString("src", nullptr))
        sources.push_back(src);
}

void ResolveNoOutputs(const DataNode*, std::set<std::string>&) {}

}  // namespace

const ResourceVersion kResourceVersionTable[kResourceKindCount] = {
    {nullptr, 0},
    {"anm", kAnimationGeneration},
    {"nod", kMeshFileGeneration},
    {"tex", kTextureGeneration},
    {"g", kDataGeneration},
    {"snd", SoundFile::kGeneration},
};

BuildOptions::BuildOptions()
{
    for (int kind = 0; kind < kResourceKindCount; ++kind) {
        kindChanged[kind] = false;
        generation[kind] = kResourceVersionTable[kind].generation;
        storedGeneration[kind] = -1;
        kindFailed[kind] = false;
    }
}

bool MatchesSourcePattern(const char* pattern, const char* path)
{
    std::vector<std::string> pieces;
    bool deep = false;
    return PatternPieces(pattern, pieces, deep) && MatchesPattern(pieces, path);
}

bool IsPathInsideRoot(const char* path)
{
    if (!path || !*path || IsAbsolutePath(path) || path[0] == '/' || path[0] == '\\')
        return false;
    for (const std::string& piece : PathComponents(path)) {
        if (piece == "..")
            return false;
    }
    return true;
}

bool NeedsRebuild(int kind, BuildContext& context, const char* sourcePath, const char* destinationPath)
{
    if (!ExistsWithExactCase(context.options, sourcePath)) {
        LogError("File '%s' is missing or has incorrect case", sourcePath);
        context.sourceMissing = true;
        return false;
    }
    const BuildOptions& options = context.options;
    if (options.forceAll || (kind >= 0 && kind < kResourceKindCount && options.kindChanged[kind]))
        return true;
    const std::uint64_t destinationTime = FileExists(destinationPath) ? GetFileWriteTime(destinationPath) : 0;
    return context.scriptTime >= destinationTime || GetFileWriteTime(sourcePath) >= destinationTime;
}

bool IsUpToDate(int kind, BuildContext& context, const char* sourcePath, const char* destinationPath)
{
    if (NeedsRebuild(kind, context, sourcePath, destinationPath))
        return false;
    if (context.options.verbose)
        LogInfo("Resource is up-to-date: %s", sourcePath);
    return true;
}

void BuildDirectory(BuildOptions& options, const char* sourceDirectory, const char* destinationDirectory,
                    std::set<std::string>* usedSources)
{
    BuildDirectoryAt(options, sourceDirectory, destinationDirectory, usedSources, 0);
}

bool RunResourceBuild(BuildOptions& options, const char* sourceRoot, const char* destinationRoot,
                      std::set<std::string>* usedSources)
{
    options.summary = BuildSummary();
    options.folderListings.clear();
    if (!MakeDirectories(destinationRoot)) {
        ++options.summary.failed;
        return false;
    }
    OutputLock lock(destinationRoot);

    // The source data tree is the schema while the build runs; whatever was the schema before
    // is put back afterwards, so nothing is left pointing into the freed tree.
    DataNode* previousSchema = GetSchemaRoot();
    const std::string dataDirectory = JoinPath(sourceRoot, "Data");
    std::unique_ptr<DataNode> sourceData(new DataNode(dataDirectory.c_str()));
    if (FileExists(dataDirectory.c_str()))
        sourceData->LoadDirectory();
    SetSchemaRoot(sourceData.get());
    InitSchema();
    options.sourceData = sourceData.get();

    ReadVersionFile(destinationRoot, options);
    BuildDirectory(options, sourceRoot, destinationRoot, usedSources);
    WriteVersionFile(destinationRoot, options);

    options.sourceData = nullptr;
    SetSchemaRoot(previousSchema);
    if (previousSchema)
        InitSchema();
    else
        ClearSchemaClasses();
    sourceData.reset();
    return options.summary.failed == 0;
}

void AddResourceBuildCommand(BuildOptions& options, const char* name, const char* extension,
                             BuildResult (*build)(BuildContext&))
{
    options.commands.push_back(BuildCommand{name, extension, build, &ListSourceItself, &ResolveNoOutputs});
}

bool RegisterResourceBuilders(bool assetsRequired)
{
    const char* sourceRoot = FileExists("../Asset") ? "../Asset" : "mod";
    if (assetsRequired && !FileExists(sourceRoot))
        return false;
    BuildOptions options;
    AddResourceBuildCommands(options);
    RunResourceBuild(options, sourceRoot, "Resource", nullptr);
    LogInfo("Resource build: built %d, up to date %d, failed %d; src=%s", options.summary.built,
            options.summary.upToDate, options.summary.failed, sourceRoot);
    return true;
}
