#pragma once
// RC4, the published stream cipher: the key schedule and the keystream XOR.
//
// The connection's cipher keeps two states scheduled from one 16-byte key, one per direction, and
// runs every packet it sends or receives through Rc4Crypt; consecutive calls continue one
// keystream, and the same call enciphers and deciphers.
//
//   Rc4State send;
//   Rc4InitState(&send, key, 16);
//   Rc4Crypt(packet, length, &send);

#include <cstdint>

struct Rc4State {
    std::uint8_t s[256];  // a permutation of 0..255
    std::uint8_t i;
    std::uint8_t j;
};

// The standard key schedule, the key byte index taken modulo keyLength (an empty key
// schedules as one zero byte); i = j = 0.
void Rc4InitState(Rc4State* state, const std::uint8_t* key, int keyLength);
// XORs length bytes in place with the state's keystream; a length below 1 changes nothing.
void Rc4Crypt(std::uint8_t* buffer, int length, Rc4State* state);
