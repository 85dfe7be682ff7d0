#pragma once
// The node cache's loading rule: node files are read once and every request gets a copy.
//
// The render device's node cache maps a node file path to its master node, the node as read from
// the file; each request copies the master into the requester's node. A ".nod" file is read as
// the packed node format, any other extension as a text node file; a file that cannot be opened
// gives the placeholder node (logged "failed to load node: %s"), which is cached like any other.
// The readers of the formats are given by the caller (the scene graph's, or a test's):
//
//     LoadNodeThroughCache(device.GetNodeCache(), node, "Model/cone.nod", readers);
//
// The readers refuse a malformed file themselves (the placeholder, logged); should one throw
// anyway, nothing is cached and nothing leaks. Main thread only.

#include "render/ResourceCache.h"

struct MappedView;
class Node;

// What the cache asks of the node formats.
class NodeFileReaders {
public:
    virtual ~NodeFileReaders() = default;
    // An empty node of like's class, with one reference.
    virtual Node* CreateInstance(Node& like) = 0;
    virtual void CopyFrom(Node& node, Node& master) = 0;
    // The packed (".nod") and the text formats. A malformed file is refused by the reader itself
    // (logged, master made the placeholder); an exception that escapes caches nothing.
    virtual void ReadNodeFile(Node& master, const MappedView& file) = 0;
    virtual void ReadTextNodeFile(Node& master, const MappedView& file) = 0;
    // Makes master the placeholder and marks it one.
    virtual void MakePlaceholder(Node& master) = 0;
};

// Fills node from the master of path: the cached one, or the file read now into a new master
// that the cache keeps.
void LoadNodeThroughCache(ResourceCache<Node>& cache, Node& node, const char* path, NodeFileReaders& readers);
