#pragma once
// A whole file as text (empty when it cannot be read): the screens' benchmarks read the game's
// window definitions and tables from Asset/ with it.

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadBenchText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
