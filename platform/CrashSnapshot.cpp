#include "platform/CrashSnapshot.h"

#include "platform/CrashFiles.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace {

// One snapshot in a mapping of its own, read-only once filled, so that a stray write elsewhere
// in the program faults instead of corrupting it.
struct Snapshot {
    std::size_t mappedSize;            // bytes of the whole mapping
    std::uint64_t checksum;            // of name and data
    std::size_t size;                  // bytes of data
    char name[kCrashFileNameSize];     // file to write
    unsigned char data[1];             // size bytes follow
};

std::atomic<Snapshot*> gSlots[kCrashSnapshotSlots];
std::atomic<bool> gCrashing{false};  // the crash path reads the slots: blocks may no longer be freed

std::uint64_t Checksum(const Snapshot* snapshot)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    auto mix = [&hash](const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ull;
        }
    };
    mix(reinterpret_cast<const unsigned char*>(snapshot->name), sizeof snapshot->name);
    mix(reinterpret_cast<const unsigned char*>(&snapshot->size), sizeof snapshot->size);
    mix(snapshot->data, snapshot->size);
    return hash;
}

void Release(Snapshot* snapshot)
{
    // Once the crash path has started it may be reading this block: leave it to the process end.
    if (snapshot && !gCrashing.load())
        munmap(snapshot, snapshot->mappedSize);
}

int FindSlot(const char* fileName)
{
    for (int i = 0; i < kCrashSnapshotSlots; ++i) {
        Snapshot* snapshot = gSlots[i].load();
        if (snapshot && std::strcmp(snapshot->name, fileName) == 0)
            return i;
    }
    return -1;
}

}  // namespace

bool SetCrashSnapshot(const char* fileName, const void* data, std::size_t size)
{
    if (!fileName || std::strlen(fileName) + 1 > sizeof Snapshot::name || (!data && size > 0))
        return false;
    int slot = FindSlot(fileName);
    for (int i = 0; slot < 0 && i < kCrashSnapshotSlots; ++i) {
        if (!gSlots[i].load())
            slot = i;
    }
    if (slot < 0)
        return false;

    const std::size_t mappedSize = offsetof(Snapshot, data) + size + 1;
    void* memory = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    auto* snapshot = static_cast<Snapshot*>(memory);
    snapshot->mappedSize = mappedSize;
    snapshot->size = size;
    std::memset(snapshot->name, 0, sizeof snapshot->name);
    std::strcpy(snapshot->name, fileName);
    if (size > 0)
        std::memcpy(snapshot->data, data, size);
    snapshot->checksum = Checksum(snapshot);
    mprotect(memory, mappedSize, PROT_READ);

    // A crash path that saw the flag clear reads no block exchanged out after this point
    // (sequentially consistent: it sets the flag before it loads a slot).
    Release(gSlots[slot].exchange(snapshot));
    return true;
}

void ClearCrashSnapshot(const char* fileName)
{
    if (!fileName)
        return;
    int slot = FindSlot(fileName);
    if (slot >= 0)
        Release(gSlots[slot].exchange(nullptr));
}

int WriteCrashSnapshots()
{
    gCrashing.store(true);
    int written = 0;
    for (std::atomic<Snapshot*>& slot : gSlots) {
        const Snapshot* snapshot = slot.load();
        if (!snapshot || snapshot->name[sizeof snapshot->name - 1] != 0 ||
            snapshot->size >= snapshot->mappedSize - offsetof(Snapshot, data) || Checksum(snapshot) != snapshot->checksum)
            continue;
        CrashFile file;
        if (!BeginCrashFile(&file, snapshot->name, ".crash.tmp"))
            continue;
        bool ok = WriteCrashBytes(file.fd, snapshot->data, snapshot->size);
        if (CommitCrashFile(&file, ok))
            ++written;
    }
    return written;
}
