#pragma once
// Gzipped golden byte streams beside the tests: a test computes its stream, and CheckGoldenStream
// compares it byte for byte with the committed file. With the environment variable
// GAME_WRITE_GOLDEN set, the computed stream replaces the committed file instead (an intended
// change of result only, explained in the commit that carries the new file).
//
//   EXPECT_TRUE(CheckGoldenStream(TestSourcePath("/fixtures/run.bin.gz"), bytes));

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The whole uncompressed content of a gzip file; false when it cannot be read.
inline bool ReadGzipFile(const std::string& path, std::string& out)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return false;
    out.clear();
    char buffer[65536];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof(buffer))) > 0)
        out.append(buffer, std::size_t(n));
    const bool ok = n == 0;
    gzclose(file);
    return ok;
}

inline bool WriteGzipFile(const std::string& path, const std::string& bytes)
{
    gzFile file = gzopen(path.c_str(), "wb9");
    if (!file)
        return false;
    const bool ok = bytes.empty() || gzwrite(file, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
    return gzclose(file) == Z_OK && ok;
}

// Success when bytes equal the golden file's content (or, with GAME_WRITE_GOLDEN, once they are
// written to it); the failure names the first differing byte.
inline testing::AssertionResult CheckGoldenStream(const std::string& goldenPath, const std::string& bytes)
{
    if (std::getenv("GAME_WRITE_GOLDEN")) {
        if (!WriteGzipFile(goldenPath, bytes))
            return testing::AssertionFailure() << "cannot write " << goldenPath;
        return testing::AssertionSuccess();
    }
    std::string golden;
    if (!ReadGzipFile(goldenPath, golden))
        return testing::AssertionFailure() << "cannot read " << goldenPath;
    if (golden == bytes)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < golden.size() && at < bytes.size() && golden[at] == bytes[at])
        ++at;
    return testing::AssertionFailure() << goldenPath << ": " << bytes.size() << " bytes against " << golden.size()
                                       << " golden, first difference at byte " << at;
}
