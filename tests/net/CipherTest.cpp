// The session cipher and the key derivation of the login.

#include "core/Rc4.h"
#include "net/Cipher.h"
#include "net/ClientLoginConn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const std::uint8_t kChallenge[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                     0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

TEST(SessionKeyTest, IsTheChallengeXorTheSecretRepeated)
{
    std::uint8_t key[16];
    ClientLoginConn::DeriveKey(kChallenge, "abc", key);
    for (int k : {0, 3, 6, 9, 12, 15})
        EXPECT_EQ(key[k], kChallenge[k] ^ 'a') << k;
    for (int k : {1, 4, 13})
        EXPECT_EQ(key[k], kChallenge[k] ^ 'b') << k;

    // Sixteen characters are used once each.
    const char* sixteen = "0123456789ABCDEF";
    ClientLoginConn::DeriveKey(kChallenge, sixteen, key);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(key[k], kChallenge[k] ^ sixteen[k]) << k;

    // A seventeenth character makes no difference.
    std::uint8_t longer[16];
    ClientLoginConn::DeriveKey(kChallenge, "0123456789ABCDEFG", longer);
    EXPECT_EQ(std::memcmp(key, longer, 16), 0);

    // No secret: the challenge itself.
    ClientLoginConn::DeriveKey(kChallenge, "", key);
    EXPECT_EQ(std::memcmp(key, kChallenge, 16), 0);
}

TEST(Rc4CipherTest, DirectionsRunIndependentlyAndKeystreamsGoOnAcrossCalls)
{
    Rc4Cipher sender;
    Rc4Cipher receiver;
    sender.SetKey(kChallenge);
    receiver.SetKey(kChallenge);
    EXPECT_TRUE(sender.IsReady());
    EXPECT_EQ(std::memcmp(sender.GetKey(), kChallenge, 16), 0);

    // The receiving state is untouched by what the sender enciphered.
    std::vector<std::uint8_t> text(100);
    for (std::size_t n = 0; n < text.size(); ++n)
        text[n] = static_cast<std::uint8_t>(n);
    std::vector<std::uint8_t> wire = text;
    sender.Encrypt(wire.data(), 30);
    sender.Encrypt(wire.data() + 30, 70);
    EXPECT_NE(wire, text);

    // One reference keystream over all 100 bytes gives the same.
    Rc4State reference;
    Rc4InitState(&reference, kChallenge, 16);
    std::vector<std::uint8_t> whole = text;
    Rc4Crypt(whole.data(), 100, &reference);
    EXPECT_EQ(wire, whole);

    receiver.Decrypt(wire.data(), 55);
    receiver.Decrypt(wire.data() + 55, 45);
    EXPECT_EQ(wire, text);

    // The sender's own receiving state still starts afresh.
    std::vector<std::uint8_t> again = whole;
    sender.Decrypt(again.data(), 100);
    EXPECT_EQ(again, text);
}

TEST(SessionKeyTest, IsKeptUntilWiped)
{
    SetSessionKey(kChallenge);
    EXPECT_EQ(std::memcmp(SessionKey(), kChallenge, 16), 0);
    WipeSessionKey();
    const std::uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(SessionKey(), zero, 16), 0);
}

}  // namespace
