#include "render/NodeCache.h"

#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "render/Node.h"

#include <cstring>

namespace {

// Whether the text after the last "." of path is exactly "nod".
bool IsPackedNodeFile(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot && std::strcmp(dot + 1, "nod") == 0;
}

}  // namespace

void LoadNodeThroughCache(ResourceCache<Node>& cache, Node& node, const char* path, NodeFileReaders& readers)
{
    if (Node* master = cache.Find(path)) {
        readers.CopyFrom(node, *master);
        return;
    }

    // Owns the new master and the mapping until the master is cached, also through a throw.
    struct Loading {
        Node* master;
        MappedView* view = nullptr;
        ResourceManager* resources = GetResourceManager();
        ~Loading()
        {
            if (view && resources)
                resources->ReleaseMapped(view);
            if (master)
                master->Release();
        }
    } loading{readers.CreateInstance(node)};

    loading.view = loading.resources ? loading.resources->OpenMapped(path) : nullptr;
    if (loading.view) {
        // A damaged ".nod" file gives the part that could be read.
        if (IsPackedNodeFile(path))
            readers.ReadNodeFile(*loading.master, *loading.view);
        else
            readers.ReadTextNodeFile(*loading.master, *loading.view);
    } else {
        LogError("failed to load node: %s", path);
        readers.MakePlaceholder(*loading.master);
    }
    Node* master = loading.master;
    loading.master = nullptr;
    cache.Insert(path, master);  // the cache keeps the master's only reference
    readers.CopyFrom(node, *master);
}
