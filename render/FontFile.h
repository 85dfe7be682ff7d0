#pragma once
// FontFileImage: a font file read whole into memory, shared by every FreeType face opened on it.
//
// FreeType reads a memory face's bytes for as long as the face lives, so the image must outlive
// its faces. Fonts of several sizes on the same file (and every font's fallback face) share one
// image instead of each reading its own copy of a file of several megabytes.
//
//     std::shared_ptr<const FontFileImage> image = ReadFontFile("Font/h2gtre.ttf");
//     if (image) FT_New_Memory_Face(library, image->Bytes(), image->size, 0, &face);

#include <cstddef>
#include <memory>

struct FontFileImage {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;

    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(data.get()); }
};

// The whole file read through the resource manager, or the image already in memory for that
// path; null when it cannot be read (the resource layer has logged why). Any thread.
std::shared_ptr<const FontFileImage> ReadFontFile(const char* path);
