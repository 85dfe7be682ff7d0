/*
 * Runs two RC4 streams from one key, so that sending and receiving advance independently, and
 * keeps a process-wide copy of the session key. SetKey restarts both streams; after that, Encrypt
 * and Decrypt each continue where their last call stopped, so both ends must process the same
 * bytes in the same order.
 */
#include "net/Cipher.h"

#include <atomic>
#include <cstring>

namespace {

std::uint8_t gSessionKey[kSessionKeySize];

}  // namespace

void WipeSecret(void* bytes, std::size_t size)
{
    // Stores through a volatile pointer are observable behaviour, so they survive the
    // optimiser even when the memory is freed right after.
    volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(bytes);
    for (std::size_t n = 0; n < size; ++n)
        p[n] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

Rc4Cipher::Rc4Cipher()
{
    std::memset(key, 0, sizeof key);
    Rc4InitState(&sendState, key, kSessionKeySize);
    Rc4InitState(&recvState, key, kSessionKeySize);
}

Rc4Cipher::~Rc4Cipher()
{
    WipeSecret(key, sizeof key);
    WipeSecret(&sendState, sizeof sendState);
    WipeSecret(&recvState, sizeof recvState);
}

void Rc4Cipher::SetKey(const std::uint8_t newKey[kSessionKeySize])
{
    std::memcpy(key, newKey, sizeof key);
    Rc4InitState(&sendState, key, kSessionKeySize);
    Rc4InitState(&recvState, key, kSessionKeySize);
}

void Rc4Cipher::Encrypt(std::uint8_t* bytes, std::uint32_t count)
{
    Rc4Crypt(bytes, static_cast<int>(count), &sendState);
}

void Rc4Cipher::Decrypt(std::uint8_t* bytes, std::uint32_t count)
{
    Rc4Crypt(bytes, static_cast<int>(count), &recvState);
}

void SetSessionKey(const std::uint8_t key[kSessionKeySize])
{
    // Sized by the global, as the parameter is really a pointer.
    std::memcpy(gSessionKey, key, sizeof gSessionKey);
}

const std::uint8_t* SessionKey()
{
    // Points at the live storage, so copy it before WipeSessionKey.
    return gSessionKey;
}

void WipeSessionKey()
{
    WipeSecret(gSessionKey, sizeof gSessionKey);
}
