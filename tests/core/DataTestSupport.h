#pragma once
// Helpers shared by the data tests: a compact text form of trees, captured parse reports and
// log records, and scratch files.

#include "core/DataNode.h"
#include "core/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace datatest {

// "a{b c{d}}": each node's name, its children in braces; names that are empty or hold blanks,
// braces or line breaks are shown in angle brackets with "\n" for a line break.
inline std::string Shown(const std::string& name)
{
    bool plain = !name.empty();
    for (char c : name) {
        if (c == ' ' || c == '{' || c == '}' || c == '\n' || c == '\r' || c == '<' || c == '>')
            plain = false;
    }
    if (plain)
        return name;
    std::string out = "<";
    for (char c : name)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + ">";
}

inline std::string Dump(const DataNode* node)
{
    std::string out;
    for (const DataNode* c = node->FirstChild(); c; c = c->Next()) {
        if (!out.empty())
            out += ' ';
        out += Shown(c->NameString());
        if (c->FirstChild())
            out += "{" + Dump(c) + "}";
    }
    return out;
}

// Runs body with standard output captured; returns the parse reports, each "line: message".
template <typename Body>
std::vector<std::string> CaptureReports(const char* document, Body body)
{
    ::testing::internal::CaptureStdout();
    body();
    std::string out = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> reports;
    std::istringstream lines(out);
    std::string prefix = std::string(document) + "(";
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::size_t close = line.find(") : ", prefix.size());
        if (close == std::string::npos)
            continue;
        reports.push_back(line.substr(prefix.size(), close - prefix.size()) + ": " + line.substr(close + 4));
    }
    return reports;
}

using ::LogCapture;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string FixturePath(const std::string& relative)
{
    return std::string(TEST_SOURCE_DIR) + "/data/" + relative;
}

}  // namespace datatest
