#pragma once
// ResourceManager: file access under one prefix directory.
//
// Relative names are joined to the prefix ("Data/id.g" is "Resource/Data/id.g" for the global
// manager on "Resource"); absolute names ("/x", "C:/x") are used unchanged. It reads files whole
// and hands out read-only memory maps. It holds nothing that changes after construction, so any
// thread may use it. Start-up creates the global instance on "Resource" (CreateResourceManager);
// loaders reach it through GetResourceManager.
//
//     MappedView* view = GetResourceManager()->OpenMapped("Data/id.g");
//     if (view) { Parse(view->data, view->size); GetResourceManager()->ReleaseMapped(view); }
//
// Resource packs are not part of this build: a manager asked for pack mode logs so and serves
// loose files.

#include "core/FileSystem.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

struct MappedView;

class ResourceManager {
public:
    // Logs "ResourceManager prefix '%s' does not exist" (and carries on) when the prefix is missing.
    ResourceManager(const char* prefix, bool usePack);

    // The path a name stands for: prefix/name, or name itself when absolute (at most 259 bytes).
    std::string ResolveName(const char* name) const;

    // A read-only map of the whole resource; null on failure (logged). Give it back with ReleaseMapped.
    MappedView* OpenMapped(const char* name) const;
    void ReleaseMapped(MappedView* view) const;
    // Always false: resources are loose files.
    bool ExistsInPack(const char* name) const;
    // fopen of the resource with mode; null on failure, not logged, except that a read mode
    // refuses anything but a regular file with OpenFileForReading's one line.
    std::FILE* OpenFile(const char* name, const char* mode) const;
    // The whole file; null on failure (logged). size receives the byte count.
    std::unique_ptr<char[]> ReadFile(const char* name, std::size_t& size) const;
    // The whole file followed by a terminating zero (size + 1 bytes); null on failure (logged).
    std::unique_ptr<char[]> ReadTextFile(const char* name) const;

    // Second entry points kept for callers that use them; they forward unchanged.
    std::FILE* OpenFileAlt(const char* name, const char* mode) const { return OpenFile(name, mode); }
    std::unique_ptr<char[]> ReadFileAlt(const char* name, std::size_t& size) const { return ReadFile(name, size); }
    std::unique_ptr<char[]> ReadTextFileAlt(const char* name) const { return ReadTextFile(name); }

    const char* Prefix() const { return prefix; }
    int PrefixLength() const { return prefixLength; }

private:
    std::unique_ptr<char[]> ReadWhole(const char* name, std::size_t& size, bool terminate) const;

    char prefix[kMaxPath];   // directory of relative names, at most 259 characters
    int prefixLength;        // strlen(prefix)
};

// The global instance. CreateResourceManager replaces any earlier one.
ResourceManager* CreateResourceManager(const char* prefix);
void DestroyResourceManager();
ResourceManager* GetResourceManager();  // null before CreateResourceManager
