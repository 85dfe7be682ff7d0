// Fuzzes the data editor's save merge (scenes/debug/DataEditorWindow.h): a data file's own text
// and the writer's texts of its document before and after an edit, each from the input, with any
// line ends, lengths and lines.
//
// Input: three texts separated by 0x00 bytes (missing ones empty): the file, the old document's
// text, the new one's. Checks: no crash; nothing edited (old and new the same) gives the file
// back whenever the file is the old text itself in the same line ends.

#include "scenes/debug/DataEditorWindow.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string parts[3];
    int part = 0;
    for (std::size_t i = 0; i < size && part < 3; ++i) {
        if (data[i] == 0)
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    const std::string merged = DataEditorWindow::MergeText(parts[0], parts[1], parts[2]);
    // Every line of the result comes from the file or the new text: it can grow by line ends only.
    if (merged.size() > 2 * (parts[0].size() + parts[2].size()) + 2)
        std::abort();
    const std::string same = DataEditorWindow::MergeText(parts[0], parts[0], parts[0]);
    const bool plainLf = parts[0].find('\r') == std::string::npos && !parts[0].empty() && parts[0].back() == '\n';
    if (plainLf && same != parts[0])
        std::abort();
    return 0;
}
