#include "core/PackCatalogue.h"

#include "core/Log.h"
#include "core/Pack.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

const char kHeaderText[] = "This file includes information about resource files for Tarvenne.";
const char kUnusedName[] = "unused";

void RefuseCatalogue(int line, const char* sourceName, const char* what)
{
    LogSetContext(LOG_ERROR, "PackerLib", line);
    LogPrintf("Malformed catalogue[%s]: %s", sourceName, what);
}

void Put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put64(unsigned char* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t Get32(const unsigned char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint64_t Get64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void PutRecord(unsigned char* p, const PackEntryRecord& r)
{
    Put32(p, r.packId);
    Put64(p + 4, r.time);
    Put32(p + 12, 0);
    Put64(p + 16, r.start);
    Put64(p + 24, r.end);
}

PackEntryRecord GetRecord(const unsigned char* p)
{
    PackEntryRecord r;
    r.packId = Get32(p);
    r.time = Get64(p + 4);
    r.reserved = 0;  // carries no meaning; dropped so that equal catalogues compare equal
    r.start = Get64(p + 16);
    r.end = Get64(p + 24);
    return r;
}

// A name block of kPackNameSize bytes: at most 259 bytes of name, NUL-terminated.
void PutName(unsigned char* p, const std::string& name)
{
    std::memset(p, 0, kPackNameSize);
    std::memcpy(p, name.data(), std::min<std::size_t>(name.size(), kPackNameSize - 1));
}

bool GetName(const unsigned char* p, std::string* name)
{
    const void* nul = std::memchr(p, 0, kPackNameSize);
    if (!nul || nul == p)
        return false;
    name->assign(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(nul) - p);
    return true;
}

// A pack file name is joined to the pack directory: it must stay a plain file name.
bool IsPlainFileName(const std::string& name)
{
    if (name == "." || name == "..")
        return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

bool IsValidRecord(const PackEntryRecord& r, const std::set<std::uint32_t>& packIds)
{
    return r.end >= r.start && r.start % kPackBlockSize == 0 && r.end - r.start <= UINT64_MAX - kPackBlockSize &&
           packIds.count(r.packId) != 0;
}

}  // namespace

std::uint64_t PackBlockCeil(std::uint64_t size)
{
    if (size == 0)
        return kPackBlockSize;
    return (size + kPackBlockSize - 1) / kPackBlockSize * kPackBlockSize;
}

std::uint64_t PackEntryRecord::Capacity() const
{
    return PackBlockCeil(end - start);
}

PackCatalogue::PackCatalogue()
{
    std::memset(headerText, 0, sizeof headerText);
    std::memcpy(headerText, kHeaderText, sizeof kHeaderText);
}

std::uint32_t PackCatalogue::PackId(const std::string& packName) const
{
    auto it = packIds.find(packName);
    return it == packIds.end() ? 0 : it->second;
}

const std::string* PackCatalogue::PackName(std::uint32_t packId) const
{
    if (packId == 0)
        return nullptr;
    for (const auto& [name, id] : packIds) {
        if (id == packId)
            return &name;
    }
    return nullptr;
}

std::vector<unsigned char> WritePackCatalogue(const PackCatalogue& catalogue, std::uint32_t key)
{
    const std::size_t total = catalogue.entries.size() + catalogue.unused.size();
    std::vector<unsigned char> out(kPackHeaderSize + 4 + catalogue.packIds.size() * kPackFileRecordSize +
                                   total * kPackEntrySize);
    unsigned char* p = out.data();

    std::memcpy(p, catalogue.headerText, kPackHeaderTextSize);
    Put32(p + 524, static_cast<std::uint32_t>(total));
    Put32(p + 528, static_cast<std::uint32_t>(catalogue.entries.size()));
    Put32(p + 532, static_cast<std::uint32_t>(catalogue.unused.size()));
    PackCipherBlock(p, kPackHeaderSize, key);
    p += kPackHeaderSize;

    Put32(p, static_cast<std::uint32_t>(catalogue.packIds.size()));
    p += 4;
    for (const auto& [name, id] : catalogue.packIds) {
        Put32(p, id);
        PutName(p + 4, name);
        PackCipherBlock(p, kPackFileRecordSize, key);
        p += kPackFileRecordSize;
    }

    unsigned char unusedName[kPackNameSize];
    PutName(unusedName, kUnusedName);
    PackCipherBlock(unusedName, kPackNameSize, key);
    for (const PackEntryRecord& record : catalogue.unused) {
        std::memcpy(p, unusedName, kPackNameSize);
        PutRecord(p + kPackNameSize, record);
        PackCipherBlock(p + kPackNameSize, kPackRecordSize, key);
        p += kPackEntrySize;
    }

    for (const auto& [name, record] : catalogue.entries) {
        PutName(p, name);
        PackCipherBlock(p, kPackNameSize, key);
        PutRecord(p + kPackNameSize, record);
        PackCipherBlock(p + kPackNameSize, kPackRecordSize, key);
        p += kPackEntrySize;
    }
    return out;
}

bool ReadPackCatalogue(const unsigned char* data, std::size_t size, std::uint32_t key, const char* sourceName,
                       PackCatalogue* out)
{
    if (size < kPackHeaderSize + 4) {
        RefuseCatalogue(__LINE__, sourceName, "shorter than its header.");
        return false;
    }
    unsigned char block[kPackHeaderSize];
    std::memcpy(block, data, kPackHeaderSize);
    PackCipherBlock(block, kPackHeaderSize, key);

    PackCatalogue catalogue;
    std::memcpy(catalogue.headerText, block, kPackHeaderTextSize);
    const std::uint64_t total = Get32(block + 524);
    const std::uint64_t namedCount = Get32(block + 528);
    const std::uint64_t unusedCount = Get32(block + 532);
    const std::uint64_t packCount = Get32(data + kPackHeaderSize);
    if (total != namedCount + unusedCount ||
        kPackHeaderSize + 4 + packCount * kPackFileRecordSize + total * kPackEntrySize != size) {
        RefuseCatalogue(__LINE__, sourceName, "its counts do not match its size.");
        return false;
    }

    const unsigned char* p = data + kPackHeaderSize + 4;
    std::set<std::uint32_t> packIds;
    for (std::uint64_t i = 0; i < packCount; ++i, p += kPackFileRecordSize) {
        unsigned char pack[kPackFileRecordSize];
        std::memcpy(pack, p, sizeof pack);
        PackCipherBlock(pack, sizeof pack, key);
        std::uint32_t id = Get32(pack);
        std::string name;
        if (id == 0 || !GetName(pack + 4, &name) || !IsPlainFileName(name) || !packIds.insert(id).second ||
            !catalogue.packIds.emplace(name, id).second) {
            RefuseCatalogue(__LINE__, sourceName, "a pack record has no id or no plain, unique name.");
            return false;
        }
    }

    for (std::uint64_t i = 0; i < total; ++i, p += kPackEntrySize) {
        unsigned char entry[kPackEntrySize];
        std::memcpy(entry, p, sizeof entry);
        PackCipherBlock(entry + kPackNameSize, kPackRecordSize, key);
        PackEntryRecord record = GetRecord(entry + kPackNameSize);
        if (!IsValidRecord(record, packIds)) {
            RefuseCatalogue(__LINE__, sourceName, "a record names no known pack or has a bad range.");
            return false;
        }
        if (i < unusedCount) {
            catalogue.unused.push_back(record);  // the name block of a freed block carries nothing
            continue;
        }
        PackCipherBlock(entry, kPackNameSize, key);
        std::string name;
        if (!GetName(entry, &name) || !catalogue.entries.emplace(name, record).second) {
            RefuseCatalogue(__LINE__, sourceName, "an entry name is empty, unterminated or repeated.");
            return false;
        }
    }

    // Blocks that overlap would let a later write through one record destroy another's data.
    std::vector<const PackEntryRecord*> blocks;
    for (const auto& [name, record] : catalogue.entries)
        blocks.push_back(&record);
    for (const PackEntryRecord& record : catalogue.unused)
        blocks.push_back(&record);
    std::sort(blocks.begin(), blocks.end(), [](const PackEntryRecord* a, const PackEntryRecord* b) {
        return a->packId != b->packId ? a->packId < b->packId : a->start < b->start;
    });
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const PackEntryRecord& a = *blocks[i - 1];
        const PackEntryRecord& b = *blocks[i];
        if (a.packId == b.packId && b.start - a.start < a.Capacity()) {
            RefuseCatalogue(__LINE__, sourceName, "two blocks overlap.");
            return false;
        }
    }

    *out = std::move(catalogue);
    return true;
}
