#pragma once
// Helpers shared by the data tests: a compact text form of trees, captured parse reports and
// log records, and scratch files.

#include "core/DataNode.h"
#include "core/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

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

// The parse reports of document (a file name, or its last components) among the lines of log,
// each "line: message"; the early end of a text, which is no parse error, is left out.
inline std::vector<std::string> Reports(const LogCapture& log, const char* document)
{
    std::vector<std::string> reports;
    const std::string prefix = "DataLexer: ";
    const std::string name = document;
    for (const std::string& line : log.Lines()) {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.compare(prefix.size(), 15, "text ends early") == 0)
            continue;
        const std::size_t file = line.rfind("; file=");
        const std::size_t number = line.rfind(" line=");
        if (file == std::string::npos || number == std::string::npos || number < file)
            continue;
        const std::string named = line.substr(file + 7, number - file - 7);
        if (named != name && !(named.size() > name.size() && named.compare(named.size() - name.size(), name.size(), name) == 0 &&
                               named[named.size() - name.size() - 1] == '/'))
            continue;
        reports.push_back(line.substr(number + 6) + ": " + line.substr(prefix.size(), file - prefix.size()));
    }
    return reports;
}

// Runs body with the log captured; returns the parse reports of document, each "line: message".
template <typename Body>
std::vector<std::string> CaptureReports(const char* document, Body body)
{
    LogCapture log;
    body();
    return Reports(log, document);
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
    return std::string(TestSourceDir()) + "/data/" + relative;
}

}  // namespace datatest
