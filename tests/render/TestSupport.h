/*
 * Whole-file binary access for the tests, where a path that cannot be opened gives an empty
 * vector, false or no write instead of an error, so callers must check sizes or contents
 * themselves.
 */
#pragma once
// Helpers of the render tests: a log capture and access to the fixture files.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

inline std::string FixturePath(const char* name)
{
    return std::string(TestSourceDir()) + "/fixtures/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int, so that EOF stays distinct from a data byte of 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline bool PathExists(const std::string& path)
{
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}
