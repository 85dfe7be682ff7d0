#pragma once
// The resource pack: the global interface over the one packer, and the pack library's helpers.
//
// A packer keeps the files of "Resource" in a few pack files (".rzf", one per top-level folder,
// one per course) listed by the catalogue "rz.rz". Every function here does nothing (false, null
// or 0) while no packer exists; the game reads loose files and never creates one, the resource
// tools and the tests do:
//
//     PackerSettings settings;                 // pack directory, key, ...
//     settings.packDirectory = "Pack";
//     if (PackCreate(settings)) {              // reads "Pack/rz.rz" when it exists
//         PackAddFile("Resource/Data/car.g", "Asset/Data/car.g");
//         PackFlush();                         // writes the catalogue
//         PackShutdown(false);
//     }
//
// The library logs with the context "Packer" or "PackerLib" and the source line.

#include "core/Rc4.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Longest file or entry name of the library, terminator included.
constexpr int kPackNameSize = 260;

// Name of the setting that holds the key of the catalogue and of ".g" entries. The key only
// obscures the data from a casual look; it protects nothing.
constexpr const char* kPackKeySetting = "packKey";
constexpr std::uint32_t kDefaultPackKey = 0x5a17c3e9;

// What a packer needs to exist; see PackCreate.
struct PackerSettings {
    std::string packDirectory = ".";    // folder of the pack files and of "rz.rz"
    std::string tempDirectory;          // files in it are deleted when the packer goes; empty: none
    std::uint32_t key = kDefaultPackKey;  // little-endian bytes are the 4-byte cipher key
};

// The bytes of one packed file, owned by the handle; give it back with PackCloseEntry.
struct PackEntryHandle {
    unsigned char* data;
    std::size_t size;
};

// Creates the global packer (replacing none: false when one exists). An existing catalogue in
// the pack directory is read first; a catalogue that cannot be read creates no packer, so that it
// is never overwritten by an empty one.
bool PackCreate(const PackerSettings& settings);

// Reads diskFile whole with its last-write time and packs it as entryName ("Resource/...").
bool PackAddFile(const char* entryName, const char* diskFile);
// A new handle with the entry's bytes (deciphered for ".g"), or null.
PackEntryHandle* PackOpenEntry(const char* entryName);
void PackCloseEntry(PackEntryHandle* handle);  // null is allowed
bool PackHasEntry(const char* entryName);
// The stored last-write time (FILETIME: 100-ns intervals since 1601); 0 when absent.
std::uint64_t PackEntryTime(const char* entryName);
// Writes the catalogue (after flushing the pack files); false without a packer.
bool PackFlush();
// With save, PackFlush first; then destroys the packer.
void PackShutdown(bool save);

// The pack file name of an entry into out (kPackNameSize bytes): "Resource/Data/car.g" gives
// "Data.rzf", "Resource/Course/Track1/a.nod" "Course.Track1.rzf", "Resource/ui.g" "ui.rzf".
// Empty (and false) when the name does not start with "Resource/" or the result does not fit.
bool PackPathForResource(const char* entryName, char* out);

// Copies path into out (size bytes, always terminated) with '\' turned into '/' and every
// "name/.." step removed: "Resource/Data/x/../car.g" gives "Resource/Data/car.g". A ".." at the
// start of the path stays; "/.." stays at the root. False when the result was cut.
bool NormalizePath(const char* path, char* out, std::size_t size);

// The text after the last '.' of name; empty when there is none.
const char* GetFileExtension(const char* name);

// RC4 with its state kept between calls, keyed with the packer's four key bytes: the program's
// one RC4 (core/Rc4.h) under the names the pack library uses.
using PackRc4State = Rc4State;
void PackRc4Init(PackRc4State* state, const unsigned char key[4]);
void PackRc4Crypt(unsigned char* data, std::size_t length, PackRc4State* state);

// Enciphers or deciphers one block with a fresh key schedule (the two are the same operation).
void PackCipherBlock(unsigned char* data, std::size_t length, std::uint32_t key);

// Converts a POSIX time (seconds and nanoseconds since 1970) to a FILETIME value.
std::uint64_t PackFileTime(std::int64_t seconds, std::int64_t nanoseconds);
