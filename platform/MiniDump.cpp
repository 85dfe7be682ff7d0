#include "platform/MiniDump.h"

#include "platform/CrashSignals.h"
#include "platform/CrashSystem.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the dump is written in host byte order");

namespace {

constexpr std::uint32_t kSignature = 0x504d444d;  // "MDMP"
constexpr std::uint32_t kVersion = 0xa793;
constexpr std::uint32_t kStreamCount = 7;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDirectoryEntrySize = 12;
constexpr std::size_t kSystemInfoSize = 56;
constexpr std::size_t kMiscInfoSize = 24;
constexpr std::size_t kExceptionStreamSize = 168;
constexpr std::size_t kThreadSize = 48;
constexpr std::size_t kModuleSize = 108;
constexpr std::size_t kMemoryDescriptorSize = 16;
constexpr std::uint64_t kRedZone = 128;  // bytes below the stack pointer a leaf function may use

#if defined(__x86_64__)
constexpr std::size_t kContextSize = 1232;
constexpr std::uint16_t kArchitecture = 9;  // AMD64
#elif defined(__aarch64__)
constexpr std::size_t kContextSize = 0;
constexpr std::uint16_t kArchitecture = 12;  // ARM64
#else
constexpr std::size_t kContextSize = 0;
constexpr std::uint16_t kArchitecture = 0xffff;
#endif

constexpr std::size_t kMaxMappings = 8192;
constexpr std::size_t kMaxModules = 1024;
constexpr std::size_t kMaxBuildId = 64;

struct Mapping {
    std::uint64_t start;
    std::uint64_t end;
    std::uint64_t offset;
    std::uint64_t inode;
    bool readable;
    const char* path;  // into gMaps, not terminated; null for an anonymous mapping
    std::size_t pathLength;
};

struct Module {
    std::uint64_t base;
    std::uint64_t end;
    const char* path;
    std::size_t pathLength;
    unsigned char buildId[kMaxBuildId];
    std::size_t buildIdSize;
    std::uint32_t nameRva;
    std::uint32_t codeViewRva;
};

char gMaps[1 << 20];
std::size_t gMapsLength;
Mapping gMappings[kMaxMappings];
std::size_t gMappingCount;
Module gModules[kMaxModules];
std::size_t gModuleCount;
unsigned char gContext[kContextSize + 1];

// Buffered sequential writing to the dump file.
struct Writer {
    int fd;
    std::uint64_t position;
    std::size_t used;
    bool ok;
    unsigned char buffer[64 * 1024];

    void Flush()
    {
        std::size_t done = 0;
        while (ok && done < used) {
            ssize_t n = write(fd, buffer + done, used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                done += static_cast<std::size_t>(n);
        }
        used = 0;
    }

    void Put(const void* data, std::size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        position += size;
        while (size > 0) {
            if (used == sizeof buffer)
                Flush();
            std::size_t part = sizeof buffer - used < size ? sizeof buffer - used : size;
            std::memcpy(buffer + used, p, part);
            used += part;
            p += part;
            size -= part;
        }
    }

    void Put16(std::uint16_t v) { Put(&v, 2); }
    void Put32(std::uint32_t v) { Put(&v, 4); }
    void Put64(std::uint64_t v) { Put(&v, 8); }

    void PutZeros(std::size_t size)
    {
        static const unsigned char kZeros[256] = {};
        while (size > 0) {
            std::size_t part = size < sizeof kZeros ? size : sizeof kZeros;
            Put(kZeros, part);
            size -= part;
        }
    }

    // Process memory, copied a page at a time without touching it; a page that cannot be read
    // becomes zeros.
    void PutMemory(std::uint64_t address, std::size_t size);
};

Writer gWriter;

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

bool ReadMaps()
{
    gMapsLength = 0;
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    while (gMapsLength < sizeof gMaps) {
        ssize_t n = read(fd, gMaps + gMapsLength, sizeof gMaps - gMapsLength);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        gMapsLength += static_cast<std::size_t>(n);
    }
    close(fd);
    return gMapsLength > 0;
}

std::uint64_t ParseNumber(const char** p, const char* end, unsigned base)
{
    std::uint64_t value = 0;
    for (; *p < end; ++*p) {
        char c = **p;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = value * base + digit;
    }
    return value;
}

void SkipSpaces(const char** p, const char* end)
{
    while (*p < end && **p == ' ')
        ++*p;
}

void SkipField(const char** p, const char* end)
{
    while (*p < end && **p != ' ')
        ++*p;
}

// "start-end perms offset dev inode   path"
void ParseMaps()
{
    gMappingCount = 0;
    const char* p = gMaps;
    const char* end = gMaps + gMapsLength;
    while (p < end && gMappingCount < kMaxMappings) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        if (lineEnd == end)
            break;  // a line cut by the end of the buffer
        Mapping& m = gMappings[gMappingCount];
        m.start = ParseNumber(&p, lineEnd, 16);
        if (p < lineEnd && *p == '-')
            ++p;
        m.end = ParseNumber(&p, lineEnd, 16);
        SkipSpaces(&p, lineEnd);
        m.readable = p < lineEnd && *p == 'r';
        SkipField(&p, lineEnd);
        SkipSpaces(&p, lineEnd);
        m.offset = ParseNumber(&p, lineEnd, 16);
        SkipSpaces(&p, lineEnd);
        SkipField(&p, lineEnd);  // device
        SkipSpaces(&p, lineEnd);
        m.inode = ParseNumber(&p, lineEnd, 10);
        SkipSpaces(&p, lineEnd);
        m.path = p < lineEnd ? p : nullptr;
        m.pathLength = static_cast<std::size_t>(lineEnd - p);
        if (m.end > m.start)
            ++gMappingCount;
        p = lineEnd + 1;
    }
}

const Mapping* FindMapping(std::uint64_t address)
{
    for (std::size_t i = 0; i < gMappingCount; ++i) {
        if (address >= gMappings[i].start && address < gMappings[i].end)
            return &gMappings[i];
    }
    return nullptr;
}

// True when every byte of [address, address + size) lies in readable mappings.
bool IsReadable(std::uint64_t address, std::uint64_t size)
{
    if (address + size < address)
        return false;
    while (size > 0) {
        const Mapping* m = FindMapping(address);
        if (!m || !m->readable)
            return false;
        std::uint64_t part = m->end - address < size ? m->end - address : size;
        address += part;
        size -= part;
    }
    return true;
}

bool SamePath(const Mapping& a, const Module& b)
{
    return a.path && a.pathLength == b.pathLength && std::memcmp(a.path, b.path, a.pathLength) == 0;
}

// Copies process memory without touching it: a page that would fault (unmapped, or past the end
// of a truncated file) makes the copy fail instead of raising a second signal.
bool SafeRead(std::uint64_t address, void* out, std::size_t size)
{
    if (!IsReadable(address, size))
        return false;
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

void Writer::PutMemory(std::uint64_t address, std::size_t size)
{
    constexpr std::uint64_t kPage = 4096;
    while (size > 0) {
        std::size_t part = static_cast<std::size_t>(kPage - address % kPage);
        if (part > size)
            part = size;
        if (used + part > sizeof buffer)
            Flush();
        if (!SafeRead(address, buffer + used, part))
            std::memset(buffer + used, 0, part);
        used += part;
        position += part;
        address += part;
        size -= part;
    }
}

Elf64_Phdr gSegments[256];
unsigned char gNotes[64 * 1024];

// The GNU build id from the PT_NOTE segments of the ELF image mapped at module->base.
void ReadBuildId(Module* module)
{
    module->buildIdSize = 0;
    const std::uint64_t base = module->base;
    Elf64_Ehdr header;
    if (!SafeRead(base, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
        header.e_phnum > sizeof gSegments / sizeof gSegments[0])
        return;
    if (!SafeRead(base + header.e_phoff, gSegments, header.e_phnum * sizeof(Elf64_Phdr)))
        return;
    // The mapping at base holds file offset 0, which the first loaded segment places at
    // p_vaddr - p_offset.
    std::uint64_t bias = base;
    for (int i = 0; i < header.e_phnum; ++i) {
        if (gSegments[i].p_type == PT_LOAD) {
            bias = base - (gSegments[i].p_vaddr - gSegments[i].p_offset);
            break;
        }
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        const Elf64_Phdr& segment = gSegments[i];
        if (segment.p_type != PT_NOTE || segment.p_filesz > sizeof gNotes ||
            !SafeRead(bias + segment.p_vaddr, gNotes, segment.p_filesz))
            continue;
        const std::uint64_t alignment = segment.p_align == 8 ? 8 : 4;
        std::uint64_t note = 0;
        while (note + sizeof(Elf64_Nhdr) <= segment.p_filesz) {
            Elf64_Nhdr nhdr;
            std::memcpy(&nhdr, gNotes + note, sizeof nhdr);
            const std::uint64_t nameAt = note + sizeof(Elf64_Nhdr);
            const std::uint64_t descAt = nameAt + AlignUp(nhdr.n_namesz, alignment);
            const std::uint64_t next = descAt + AlignUp(nhdr.n_descsz, alignment);
            if (next > segment.p_filesz || next <= note)
                break;
            if (nhdr.n_type == NT_GNU_BUILD_ID && nhdr.n_namesz == 4 && std::memcmp(gNotes + nameAt, "GNU", 4) == 0) {
                const std::size_t size = nhdr.n_descsz < kMaxBuildId ? nhdr.n_descsz : kMaxBuildId;
                std::memcpy(module->buildId, gNotes + descAt, size);
                module->buildIdSize = size;
                return;
            }
            note = next;
        }
    }
}

// Every ELF file mapped from its start, spanning the later mappings of the same file.
void FindModules()
{
    gModuleCount = 0;
    for (std::size_t i = 0; i < gMappingCount && gModuleCount < kMaxModules; ++i) {
        const Mapping& m = gMappings[i];
        const bool vdso = m.path && m.pathLength == 6 && std::memcmp(m.path, "[vdso]", 6) == 0;
        char magic[SELFMAG];
        if (!m.path || m.offset != 0 || (m.path[0] != '/' && !vdso) || !SafeRead(m.start, magic, SELFMAG) ||
            std::memcmp(magic, ELFMAG, SELFMAG) != 0)
            continue;
        Module& module = gModules[gModuleCount];
        module.base = m.start;
        module.end = m.end;
        module.path = m.path;
        module.pathLength = m.pathLength;
        for (std::size_t j = i + 1; j < gMappingCount && SamePath(gMappings[j], module) && gMappings[j].inode == m.inode; ++j)
            module.end = gMappings[j].end;
        ReadBuildId(&module);
        ++gModuleCount;
    }
}

// Decodes one UTF-8 sequence; malformed input gives U+FFFD and moves one byte.
std::uint32_t NextCodePoint(const char** p, const char* end)
{
    const auto* s = reinterpret_cast<const unsigned char*>(*p);
    const std::size_t left = static_cast<std::size_t>(end - *p);
    std::uint32_t c = s[0];
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || length > left) {
        ++*p;
        return 0xfffd;
    }
    if (length > 1) {
        c &= 0x7f >> length;
        for (std::size_t i = 1; i < length; ++i) {
            if ((s[i] & 0xc0) != 0x80) {
                ++*p;
                return 0xfffd;
            }
            c = (c << 6) | (s[i] & 0x3f);
        }
    }
    *p += length;
    return c > 0x10ffff || (c >= 0xd800 && c < 0xe000) ? 0xfffd : c;
}

std::size_t Utf16Units(const char* text, std::size_t length)
{
    std::size_t units = 0;
    for (const char* p = text; p < text + length;)
        units += NextCodePoint(&p, text + length) >= 0x10000 ? 2 : 1;
    return units;
}

// Bytes of a MINIDUMP_STRING: length, UTF-16 text, terminator; padded to 4.
std::uint64_t StringSize(const char* text, std::size_t length)
{
    return AlignUp(4 + 2 * Utf16Units(text, length) + 2, 4);
}

void PutString(Writer* w, const char* text, std::size_t length)
{
    const std::size_t units = Utf16Units(text, length);
    w->Put32(static_cast<std::uint32_t>(2 * units));
    for (const char* p = text; p < text + length;) {
        std::uint32_t c = NextCodePoint(&p, text + length);
        if (c >= 0x10000) {
            c -= 0x10000;
            w->Put16(static_cast<std::uint16_t>(0xd800 + (c >> 10)));
            w->Put16(static_cast<std::uint16_t>(0xdc00 + (c & 0x3ff)));
        } else {
            w->Put16(static_cast<std::uint16_t>(c));
        }
    }
    w->Put16(0);
    w->PutZeros(static_cast<std::size_t>(StringSize(text, length) - (4 + 2 * units + 2)));
}

void FillContext(const CrashInfo& info)
{
    std::memset(gContext, 0, sizeof gContext);
#if defined(__x86_64__)
    if (!info.context)
        return;
    const auto* uc = static_cast<const ucontext_t*>(info.context);
    const greg_t* g = uc->uc_mcontext.gregs;
    auto put16 = [](std::size_t at, std::uint64_t v) { std::uint16_t x = static_cast<std::uint16_t>(v); std::memcpy(gContext + at, &x, 2); };
    auto put32 = [](std::size_t at, std::uint64_t v) { std::uint32_t x = static_cast<std::uint32_t>(v); std::memcpy(gContext + at, &x, 4); };
    auto put64 = [](std::size_t at, std::uint64_t v) { std::memcpy(gContext + at, &v, 8); };
    put32(48, 0x0010000b);  // AMD64: control, integer and floating-point registers
    const std::uint64_t csgsfs = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    put16(56, csgsfs & 0xffff);          // cs
    put16(62, (csgsfs >> 32) & 0xffff);  // fs
    put16(64, (csgsfs >> 16) & 0xffff);  // gs
    put32(68, static_cast<std::uint64_t>(g[REG_EFL]));
    const int order[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                           REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i)
        put64(120 + 8 * i, static_cast<std::uint64_t>(g[order[i]]));
    put64(248, static_cast<std::uint64_t>(g[REG_RIP]));
    if (uc->uc_mcontext.fpregs) {
        put32(52, uc->uc_mcontext.fpregs->mxcsr);
        std::memcpy(gContext + 256, uc->uc_mcontext.fpregs, 512);  // the FXSAVE area
    }
#else
    (void)info;
#endif
}

void PutSystemInfo(Writer* w, const CrashSystemInfo& system, std::uint32_t csdRva)
{
    std::uint32_t cpuid[4] = {0, 0, 0, 0};  // vendor (3 words), version information
    std::uint32_t features = 0;
    std::uint16_t level = 0, revision = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        cpuid[0] = b;
        cpuid[1] = d;
        cpuid[2] = c;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        cpuid[3] = a;
        features = d;
        unsigned family = (a >> 8) & 0xf;
        unsigned model = (a >> 4) & 0xf;
        if (family == 0xf)
            family += (a >> 20) & 0xff;
        if (family == 6 || family >= 0xf)
            model += ((a >> 16) & 0xf) << 4;
        level = static_cast<std::uint16_t>(family);
        revision = static_cast<std::uint16_t>((model << 8) | (a & 0xf));
    }
#endif
    // Kernel version from a release such as "6.1.0-18-amd64".
    std::uint32_t version[3] = {0, 0, 0};
    const char* p = system.osRelease;
    for (int i = 0; i < 3 && *p; ++i) {
        for (; *p >= '0' && *p <= '9'; ++p)
            version[i] = version[i] * 10 + static_cast<std::uint32_t>(*p - '0');
        if (*p != '.')
            break;
        ++p;
    }
    w->Put16(kArchitecture);
    w->Put16(level);
    w->Put16(revision);
    const unsigned char processors = static_cast<unsigned char>(system.processors > 255 ? 255 : system.processors);
    w->Put(&processors, 1);
    const unsigned char productType = 1;  // workstation
    w->Put(&productType, 1);
    w->Put32(version[0]);
    w->Put32(version[1]);
    w->Put32(version[2]);
    w->Put32(kMiniDumpPlatformLinux);
    w->Put32(csdRva);
    w->Put16(0);  // suite mask
    w->Put16(0);
    w->Put32(cpuid[0]);
    w->Put32(cpuid[1]);
    w->Put32(cpuid[2]);
    w->Put32(cpuid[3]);
    w->Put32(features);
    w->Put32(0);
}

// "<release> <version> <machine>" into a static buffer.
char gSystemText[3 * kCrashSystemTextSize + 2];

std::size_t SystemText(const CrashSystemInfo& system)
{
    std::size_t n = 0;
    const char* parts[3] = {system.osRelease, system.osVersion, system.machine};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            gSystemText[n++] = ' ';
        for (const char* p = parts[i]; *p; ++p)
            gSystemText[n++] = *p;
    }
    gSystemText[n] = 0;
    return n;
}

}  // namespace

bool WriteMiniDump(int fd, const CrashInfo& info)
{
    if (!ReadMaps())
        gMapsLength = 0;
    ParseMaps();
    FindModules();
    FillContext(info);
    CrashSystemInfo system;
    ReadCrashSystemInfo(&system);
    const std::size_t systemTextLength = SystemText(system);

    // The crashing thread's stack: from below the red zone up to the end of its mapping.
    std::uint64_t stackStart = 0;
    std::uint64_t stackSize = 0;
    if (const Mapping* stack = FindMapping(info.stackPointer)) {
        const bool heap = stack->path && stack->pathLength == 6 && std::memcmp(stack->path, "[heap]", 6) == 0;
        if (stack->readable && !heap) {
            stackStart = info.stackPointer - kRedZone >= stack->start ? info.stackPointer - kRedZone : stack->start;
            stackSize = stack->end - stackStart;
            if (stackSize > kMiniDumpStackBytes)
                stackSize = kMiniDumpStackBytes;
        }
    }

    // Layout: every stream's place is known before the first byte is written.
    std::uint64_t at = kHeaderSize + kStreamCount * kDirectoryEntrySize;
    const std::uint64_t systemInfoRva = at;
    const std::uint64_t csdRva = systemInfoRva + kSystemInfoSize;
    at = AlignUp(csdRva + StringSize(gSystemText, systemTextLength), 8);
    const std::uint64_t miscInfoRva = at;
    at = AlignUp(miscInfoRva + kMiscInfoSize, 8);
    const std::uint64_t exceptionRva = at;
    at = AlignUp(exceptionRva + kExceptionStreamSize, 16);
    const std::uint64_t contextRva = at;
    at = AlignUp(contextRva + kContextSize, 8);
    const std::uint64_t threadListRva = at;
    const std::uint64_t threadListSize = 4 + kThreadSize;
    at = AlignUp(threadListRva + threadListSize, 8);
    const std::uint64_t moduleListRva = at;
    const std::uint64_t moduleListSize = 4 + gModuleCount * kModuleSize;
    at = AlignUp(moduleListRva + moduleListSize, 4);
    for (std::size_t i = 0; i < gModuleCount; ++i) {
        Module& module = gModules[i];
        module.nameRva = static_cast<std::uint32_t>(at);
        at += StringSize(module.path, module.pathLength);
        module.codeViewRva = static_cast<std::uint32_t>(at);
        at += AlignUp(4 + module.buildIdSize, 4);
    }
    at = AlignUp(at, 8);
    const std::uint64_t memoryListRva = at;
    const std::uint32_t memoryCount = stackSize > 0 ? 1 : 0;
    const std::uint64_t memoryListSize = 4 + memoryCount * kMemoryDescriptorSize;
    at = AlignUp(memoryListRva + memoryListSize, 16);
    const std::uint64_t stackRva = at;
    at = AlignUp(stackRva + stackSize, 8);
    const std::uint64_t mapsRva = at;
    if (mapsRva + gMapsLength > 0xffffffffu)
        return false;

    Writer& w = gWriter;
    w.fd = fd;
    w.position = 0;
    w.used = 0;
    w.ok = lseek(fd, 0, SEEK_SET) == 0;
    auto padTo = [&w](std::uint64_t rva) { w.PutZeros(static_cast<std::size_t>(rva - w.position)); };

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    w.Put32(kSignature);
    w.Put32(kVersion);
    w.Put32(kStreamCount);
    w.Put32(kHeaderSize);
    w.Put32(0);  // checksum
    w.Put32(static_cast<std::uint32_t>(now.tv_sec));
    w.Put64(0);  // flags: a normal dump
    const struct {
        std::uint32_t type;
        std::uint64_t size;
        std::uint64_t rva;
    } directory[kStreamCount] = {
        {kMiniDumpSystemInfoStream, kSystemInfoSize, systemInfoRva},
        {kMiniDumpMiscInfoStream, kMiscInfoSize, miscInfoRva},
        {kMiniDumpExceptionStream, kExceptionStreamSize, exceptionRva},
        {kMiniDumpThreadListStream, threadListSize, threadListRva},
        {kMiniDumpModuleListStream, moduleListSize, moduleListRva},
        {kMiniDumpMemoryListStream, memoryListSize, memoryListRva},
        {kMiniDumpLinuxMapsStream, gMapsLength, mapsRva},
    };
    for (const auto& entry : directory) {
        w.Put32(entry.type);
        w.Put32(static_cast<std::uint32_t>(entry.size));
        w.Put32(static_cast<std::uint32_t>(entry.rva));
    }

    padTo(systemInfoRva);
    PutSystemInfo(&w, system, static_cast<std::uint32_t>(csdRva));
    PutString(&w, gSystemText, systemTextLength);

    padTo(miscInfoRva);
    w.Put32(kMiscInfoSize);
    w.Put32(1);  // the process id is valid
    w.Put32(static_cast<std::uint32_t>(getpid()));
    w.PutZeros(12);  // creation, user and kernel times

    padTo(exceptionRva);
    w.Put32(static_cast<std::uint32_t>(info.threadId));
    w.Put32(0);
    w.Put32(static_cast<std::uint32_t>(info.signal));
    w.Put32(static_cast<std::uint32_t>(info.signalCode));
    w.Put64(0);  // no nested exception record
    w.Put64(info.faultAddress);
    w.Put32(0);  // parameters
    w.Put32(0);
    w.PutZeros(15 * 8);
    w.Put32(static_cast<std::uint32_t>(kContextSize));
    w.Put32(kContextSize ? static_cast<std::uint32_t>(contextRva) : 0);

    padTo(contextRva);
    w.Put(gContext, kContextSize);

    padTo(threadListRva);
    w.Put32(1);
    w.Put32(static_cast<std::uint32_t>(info.threadId));
    w.Put32(0);  // suspend count
    w.Put32(0);  // priority class
    w.Put32(0);  // priority
    w.Put64(0);  // thread environment block
    w.Put64(stackStart);
    w.Put32(static_cast<std::uint32_t>(stackSize));
    w.Put32(stackSize ? static_cast<std::uint32_t>(stackRva) : 0);
    w.Put32(static_cast<std::uint32_t>(kContextSize));
    w.Put32(kContextSize ? static_cast<std::uint32_t>(contextRva) : 0);

    padTo(moduleListRva);
    w.Put32(static_cast<std::uint32_t>(gModuleCount));
    for (std::size_t i = 0; i < gModuleCount; ++i) {
        const Module& module = gModules[i];
        const std::uint64_t size = module.end - module.base;
        w.Put64(module.base);
        w.Put32(size > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(size));
        w.Put32(0);  // checksum
        w.Put32(0);  // time stamp
        w.Put32(module.nameRva);
        w.PutZeros(13 * 4);  // version information
        w.Put32(static_cast<std::uint32_t>(4 + module.buildIdSize));
        w.Put32(module.codeViewRva);
        w.PutZeros(8 + 8 + 8);  // misc record, reserved
    }
    padTo(AlignUp(w.position, 4));
    for (std::size_t i = 0; i < gModuleCount; ++i) {
        const Module& module = gModules[i];
        PutString(&w, module.path, module.pathLength);
        w.Put32(kMiniDumpCodeViewElf);
        w.Put(module.buildId, module.buildIdSize);
        w.PutZeros(static_cast<std::size_t>(AlignUp(4 + module.buildIdSize, 4) - (4 + module.buildIdSize)));
    }

    padTo(memoryListRva);
    w.Put32(memoryCount);
    if (memoryCount) {
        w.Put64(stackStart);
        w.Put32(static_cast<std::uint32_t>(stackSize));
        w.Put32(static_cast<std::uint32_t>(stackRva));
    }

    padTo(stackRva);
    if (stackSize)
        w.PutMemory(stackStart, static_cast<std::size_t>(stackSize));

    padTo(mapsRva);
    w.Put(gMaps, gMapsLength);
    w.Flush();
    return w.ok;
}
