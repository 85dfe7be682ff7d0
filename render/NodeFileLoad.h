#pragma once
// Loading nodes from node files: the device's node cache and the materials and textures that
// node building takes.
//
// A node file is read once: the first request reads it into a master node kept in the device's
// node cache under its path, and every request gets a copy of the master (static meshes shared).
// A path ending in ".nod" is the packed format (render/NodeFile.h), any other a text node file
// (render/TextNodeFile.h); a file that cannot be opened gives the placeholder cube, logged
// "failed to load node: %s" and cached like any other; a malformed text node file gives it too,
// logged "failed to load node: %s; <why>". A damaged ".nod" file gives the part that could be read.
//
//     Node* wheel = LoadNode("Car/wheel.nod");   // one reference for the caller
//     LoadNodeInto(*carBody, "Car/body.vrt");    // fills a node of the caller's own class
//
// Node building asks NodeResources for the materials (by data path) and textures (lightmaps,
// the "prt" textures of old text files) that its drawables use. By default these are the
// device's caches (RenderDevice::GetMaterial, LoadTexture, LoadLightmapTexture); tests, tools
// and benchmarks may serve them otherwise with SetNodeResources.

#include <cstddef>

class Material;
class Node;
class Texture;

class NodeResources {
public:
    virtual ~NodeResources() = default;
    // The material of a dotted data path, one reference for the caller; never null.
    virtual Material* GetMaterial(const char* name) = 0;
    // The texture of path, one reference for the caller; keepImage asks the texture to keep
    // its picture. Null when there is none to give.
    virtual Texture* LoadTexture(const char* path, bool keepImage) = 0;
    // The lightmap of path (the night variant in night mode), one reference for the caller; may be null.
    virtual Texture* LoadLightmapTexture(const char* path) = 0;
};

// The source node building uses (not owned); null restores the built-in one.
void SetNodeResources(NodeResources* resources);
NodeResources& GetNodeResources();

// Fills node from the node file at path through the device's node cache (without a device,
// the file is read for this request alone). Never fails: a missing file logs "failed to load
// node: %s", a malformed one "failed to load node: %s; <why>", and either gives the placeholder
// cube with its placeholder flag set.
void LoadNodeInto(Node& node, const char* path);
// A new Node filled by LoadNodeInto; one reference for the caller.
Node* LoadNode(const char* path);
// The master the node cache holds for path, or null; no reference is added.
Node* FindCachedNode(const char* path);

// The packed reader of the cache: a ".nod" image into master (whatever part of it reads). The
// text reader is ReadNodeText (render/TextNodeFile.h).
void ReadNodeFile(Node& master, const void* data, std::size_t size);
