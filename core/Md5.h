#pragma once
// MD5 (RFC 1321): the digest the network client attaches to car requests, computed over a byte
// table built from the car and part price data and compared by the server with its own.
//
// The context has the reference layout; data may be fed in any number of pieces:
//
//   Md5Context context;
//   MD5Init(&context);
//   MD5Update(&context, table, size);
//   std::uint8_t digest[16];
//   MD5Final(digest, &context);   // also wipes the context

#include <cstddef>
#include <cstdint>
#include <string>

struct Md5Context {
    std::uint32_t state[4];  // A, B, C, D
    std::uint32_t count[2];  // input bits so far, low word first
    std::uint8_t buffer[64]; // the block being filled
};

void MD5Init(Md5Context* context);
// Adds length bytes; every complete 64-byte block is compressed.
void MD5Update(Md5Context* context, const void* input, std::uint32_t length);
// The compression of one 64-byte block (little-endian words) into the context's state.
void MD5Transform(const std::uint8_t block[64], Md5Context* context);
// Pads, writes the 16-byte digest (A first, each word little-endian) and clears the context.
void MD5Final(std::uint8_t digest[16], Md5Context* context);

// The digest of length bytes as 32 lower-case hex digits; any length (fed in chunks).
std::string Md5Hex(const void* bytes, std::size_t length);
