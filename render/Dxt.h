#pragma once
// The S3TC (DXT1, DXT3, DXT5) block codec and the block rearrangements that mirror, rotate and
// flip compressed pictures without decoding them.
//
// A block covers 4 x 4 pixels; pixel i of a block is column i % 4 of block row i / 4, rows in
// memory order (the block's first row is the one nearest the start of the level). Decoded and
// encoded pixels are rgba in the engine's byte order B, G, R, A.
//
// Image::Compress and Image::Decompress (declared in Image.h) run these over whole images; the
// encoders are fast and simple (endpoints are the block's brightest and darkest pixels), made
// for the resource build and for decals composited at run time.

#include <cstdint>

// Bytes of one block: 8 for dxt1, 16 for dxt3 and dxt5, 0 for any other format.
int DxtBlockBytes(int format);

// Decodes one block of format (IF_DXT1, IF_DXT3 or IF_DXT5) into 16 rgba pixels (64 bytes).
void DecodeDxtBlock(int format, const std::uint8_t* block, std::uint8_t* rgba);

// Encoders. pixels points at the block's first pixel inside an rgba level whose rows are pitch
// pixels long; width and height are the pixels that remain in the level from there on (more
// than 4 is fine). Nothing outside those bounds is read: an edge block repeats its last column
// and row, or leaves the missing pixels out of the endpoint search.
void EncodeDxt1Block(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block);
void EncodeDxt3Block(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block);
void EncodeDxt5Block(const std::uint8_t* pixels, int pitch, int width, int height, std::uint8_t* block);

// Writes a block in which pixel k takes the colour index, the dxt3 alpha value and the dxt5
// alpha index of source pixel map[k]; endpoints are copied unchanged. src and dst differ.
void RemapDxtBlock(int format, const std::uint8_t* src, std::uint8_t* dst, const int map[16]);

// Mirrors one level of compressed data in place: flip 1 left to right, 2 top to bottom.
// Levels narrower or lower than a block turn only their real pixels; other sizes move
// whole blocks.
void MirrorDxtLevel(std::uint8_t* data, int width, int height, int depth, int format, int flip);
