#pragma once
// A small minidump reader for the crash tests: walks the header, the stream directory and the
// streams the crash handler writes, checking every offset against the file, independently of
// the writer's code.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

struct DumpModule {
    std::uint64_t base = 0;
    std::uint32_t size = 0;
    std::string name;  // UTF-8
    std::uint32_t codeViewSignature = 0;
    std::vector<unsigned char> buildId;
};

struct DumpThread {
    std::uint32_t id = 0;
    std::uint64_t stackStart = 0;
    std::uint32_t stackSize = 0;
    std::uint32_t stackRva = 0;
    std::uint32_t contextSize = 0;
    std::uint32_t contextRva = 0;
};

struct DumpMemory {
    std::uint64_t start = 0;
    std::uint32_t size = 0;
    std::uint32_t rva = 0;
};

struct MiniDumpFile {
    std::vector<unsigned char> bytes;
    std::string error;  // why the file was refused; empty when it was read
    std::vector<std::uint32_t> streamTypes;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> streams;  // type -> size, rva

    // System information.
    std::uint16_t architecture = 0;
    std::uint32_t platformId = 0;
    unsigned processors = 0;
    std::string systemText;
    std::uint32_t processId = 0;  // from the misc information

    // Exception.
    std::uint32_t exceptionThread = 0;
    std::uint32_t exceptionCode = 0;
    std::uint32_t exceptionFlags = 0;
    std::uint64_t exceptionAddress = 0;
    std::uint32_t contextSize = 0;
    std::uint32_t contextRva = 0;

    std::vector<DumpThread> threads;
    std::vector<DumpModule> modules;
    std::vector<DumpMemory> memory;
    std::string maps;

    bool Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Fail("cannot open " + path);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 32 || std::memcmp(bytes.data(), "MDMP", 4) != 0)
            return Fail("no MDMP signature");
        if ((U32(4) & 0xffff) != 0xa793)
            return Fail("wrong version");
        const std::uint32_t count = U32(8);
        const std::uint32_t directory = U32(12);
        if (!Fits(directory, std::uint64_t(count) * 12))
            return Fail("directory outside the file");
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t at = directory + 12 * i;
            std::uint32_t type = U32(at), size = U32(at + 4), rva = U32(at + 8);
            if (!Fits(rva, size))
                return Fail("stream outside the file");
            streamTypes.push_back(type);
            streams[type] = {size, rva};
        }
        return ReadSystemInfo() && ReadMiscInfo() && ReadException() && ReadThreads() && ReadModules() && ReadMemory() && ReadMaps();
    }

    bool Has(std::uint32_t type) const { return streams.count(type) != 0; }

    // A 64-bit register of the AMD64 context at a byte offset (rsp 152, rip 248).
    std::uint64_t ContextRegister(std::uint32_t offset) const { return U64(contextRva + offset); }

    // The memory list's bytes at address, if the dump holds them.
    bool Memory(std::uint64_t address, std::size_t size, std::vector<unsigned char>* out) const
    {
        for (const DumpMemory& m : memory) {
            if (address >= m.start && address + size <= m.start + m.size) {
                const unsigned char* p = bytes.data() + m.rva + (address - m.start);
                out->assign(p, p + size);
                return true;
            }
        }
        return false;
    }

    std::uint16_t U16(std::uint64_t at) const { return std::uint16_t(bytes[at] | bytes[at + 1] << 8); }
    std::uint32_t U32(std::uint64_t at) const
    {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    std::uint64_t U64(std::uint64_t at) const
    {
        std::uint64_t v;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    }

private:
    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }

    bool Fits(std::uint64_t at, std::uint64_t size) const { return at + size <= bytes.size(); }

    bool Stream(std::uint32_t type, std::uint32_t minimum, std::uint32_t* rva, std::uint32_t* size = nullptr)
    {
        auto it = streams.find(type);
        if (it == streams.end() || it->second.first < minimum)
            return Fail("stream " + std::to_string(type) + " missing or short");
        *rva = it->second.second;
        if (size)
            *size = it->second.first;
        return true;
    }

    bool String(std::uint32_t rva, std::string* out)
    {
        if (!Fits(rva, 4) || !Fits(rva + 4, U32(rva)))
            return Fail("string outside the file");
        out->clear();
        const std::uint32_t units = U32(rva) / 2;
        for (std::uint32_t i = 0; i < units; ++i) {
            std::uint32_t c = U16(rva + 4 + 2 * i);
            if (c >= 0xd800 && c < 0xdc00 && i + 1 < units) {
                c = 0x10000 + ((c - 0xd800) << 10) + (U16(rva + 4 + 2 * (i + 1)) - 0xdc00);
                ++i;
            }
            if (c < 0x80) {
                *out += char(c);
            } else if (c < 0x800) {
                *out += char(0xc0 | c >> 6);
                *out += char(0x80 | (c & 0x3f));
            } else if (c < 0x10000) {
                *out += char(0xe0 | c >> 12);
                *out += char(0x80 | ((c >> 6) & 0x3f));
                *out += char(0x80 | (c & 0x3f));
            } else {
                *out += char(0xf0 | c >> 18);
                *out += char(0x80 | ((c >> 12) & 0x3f));
                *out += char(0x80 | ((c >> 6) & 0x3f));
                *out += char(0x80 | (c & 0x3f));
            }
        }
        return true;
    }

    bool ReadSystemInfo()
    {
        std::uint32_t rva;
        if (!Stream(7, 56, &rva))
            return false;
        architecture = U16(rva);
        processors = bytes[rva + 6];
        platformId = U32(rva + 20);
        return String(U32(rva + 24), &systemText);
    }

    bool ReadMiscInfo()
    {
        std::uint32_t rva;
        if (!Stream(15, 24, &rva))
            return false;
        if (U32(rva + 4) & 1)
            processId = U32(rva + 8);
        return true;
    }

    bool ReadException()
    {
        std::uint32_t rva;
        if (!Stream(6, 168, &rva))
            return false;
        exceptionThread = U32(rva);
        exceptionCode = U32(rva + 8);
        exceptionFlags = U32(rva + 12);
        exceptionAddress = U64(rva + 24);
        contextSize = U32(rva + 160);
        contextRva = U32(rva + 164);
        if (!Fits(contextRva, contextSize))
            return Fail("context outside the file");
        return true;
    }

    bool ReadThreads()
    {
        std::uint32_t rva, size;
        if (!Stream(3, 4, &rva, &size))
            return false;
        const std::uint32_t count = U32(rva);
        if (4 + std::uint64_t(count) * 48 > size)
            return Fail("thread list longer than its stream");
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t at = rva + 4 + 48 * i;
            DumpThread t;
            t.id = U32(at);
            t.stackStart = U64(at + 24);
            t.stackSize = U32(at + 32);
            t.stackRva = U32(at + 36);
            t.contextSize = U32(at + 40);
            t.contextRva = U32(at + 44);
            if (!Fits(t.stackRva, t.stackSize) || !Fits(t.contextRva, t.contextSize))
                return Fail("thread data outside the file");
            threads.push_back(t);
        }
        return true;
    }

    bool ReadModules()
    {
        std::uint32_t rva, size;
        if (!Stream(4, 4, &rva, &size))
            return false;
        const std::uint32_t count = U32(rva);
        if (4 + std::uint64_t(count) * 108 > size)
            return Fail("module list longer than its stream");
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t at = rva + 4 + 108 * i;
            DumpModule m;
            m.base = U64(at);
            m.size = U32(at + 8);
            if (!String(U32(at + 20), &m.name))
                return false;
            std::uint32_t cvSize = U32(at + 76), cvRva = U32(at + 80);
            if (cvSize < 4 || !Fits(cvRva, cvSize))
                return Fail("CodeView record outside the file");
            m.codeViewSignature = U32(cvRva);
            m.buildId.assign(bytes.begin() + cvRva + 4, bytes.begin() + cvRva + cvSize);
            modules.push_back(m);
        }
        return true;
    }

    bool ReadMemory()
    {
        std::uint32_t rva, size;
        if (!Stream(5, 4, &rva, &size))
            return false;
        const std::uint32_t count = U32(rva);
        if (4 + std::uint64_t(count) * 16 > size)
            return Fail("memory list longer than its stream");
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t at = rva + 4 + 16 * i;
            DumpMemory m{U64(at), U32(at + 8), U32(at + 12)};
            if (!Fits(m.rva, m.size))
                return Fail("memory outside the file");
            memory.push_back(m);
        }
        return true;
    }

    bool ReadMaps()
    {
        std::uint32_t rva, size;
        if (!Stream(0x47670009, 0, &rva, &size))
            return false;
        maps.assign(reinterpret_cast<const char*>(bytes.data()) + rva, size);
        return true;
    }
};
