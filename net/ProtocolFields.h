#pragma once
// The field encodings every message body of the login, channel and UDP protocols is built of,
// beside PacketBuffer's integers and counted strings and the quantised and fixed-point fields of
// core/PacketFields.h: the price field, bounded strings of fixed-size text fields, the car-state
// record, and the checks every player name and room title typed by the player passes before it
// is sent.
//
// Each reader and writer works on a PacketBuffer and follows its rule: a read past the bytes
// held or a write past the free room sets the buffer's error flag, reads 0 (lo for a quantised
// float) and writes nothing; the codec carries on and the caller checks the flag once, at the
// end of the packet.
//
//     WritePriceRecord(price, buffer);
//     WriteCarState(snapshot, buffer);                 // 94 bytes
//     if (ValidatePlayerName(name) != kNameOk) ...
//
// Main thread or any one thread per buffer.

#include "core/PacketFields.h"

#include <cstddef>
#include <cstdint>

class PacketBuffer;
struct CarSnapshot;

// A price of the shops and race results: two currencies and two flags. A fresh price costs
// nothing, is not locked and is available.
struct Price {
    std::int32_t money = 0;
    std::int32_t cash = 0;
    bool locked = false;
    bool available = true;
};

// The price field (8 bytes): u32 money with bit 31 set when locked, then u32 cash with bit 31
// set when available. Amounts travel in their low 31 bits.
void WritePriceRecord(const Price& price, PacketBuffer& buffer);
void ReadPriceRecord(Price& price, PacketBuffer& buffer);

// The car-state record (94 bytes): a car's snapshot as the racing peers exchange it, 25 times a
// second per car. Positions travel in millimetres and most floats in two-byte steps, so the
// record reads back what it can carry: gear and wheel numbers keep their low bits, flags 0 or 1.
constexpr std::uint32_t kCarStateSize = 94;
// All 94 bytes, or none when they do not fit (the buffer's flag set).
void WriteCarState(const CarSnapshot& snapshot, PacketBuffer& buffer);
// Fills every field the record carries; the unused bytes of the snapshot are cleared.
void ReadCarState(CarSnapshot& snapshot, PacketBuffer& buffer);

// A wide text held in a fixed field of capacity units (terminator included) as a wstr: the units
// before the terminator, or all capacity units when there is none. No allocation.
void WriteWideField(PacketBuffer& buffer, const char16_t* text, std::size_t capacity);
// The same for a narrow text field as a str.
void WriteNarrowField(PacketBuffer& buffer, const char* text, std::size_t capacity);

// Results of the name and title checks.
enum NameCheck {
    kNameOk = 0,
    kNameEmpty = 1,
    kNameTooLong = 2,
    kNameScriptNotAllowed = 3,  // the first character is neither Korean nor Latin
    kNameBadCharacter = 4,      // a later character outside the first one's script
    kNameForbidden = 5,         // the word filter refused it
};

// The word filter's verdict on a name or title: true when it may be used. The application sets
// it at start-up; without one every name passes this step.
using NameFilter = bool (*)(const char16_t* text);
void SetNameFilter(NameFilter filter);

// A player name typed for a new player, a friend, a mute, a whisper target or a login: Korean
// (at most 10 characters, all Korean) or Latin letters (at most 12, all a-z or A-Z). A first
// character of another script logs "<name> contains language not allowed". Null counts as empty.
int ValidatePlayerName(const char16_t* name);
// A room title: Latin when it begins with a letter or a space (at most 20 characters, the later
// ones letters only), Korean otherwise (at most 10, the later ones Korean or spaces).
int ValidateRoomTitle(const char16_t* title);
// A club name: the room title's rule.
int ValidateClubName(const char16_t* name);

// The character classes the checks use.
bool IsKoreanChar(char16_t c);
bool IsLatinLetter(char16_t c);
bool IsKoreanOrSpace(char16_t c);
