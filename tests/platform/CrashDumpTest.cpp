#include "platform/CrashFiles.h"
#include "platform/CrashSignals.h"
#include "platform/CrashText.h"
#include "platform/MiniDump.h"
#include "tests/platform/CrashChild.h"
#include "tests/platform/CrashDumpReader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// These tests install their own handlers for the signals AddressSanitizer catches.
extern "C" const char* __asan_default_options()
{
    return "allow_user_segv_handler=1";
}
#endif

namespace {

// The crash handler of these tests: the dump, and what the signal layer told it in "info.txt".
void WriteDumpAndInfo(const CrashInfo& info)
{
    CrashFile file;
    if (BeginCrashFile(&file, "error.dmp", ".tmp"))
        CommitCrashFile(&file, WriteMiniDump(file.fd, info));
    CrashFile text;
    if (BeginCrashFile(&text, "info.txt", ".tmp")) {
        char line[256];
        int n = CrashFormat(line, sizeof line, "%d %d %x %llx %llx %llx %d %d\n", info.signal, info.signalCode,
                            info.exceptionCode, static_cast<unsigned long long>(info.faultAddress),
                            static_cast<unsigned long long>(info.instructionAddress),
                            static_cast<unsigned long long>(info.stackPointer), info.threadId, getpid());
        CommitCrashFile(&text, WriteCrashBytes(text.fd, line, static_cast<std::size_t>(n)));
    }
}

struct Info {
    int signal = 0, code = 0;
    unsigned exceptionCode = 0;
    unsigned long long fault = 0, ip = 0, sp = 0;
    int thread = 0;
    int process = 0;
};

Info ReadInfo(const CrashChild& child)
{
    Info info;
    std::sscanf(child.Text("info.txt").c_str(), "%d %d %x %llx %llx %llx %d %d", &info.signal, &info.code,
                &info.exceptionCode, &info.fault, &info.ip, &info.sp, &info.thread, &info.process);
    return info;
}

struct Vehicle {
    long spare[5];
    int speed;  // at offset 40
};

// Reads vehicle->speed as the machine does, so that a null vehicle faults on the null page even
// where the undefined-behaviour sanitizer would stop the program first.
[[gnu::noinline]] int ReadSpeed(Vehicle* vehicle)
{
    volatile std::uintptr_t base = reinterpret_cast<std::uintptr_t>(vehicle);
    return *reinterpret_cast<volatile int*>(base + offsetof(Vehicle, speed));
}

// Bytes that the crash path must not carry into the dump: a heap block shaped like a session key.
char* PlantHeapSecret()
{
    char* secret = static_cast<char*>(std::malloc(64));
    const char* word = "SESSIONKEY";
    for (int i = 0; i < 60; ++i)
        secret[i] = word[i % 10];
    secret[60] = 0;
    return secret;
}

[[gnu::noinline]] void CrashWithStackMarker()
{
    volatile char marker[48];
    const char* word = "STACKMARK";
    for (int i = 0; i < 45; ++i)
        marker[i] = word[i % 9];
    marker[45] = 0;
    ReadSpeed(nullptr);
    (void)marker[0];
}

bool Contains(const std::vector<unsigned char>& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The GNU build id of an ELF file on disk, from its program headers.
std::vector<unsigned char> FileBuildId(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof(Elf64_Ehdr))
        return {};
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, file.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_NOTE)
            continue;
        const std::uint64_t alignment = segment.p_align == 8 ? 8 : 4;
        for (std::uint64_t at = segment.p_offset; at + sizeof(Elf64_Nhdr) <= segment.p_offset + segment.p_filesz;) {
            Elf64_Nhdr note;
            std::memcpy(&note, file.data() + at, sizeof note);
            std::uint64_t name = at + sizeof note;
            std::uint64_t desc = name + (note.n_namesz + alignment - 1) / alignment * alignment;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(file.data() + name, "GNU", 4) == 0)
                return std::vector<unsigned char>(file.begin() + desc, file.begin() + desc + note.n_descsz);
            at = desc + (note.n_descsz + alignment - 1) / alignment * alignment;
        }
    }
    return {};
}

std::string ThisExecutable()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(CrashDumpTest, ANullDereferenceGivesADumpThatAReaderAccepts)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        InstallCrashSignals(&WriteDumpAndInfo);
        char* secret = PlantHeapSecret();
        CrashWithStackMarker();
        std::free(secret);
    });
    ASSERT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
    EXPECT_FALSE(child.Exists("error.dmp.tmp"));
    const Info info = ReadInfo(child);
    EXPECT_EQ(info.signal, SIGSEGV);
    EXPECT_EQ(info.code, SEGV_MAPERR);
    EXPECT_EQ(info.exceptionCode, kExceptionAccessViolation);
    EXPECT_EQ(info.fault, 40u);

    MiniDumpFile dump;
    ASSERT_TRUE(dump.Read((child.dir / "error.dmp").string())) << dump.error;
    EXPECT_EQ(dump.streamTypes,
              (std::vector<std::uint32_t>{kMiniDumpSystemInfoStream, kMiniDumpMiscInfoStream, kMiniDumpExceptionStream,
                                          kMiniDumpThreadListStream, kMiniDumpModuleListStream, kMiniDumpMemoryListStream,
                                          kMiniDumpLinuxMapsStream}));

    // System information.
    EXPECT_EQ(dump.platformId, kMiniDumpPlatformLinux);
    EXPECT_EQ(dump.processors, static_cast<unsigned>(std::min(255L, sysconf(_SC_NPROCESSORS_ONLN))));
    EXPECT_NE(dump.systemText.find(' '), std::string::npos) << dump.systemText;
    EXPECT_EQ(dump.processId, static_cast<std::uint32_t>(info.process));

    // The exception: signal, cause, the address touched, the thread.
    EXPECT_EQ(dump.exceptionCode, static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_EQ(dump.exceptionFlags, static_cast<std::uint32_t>(SEGV_MAPERR));
    EXPECT_EQ(dump.exceptionAddress, 40u);
    EXPECT_EQ(dump.exceptionThread, static_cast<std::uint32_t>(info.thread));
    ASSERT_EQ(dump.threads.size(), 1u);
    EXPECT_EQ(dump.threads[0].id, dump.exceptionThread);

#if defined(__x86_64__)
    ASSERT_EQ(dump.contextSize, 1232u);
    EXPECT_EQ(dump.U32(dump.contextRva + 48) & 0x00100000u, 0x00100000u);  // an AMD64 context
    EXPECT_EQ(dump.threads[0].contextRva, dump.contextRva);
    const std::uint64_t rip = dump.ContextRegister(248);
    const std::uint64_t rsp = dump.ContextRegister(152);
    EXPECT_EQ(rip, info.ip);
    EXPECT_EQ(rsp, info.sp);
    // The stack of the crashing thread holds the stack pointer and the crashing frame's bytes.
    EXPECT_LE(dump.threads[0].stackStart, rsp);
    EXPECT_GT(dump.threads[0].stackStart + dump.threads[0].stackSize, rsp);
    std::vector<unsigned char> top;
    ASSERT_TRUE(dump.Memory(rsp, 8, &top));
#endif
    ASSERT_EQ(dump.memory.size(), 1u);
    EXPECT_EQ(dump.memory[0].start, dump.threads[0].stackStart);
    EXPECT_TRUE(Contains(dump.bytes, "STACKMARKSTACKMARK"));
    EXPECT_FALSE(Contains(dump.bytes, "SESSIONKEYSESSIONKEY"));

    // The module list: this program, with the build id its file carries, holding the fault.
    const std::string self = ThisExecutable();
    const DumpModule* program = nullptr;
    bool libc = false;
    for (const DumpModule& module : dump.modules) {
        EXPECT_EQ(module.codeViewSignature, kMiniDumpCodeViewElf) << module.name;
        if (module.name == self)
            program = &module;
        if (module.name.find("libc.so") != std::string::npos)
            libc = !module.buildId.empty();
    }
    ASSERT_NE(program, nullptr) << self;
    EXPECT_EQ(program->buildId, FileBuildId(self));
    EXPECT_FALSE(program->buildId.empty());
    EXPECT_TRUE(libc);
#if defined(__x86_64__)
    EXPECT_GE(rip, program->base);
    EXPECT_LT(rip, program->base + program->size);
#endif
    EXPECT_NE(dump.maps.find(self), std::string::npos);
}

TEST(CrashDumpTest, AStackOverflowOnAThreadWithItsOwnCrashStackIsReported)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        InstallCrashSignals(&WriteDumpAndInfo);
        std::thread worker([] {
            PrepareCrashStackForThread();
            struct Recurse {
                [[gnu::noinline]] static int Down(int depth)
                {
                    volatile char frame[512];
                    frame[0] = static_cast<char>(depth);
                    if (depth < 0)
                        return 0;  // never: the stack ends first
                    return Down(depth + 1) + frame[0];
                }
            };
            Recurse::Down(0);
        });
        worker.join();
    });
    ASSERT_TRUE(child.KilledBy(SIGSEGV)) << child.status;
    const Info info = ReadInfo(child);
    EXPECT_EQ(info.exceptionCode, kExceptionStackOverflow);
    EXPECT_NE(info.thread, 0);
    MiniDumpFile dump;
    ASSERT_TRUE(dump.Read((child.dir / "error.dmp").string())) << dump.error;
    EXPECT_EQ(dump.exceptionThread, static_cast<std::uint32_t>(info.thread));
}

TEST(CrashDumpTest, AHangInTheCrashPathIsEndedByTheWatchdog)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        InstallCrashSignals([](const CrashInfo& info) {
            WriteDumpAndInfo(info);
            for (;;)
                pause();
        });
        ReadSpeed(nullptr);
    });
    EXPECT_TRUE(child.KilledBy(SIGALRM)) << child.status;
    EXPECT_TRUE(child.Exists("error.dmp"));
}

TEST(CrashDumpTest, AFaultInsideTheCrashPathEndsTheProcess)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        InstallCrashSignals([](const CrashInfo& info) {
            WriteDumpAndInfo(info);
            std::abort();  // a different signal from the first, raised inside the handler
        });
        ReadSpeed(nullptr);
    });
    EXPECT_TRUE(child.KilledBy(SIGABRT) || child.KilledBy(SIGSEGV)) << child.status;
    EXPECT_TRUE(child.Exists("error.dmp"));
}

TEST(CrashDumpTest, AfterRestoreAFaultIsNotHandled)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        InstallCrashSignals(&WriteDumpAndInfo);
        RestoreCrashSignals();
        ReadSpeed(nullptr);
    });
    // Killed by the signal, or ended by whatever handler was there before (a sanitizer's).
    EXPECT_TRUE(child.ended && !(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0)) << child.status;
    EXPECT_FALSE(child.Exists("error.dmp"));
}

}  // namespace
