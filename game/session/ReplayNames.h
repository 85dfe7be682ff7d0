#pragma once
// The replay lists' texts of a replay path: the file's name as the list shows it, and the title
// the replay scene shows ("save/alice/RZ 2007-03-05 09h07m.qvr" is "RZ 2007-03-05 09h07m").
// File names on this system are UTF-8.
//
//     char16_t title[64];
//     ReplayTitleFromPath(title, 64, path);

#include <cstddef>

// The file-name part of path (after the last "/" or "\"), as wide text; the extension stays.
void FileNameToWide(char16_t* out, std::size_t count, const char* path);
// The file-name part without its extension, as wide text.
void ReplayTitleFromPath(char16_t* out, std::size_t count, const char* path);
