#pragma once
// Cipher: what a packet connection enciphers its stream with once a key is agreed, and the one
// session key of the run.
//
// The login derives a 16-byte session key from the login server's challenge and the player's
// secret (ClientLoginConn), keys the login connection's Rc4Cipher with it and keeps it with
// SetSessionKey; the channel connection later keys its own Rc4Cipher with SessionKey. An
// Rc4Cipher runs two RC4 states scheduled from the same key, one per direction, each going on
// from packet to packet.
//
// The protocol's RC4 under a key made from a 16-byte challenge and the password is what the
// servers speak, and it is weak: it hides the stream from a casual look, no more. The network
// client suits trusted networks only.
//
//     auto cipher = std::make_unique<Rc4Cipher>();
//     cipher->SetKey(SessionKey());
//     connection.SetCipher(std::move(cipher));
//
// Keys and states are wiped when replaced or freed (WipeSecret). Main thread only.

#include "core/Rc4.h"

#include <cstddef>
#include <cstdint>

// Bytes of a session key.
constexpr int kSessionKeySize = 16;

// Overwrites size bytes with zeros in a way the compiler may not leave out, for secrets and
// their copies once they are used.
void WipeSecret(void* bytes, std::size_t size);

class Cipher {
public:
    virtual ~Cipher() = default;

    virtual bool IsReady() const = 0;
    virtual void SetKey(const std::uint8_t key[kSessionKeySize]) = 0;
    // Transforms count bytes in place with the sending direction's state.
    virtual void Encrypt(std::uint8_t* bytes, std::uint32_t count) = 0;
    // The same with the receiving direction's state.
    virtual void Decrypt(std::uint8_t* bytes, std::uint32_t count) = 0;
    // The kSessionKeySize bytes of the key.
    virtual const std::uint8_t* GetKey() const = 0;
};

class Rc4Cipher final : public Cipher {
public:
    Rc4Cipher();
    ~Rc4Cipher() override;
    Rc4Cipher(const Rc4Cipher&) = delete;
    Rc4Cipher& operator=(const Rc4Cipher&) = delete;

    bool IsReady() const override { return true; }
    // Copies the key and schedules both states from it.
    void SetKey(const std::uint8_t key[kSessionKeySize]) override;
    void Encrypt(std::uint8_t* bytes, std::uint32_t count) override;
    void Decrypt(std::uint8_t* bytes, std::uint32_t count) override;
    const std::uint8_t* GetKey() const override { return key; }

private:
    std::uint8_t key[kSessionKeySize];
    Rc4State sendState;
    Rc4State recvState;
};

// The session key of the run (zeros before the first login and after WipeSessionKey).
void SetSessionKey(const std::uint8_t key[kSessionKeySize]);
const std::uint8_t* SessionKey();
void WipeSessionKey();
