/*
 * Cuts a replay path down to its file name, with or without the extension, and hands it to
 * Utf8ToWide; a null path counts as an empty name, and a null or zero-sized buffer is left
 * untouched.
 */
#include "game/session/ReplayNames.h"

#include "core/FileSystem.h"
#include "core/Text.h"

#include <cstring>
#include <string>

namespace {

const char* FileNamePart(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

}  // namespace

void FileNameToWide(char16_t* out, std::size_t count, const char* path)
{
    if (!out || count == 0)
        return;
    Utf8ToWide(out, count, path ? FileNamePart(path) : "");
}

void ReplayTitleFromPath(char16_t* out, std::size_t count, const char* path)
{
    if (!out || count == 0)
        return;
    const std::string name = path ? FileNamePart(path) : "";
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".qvr" stays whole, while "a.b.qvr" becomes "a.b".
    Utf8ToWide(out, count, (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)).c_str());
}
