/*
 * Looks up build-supplied "NAME=value" strings by name and hands them out through small accessors.
 * A plain accessor returns a pointer into the table entry itself, while one taking `below` builds
 * a new string and keeps it in a set shared under a mutex. A missing name ends in abort(), so
 * callers never see a null.
 */
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

// Written by the build for each program: "NAME=value" entries, closed by a null.
extern const char* const kGameTestPaths[];

namespace {

const char* FindValue(const char* name)
{
    const std::size_t length = std::strlen(name);
    for (const char* const* entry = kGameTestPaths; *entry != nullptr; ++entry) {
        // Equality over length characters proves the entry is at least that long, so reading index
        // length is in bounds. The '=' test stops a name from matching a longer one: without it
        // "TEST_SOURCE" would find "TEST_SOURCE_DIR=...".
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    }
    return nullptr;
}

const char* Value(const char* name)
{
    const char* value = FindValue(name);
    if (value == nullptr) {
        std::fprintf(stderr, "test paths: this program's build names no %s (game_paths in its CMakeLists.txt)\n", name);
        std::abort();
    }
    return value;
}

// Joined paths are kept for the whole run: callers hold them as they held a literal.
const char* Joined(const char* name, const char* below)
{
    static std::mutex lock;
    static std::set<std::string> kept;
    const std::lock_guard<std::mutex> guard(lock);
    // Joining the same path again finds the kept string and returns the same pointer. Set elements
    // do not move on later inserts, so earlier c_str() results stay valid. No separator is added:
    // `below` must bring its own slash.
    return kept.insert(std::string(Value(name)) + below).first->c_str();
}

}  // namespace

const char* TestSourceDir() { return Value("TEST_SOURCE_DIR"); }
const char* TestSourcePath(const char* below) { return Joined("TEST_SOURCE_DIR", below); }
const char* TestBinaryDir() { return Value("TEST_BINARY_DIR"); }
const char* TestBinaryPath(const char* below) { return Joined("TEST_BINARY_DIR", below); }
const char* GameSourceDir() { return Value("GAME_SOURCE_DIR"); }
const char* GameSourcePath(const char* below) { return Joined("GAME_SOURCE_DIR", below); }
const char* GameRunDir() { return Value("GAME_RUN_DIR"); }
const char* GameRunPath(const char* below) { return Joined("GAME_RUN_DIR", below); }
const char* GameAssetLinkDir() { return Value("GAME_ASSET_LINK_DIR"); }
const char* GameAssetLinkPath(const char* below) { return Joined("GAME_ASSET_LINK_DIR", below); }
const char* TarvennePath() { return Value("TARVENNE_PATH"); }
const char* ProfileToolPath() { return Value("PROFILE_TOOL_PATH"); }
const char* ResourceBuildPath() { return Value("RESOURCE_BUILD_PATH"); }
const char* TestserverPath() { return Value("TESTSERVER_PATH"); }
const char* LobbyclientPath() { return Value("LOBBYCLIENT_PATH"); }
const char* BareWindowPath() { return Value("BARE_WINDOW_PATH"); }
const char* TestserverAccounts() { return Value("TESTSERVER_ACCOUNTS"); }
const char* ToolsAccounts() { return Value("TOOLS_ACCOUNTS"); }
const char* LobbyclientData() { return Value("LOBBYCLIENT_DATA"); }
const char* LobbyclientDataPath(const char* below) { return Joined("LOBBYCLIENT_DATA", below); }
const char* FuzzRulesData() { return Value("FUZZ_RULES_DATA"); }
const char* FuzzRulesDataPath(const char* below) { return Joined("FUZZ_RULES_DATA", below); }
