#pragma once
// MappedFile: read-only memory maps of whole files.
//
// A MappedView is what the resource manager hands out for a mapped resource: callers read only
// data and size and give the view back (ResourceManager::ReleaseMapped, or CloseMappedFile for a
// view they opened themselves with OpenMappedFile). The bytes must not be written. With loose
// files the view is a MappedFile, the map of one file.
//
//     MappedFile* map = OpenMappedFile("Resource/Data/id.g");
//     if (map) { Use(map->data, map->size); CloseMappedFile(map); }

#include <cstdint>

struct MappedView {
    const unsigned char* data = nullptr;  // first mapped byte
    std::uint32_t size = 0;               // bytes mapped
};

struct MappedFile : MappedView {
    int file = -1;  // descriptor, -1 until opened
};

// Maps the whole file read-only. On failure logs one of "Failed to open file (0x%x)",
// "Failed to get file size (0x%x)", "Failed to create file mapping (0x%x)" (an empty file cannot
// be mapped) or "Failed to map view of file (0x%x)" with the system error code, then
// "Failed to open memory map for '%s'", and returns null. A path that is no regular file is
// refused with the one line of OpenFileForReading (core/FileSystem.h) instead.
MappedFile* OpenMappedFile(const char* path);
// Unmaps and closes what was obtained and frees the record (null is allowed).
void CloseMappedFile(MappedFile* mappedFile);
