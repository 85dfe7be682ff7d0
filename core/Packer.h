#pragma once
// Packer: the pack files and the catalogue of one pack directory.
//
// Add places a file's bytes in the pack of its folder: over its earlier version when that block
// holds it, else in the first freed block that holds it, else at the end; ".g" entries are
// enciphered. OpenEntry reads an entry back into a new buffer. The catalogue changes in memory
// only until Save. Used on one thread; the global interface in core/Pack.h owns the one packer.

#include "core/Pack.h"
#include "core/PackCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Packer {
public:
    explicit Packer(const PackerSettings& settings);
    // Closes the pack files and deletes the files of the temporary folder.
    ~Packer();

    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    // Reads "rz.rz" of the pack directory when it exists; false when it exists and is malformed.
    bool Load();

    // Packs size bytes as name with the given last-write time (null: 0).
    bool Add(const char* name, const void* data, std::size_t size, const std::uint64_t* time);
    // Fills handle with a new buffer holding the entry's bytes.
    bool OpenEntry(const char* name, PackEntryHandle* handle);
    bool HasEntry(const char* name) const;
    std::uint64_t EntryTime(const char* name) const;
    // Flushes every open pack file, then writes the catalogue through "rz.rz.tmp".
    bool Save();

    const PackCatalogue& Catalogue() const { return catalogue; }

private:
    struct PackFile {
        int fd = -1;  // open read-write; reads use pread, so a write never leaves a stale view
    };

    PackFile* GetPackFile(const std::string& packName, bool create);
    std::string PackPath(const std::string& packName) const;
    // Shrinks record to size; the blocks it no longer needs become a freed record.
    void ResizeRecord(PackEntryRecord* record, std::uint64_t size, std::uint64_t time);

    std::string packDirectory;              // folder of the pack files and "rz.rz"
    std::string tempDirectory;              // emptied of files by the destructor; empty: none
    std::uint32_t key;                      // cipher key of the catalogue and ".g" entries
    PackCatalogue catalogue;                // pack ids, named entries, freed blocks
    std::map<std::string, PackFile> packs;  // pack files opened during the run, by name
    std::uint32_t nextPackId = 1;           // id of the next new pack file; 0 once exhausted
};
