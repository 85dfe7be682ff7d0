#pragma once
// The node cache's loading rule: node files are read once and every request gets a copy.
//
// The device's node cache maps a node file path to its master node, the node as read from the
// file; each request copies the master into the requester's node. A ".nod" file is read as the
// packed node format, any other extension as a text node file; a file that cannot be opened
// gives the placeholder node (logged "failed to load node: %s"), which is cached like any other.
// The rule is written once here for any node class; the scene graph instantiates it for Node
// with the readers of the node formats:
//
//     struct Readers {
//         Node* CreateInstance(Node& like);                          // empty, like's class, one reference
//         void CopyFrom(Node& node, Node& master);
//         void ReadNodeFile(Node& master, const MappedView& file);    // ".nod"
//         void ReadTextNodeFile(Node& master, const MappedView& file); // other extensions
//         void MakePlaceholder(Node& master);                         // and marks it a placeholder
//     };
//     LoadNodeThroughCache(device.GetNodeCache(), node, "Model/cone.nod", readers);
//
// The readers refuse a malformed file themselves (the placeholder, logged); should one throw
// anyway, nothing is cached and nothing leaks. Main thread only.

#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "device/ResourceCache.h"

#include <cstring>

// Whether the text after the last "." of path is exactly "nod".
inline bool IsPackedNodeFile(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot && std::strcmp(dot + 1, "nod") == 0;
}

template <class NodeT, class Readers>
void LoadNodeThroughCache(ResourceCache<NodeT>& cache, NodeT& node, const char* path, Readers& readers)
{
    if (NodeT* master = cache.Find(path)) {
        readers.CopyFrom(node, *master);
        return;
    }

    // Owns the new master and the mapping until the master is cached, also through a throw.
    struct Loading {
        NodeT* master;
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
    NodeT* master = loading.master;
    loading.master = nullptr;
    cache.Insert(path, master);  // the cache keeps the master's only reference
    readers.CopyFrom(node, *master);
}
