#pragma once
// The pack catalogue "rz.rz": which pack file, where and how long every packed file is.
//
// The catalogue is written whole and read whole. Layout (little-endian; "enciphered" blocks are
// each XORed with the start of the same RC4 keystream of the packer's key):
//
//     header        536 bytes, enciphered: 524 bytes of text, then the counts total, named, unused
//     pack count    4 bytes, plain
//     packs         264 bytes each, enciphered: id, name in 260 bytes        (in name order)
//     unused        292 bytes each: "unused" in 260 bytes, then the record   (each enciphered)
//     named         292 bytes each: the name in 260 bytes, then the record   (in name order)
//
// Data in a pack file starts at a multiple of kPackBlockSize and is padded with zeros to the next
// one. ReadPackCatalogue checks everything a later Add or read relies on and refuses the rest.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr std::uint64_t kPackBlockSize = 10240;   // bytes; unit of placement in a pack file
constexpr std::size_t kPackHeaderSize = 536;      // bytes, counts included
constexpr std::size_t kPackHeaderTextSize = 524;  // bytes before the counts
constexpr std::size_t kPackRecordSize = 32;       // bytes of a PackEntryRecord on disk
constexpr std::size_t kPackFileRecordSize = 264;  // bytes of a pack record: id and name
constexpr std::size_t kPackEntrySize = 292;       // bytes of a name block and its record

// Where one packed file (or one freed block) lies. Also the 32-byte record on disk.
struct PackEntryRecord {
    std::uint32_t packId = 0;  // pack file, by its catalogue id
    std::uint64_t time = 0;    // last-write time of the source, FILETIME
    std::uint32_t reserved = 0;
    std::uint64_t start = 0;   // first byte in the pack file, a multiple of kPackBlockSize
    std::uint64_t end = 0;     // start + data size

    std::uint64_t Size() const { return end - start; }
    // Bytes the record may hold: its size rounded up to whole blocks, at least one block.
    std::uint64_t Capacity() const;

    bool operator==(const PackEntryRecord&) const = default;
};

// Rounds a size up to whole blocks, at least one.
std::uint64_t PackBlockCeil(std::uint64_t size);

struct PackCatalogue {
    PackCatalogue();

    unsigned char headerText[kPackHeaderTextSize];        // passed through unchanged
    std::map<std::string, std::uint32_t> packIds;          // pack file name -> id
    std::map<std::string, PackEntryRecord> entries;        // entry name -> record
    std::vector<PackEntryRecord> unused;                   // freed blocks, reusable

    // The id of a pack file name; 0 when unknown.
    std::uint32_t PackId(const std::string& packName) const;
    // The name of a pack id; null when unknown.
    const std::string* PackName(std::uint32_t packId) const;
};

// The catalogue file's bytes.
std::vector<unsigned char> WritePackCatalogue(const PackCatalogue& catalogue, std::uint32_t key);

// Reads a catalogue file held in memory into out. A malformed catalogue (sizes and counts that
// disagree, an unterminated or duplicate name, a record of an unknown pack, blocks that overlap,
// a pack name that is a path) logs one line naming sourceName and gives false; out is unchanged.
bool ReadPackCatalogue(const unsigned char* data, std::size_t size, std::uint32_t key, const char* sourceName,
                       PackCatalogue* out);
