#pragma once
// FontFileImage: a font file mapped into memory, shared by every FreeType face opened on it.
//
// FreeType reads a memory face's bytes for as long as the face lives, so the image must outlive
// its faces. Fonts of several sizes on the same file (and every font's fallback face) share one
// image, and the image is a read-only map of the file rather than a copy: a face touches only the
// tables it uses, so start-up does not read the megabytes of a Hangul face's glyph outlines.
//
//     std::shared_ptr<const FontFileImage> image = ReadFontFile("Font/h2gtre.ttf");
//     if (image) FT_New_Memory_Face(library, image->Bytes(), image->Size(), 0, &face);

#include <cstddef>
#include <memory>

struct MappedFile;

struct FontFileImage {
    explicit FontFileImage(MappedFile* map) : map(map) {}
    ~FontFileImage();
    FontFileImage(const FontFileImage&) = delete;
    FontFileImage& operator=(const FontFileImage&) = delete;

    const unsigned char* Bytes() const;
    std::size_t Size() const;

    MappedFile* map;  // owned
};

// The file at path under the resource prefix, mapped, or the image already in memory for it;
// null when it cannot be mapped (the file layer has logged why). Any thread.
std::shared_ptr<const FontFileImage> ReadFontFile(const char* path);
