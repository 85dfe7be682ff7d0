/*
 * Builds a tree of nodes from a directory of data files, keeps it as the one global root and looks
 * files up in it. LoadTree recurses through the directories, parses each mapped file into a node
 * and notes damaged files in a shared list. The root is built either at once or on a loader
 * thread, whose result becomes global at the join. Both ways construct it in the same static
 * storage, so the old root has to be destroyed before a new one is built.
 */
#include "core/DataRoot.h"

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/Text.h"

#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr char kSourceDataPrefix[] = "../Asset/Data/";
constexpr char kDataFileExtension[] = "g";

alignas(DataNode) unsigned char gDataRootStorage[sizeof(DataNode)];
DataNode* gDataRoot = nullptr;
bool gDataReloadEnabled = false;
// The paths of the files whose text is not what the build wrote, as the last tree read them.
std::vector<std::string> gDamagedFiles;
// The root a thread builds; it becomes the global one when the thread is joined.
std::thread gRootLoader;
// Written by the loader thread as its last step and read only after the join, so it needs no lock.
DataNode* gLoadingRoot = nullptr;

struct DirectoryId {
    dev_t device;
    ino_t inode;
};

// ancestors holds the directories open on the way down to this one, not all those visited: a link
// to a parent is skipped, while a directory linked from two places is loaded twice.
void LoadTree(DataNode* node, const std::string& directory, std::vector<DirectoryId>& ancestors)
{
    struct stat st;
    if (::stat(ResolvePath(directory.c_str()).c_str(), &st) == 0) {
        for (const DirectoryId& id : ancestors) {
            if (id.device == st.st_dev && id.inode == st.st_ino) {
                // A link back up the tree would make it endless.
                LogError("DataRoot: directory loop skipped; path=%s", directory.c_str());
                return;
            }
        }
        ancestors.push_back({st.st_dev, st.st_ino});
    } else {
        // An entry is pushed even when stat fails, so that the pop at the end removes this call's
        // own entry.
        ancestors.push_back({0, 0});
    }

    std::vector<std::string> directories;
    ListSubdirectories(directory.c_str(), directories);
    for (const std::string& name : directories) {
        if (name[0] == '.')
            continue;
        auto* child = new DataNode(name);
        node->AppendChild(child);
        LoadTree(child, JoinPath(directory.c_str(), name.c_str()), ancestors);
    }

    std::vector<std::string> files;
    ListFiles(directory.c_str(), kDataFileExtension, files);
    for (const std::string& name : files) {
        std::string path = JoinPath(directory.c_str(), name.c_str());
        MappedFile* map = OpenMappedFile(path.c_str());
        if (!map)
            continue;
        // Named by the full path while parsing, so that errors name the file.
        auto* fileNode = new DataNode(path);
        const char* text = reinterpret_cast<const char*>(map->data);
        // The parse says so in the log; the tables that must be whole ask afterwards.
        if (CheckBuiltData(text, map->size).result == DataCheckResult::Damaged)
            gDamagedFiles.push_back(path);
        fileNode->ParseBuffer(text, map->size);
        CloseMappedFile(map);
        fileNode->SetName(StripExtension(name.c_str()));
        node->AppendChild(fileNode);
    }
    ancestors.pop_back();
}

}  // namespace

void DataNode::LoadDirectory()
{
    ClearChildren();
    gDamagedFiles.clear();
    LoadDirectoryTree(this, Name());
}

// Adds to what node already holds; unlike LoadDirectory it clears neither the children nor the
// damaged list.
void DataNode::LoadDirectoryTree(DataNode* node, const char* directory)
{
    if (!node || !directory)
        return;
    std::vector<DirectoryId> ancestors;
    LoadTree(node, directory, ancestors);
}

// Turns a file path into a dotted path and looks that up: ../Asset/Data/string/english.g becomes
// string/english.g, then string/english and at last string.english.
DataNode* DataNode::FindFileNode(const char* filePath) const
{
    if (!filePath)
        return nullptr;
    std::string path = filePath;
    BackslashesToSlashes(path);
    const std::size_t sourceLength = std::strlen(kSourceDataPrefix);
    if (path.compare(0, sourceLength, kSourceDataPrefix) == 0)
        path.erase(0, sourceLength);
    std::string own = name;
    BackslashesToSlashes(own);
    own += '/';
    if (path.compare(0, own.size(), own) == 0)
        path.erase(0, own.size());
    // The extension goes before the slashes turn into dots; otherwise string/english, given
    // without one, would lose english.
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    for (char& c : path) {
        if (c == '/')
            c = '.';
    }
    if (path.empty())
        return nullptr;
    return FindPath(path.c_str());
}

void DataNode::ReloadFile(const char* relativePath)
{
    DataNode* node = FindFileNode(relativePath);
    if (!node)
        return;
    char path[kMaxPath];
    // The text comes from the source directory, whatever directory the root was loaded from.
    // relativePath is put behind the prefix unchanged.
    SafeSnprintf(path, sizeof path, "%s%s", kSourceDataPrefix, relativePath);
    node->LoadFile(path);
    node->SetName(StripExtension(GetFileName(relativePath).c_str()));
}

bool DataNode::IsDataReloadEnabled()
{
    return gDataReloadEnabled;
}

void DataNode::SetDataReloadEnabled(bool enabled)
{
    gDataReloadEnabled = enabled;
}

DataNode* CreateDataRoot(const char* directory)
{
    DestroyDataRoot();
    gDataRoot = DataNode::ConstructRoot(gDataRootStorage, directory ? directory : kDataRootDirectory);
    gDataRoot->LoadDirectory();
    return gDataRoot;
}

void BeginDataRootLoad(const char* directory)
{
    if (gRootLoader.joinable())
        return;
    DestroyDataRoot();
    // The thread gets its own copy of the name, since the caller's string may be gone before the
    // thread reads it.
    const std::string name = directory ? directory : kDataRootDirectory;
    gRootLoader = std::thread([name] {
        DataNode* root = DataNode::ConstructRoot(gDataRootStorage, name.c_str());
        root->LoadDirectory();
        gLoadingRoot = root;
    });
}

DataNode* FinishDataRootLoad(const char* directory)
{
    if (!gRootLoader.joinable())
        return CreateDataRoot(directory);
    gRootLoader.join();
    gDataRoot = gLoadingRoot;
    gLoadingRoot = nullptr;
    return gDataRoot;
}

DataNode* GetDataRoot()
{
    return gDataRoot;
}

bool IsDataFileDamaged(const char* relativePath)
{
    if (!gDataRoot || !relativePath)
        return false;
    // Whole paths are compared, joined as in LoadTree, so relativePath needs the same spelling
    // with its extension, as in string/english.g.
    const std::string path = JoinPath(gDataRoot->Name(), relativePath);
    for (const std::string& damaged : gDamagedFiles) {
        if (damaged == path)
            return true;
    }
    return false;
}

std::string DamagedDataFileList()
{
    std::string list;
    for (const std::string& damaged : gDamagedFiles)
        list += (list.empty() ? "" : ",") + damaged;
    return list.empty() ? "none" : list;
}

void DestroyDataRoot()
{
    // A build still running writes into the same storage and the damaged list: it is waited for
    // and freed with it.
    if (gRootLoader.joinable())
        FinishDataRootLoad();
    gDamagedFiles.clear();
    if (gDataRoot) {
        // The root lives in gDataRootStorage, so only its destructor is called; delete would try
        // to free static memory.
        gDataRoot->~DataNode();
        gDataRoot = nullptr;
    }
}
