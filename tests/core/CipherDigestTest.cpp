/*
 * Runs the RC4, MD5 and Base64 code against published vectors and then against its edge cases.
 * Bytes are mostly compared as lower-case hex text, which keeps a failed check readable. An RC4
 * state and an MD5 context both carry their position from call to call, so each independent run
 * starts from a newly initialised one. The Base64 cases go through a fixture that decodes into a
 * marked buffer and captures the log, while the group reader is walked directly.
 */
#include "core/Base64.h"
#include "core/Md5.h"
#include "core/Rc4.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes two digits at a time and stops at the terminator or at a lone last digit, so "abc" gives
// the single byte 0xab. The second character is looked at only if the first isn't the terminator,
// which keeps the loop inside the string.
std::vector<std::uint8_t> FromHex(const char* hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// High half first, and always two digits: 0x0a becomes "0a". The expected strings in the tables
// are lower-case to match.
std::string ToHex(const std::uint8_t* bytes, std::size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// The length comes from the string's size and not from a terminator, so zero bytes inside the text
// are hashed too.
std::string Md5Hex(const std::string& text)
{
    Md5Context context;
    MD5Init(&context);
    MD5Update(&context, text.data(), static_cast<std::uint32_t>(text.size()));
    std::uint8_t digest[16];
    MD5Final(digest, &context);
    return ToHex(digest, 16);
}

// RFC 6229: keystream bytes at the given offsets, for 16-byte keys (and one 40-bit key, which
// shows the key index wrapping at the key's length).
TEST(Rc4Test, MatchesTheRfc6229Vectors)
{
    struct Vector {
        const char* key;
        int offset;
        const char* keystream;
    } vectors[] = {
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
        {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
        {"0102030405060708090a0b0c0d0e0f10", 496, "b6d1e6c4a5e4771cad79538df295fb11"},
        {"0102030405060708090a0b0c0d0e0f10", 512, "c68c1d5c559a974123df1dbc52a43b89"},
        {"0102030405060708090a0b0c0d0e0f10", 752, "c5ecf88de897fd57fed301701b82a259"},
        {"0102030405060708090a0b0c0d0e0f10", 768, "eccbe13de1fcc91c11a0b26c0bc8fa4d"},
        {"0102030405060708090a0b0c0d0e0f10", 1008, "e7a72574f8782ae26aabcf9ebcd66065"},
        {"0102030405060708090a0b0c0d0e0f10", 1024, "bdf0324e6083dcc6d3cedd3ca8c53c16"},
        {"0102030405060708090a0b0c0d0e0f10", 1520, "b40110c4190b5622a96116b0017ed297"},
        {"0102030405060708090a0b0c0d0e0f10", 1536, "ffa0b514647ec04f6306b892ae661181"},
        {"0102030405060708090a0b0c0d0e0f10", 2032, "d03d1bc03cd33d70dff9fa5d71963ebd"},
        {"0102030405060708090a0b0c0d0e0f10", 2048, "8a44126411eaa78bd51e8d87a8879bf5"},
        {"0102030405060708090a0b0c0d0e0f10", 3056, "fabeb76028ade2d0e48722e46c4615a3"},
        {"0102030405060708090a0b0c0d0e0f10", 3072, "c05d88abd50357f935a63c59ee537623"},
        {"0102030405060708090a0b0c0d0e0f10", 4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
        {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
        {"1ada31d5cf688221c109163908ebe51d", 0, "5442ccb9d5c7a086b1a3429bc686c29b"},
        {"1ada31d5cf688221c109163908ebe51d", 16, "23c944b78343be97d1d725e476512c2e"},
        {"1ada31d5cf688221c109163908ebe51d", 240, "c7fffd5f1d8893dd8ad9c6d1b4cd6f29"},
        {"1ada31d5cf688221c109163908ebe51d", 1520, "5d1f50be62ba03e9347c064d48030127"},
        {"1ada31d5cf688221c109163908ebe51d", 4096, "72bff90279e8bd51324845514336ba54"},
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    };
    for (const Vector& v : vectors) {
        // A new state for each row, because the offsets count from the start of the keystream.
        std::vector<std::uint8_t> key = FromHex(v.key);
        Rc4State state;
        Rc4InitState(&state, key.data(), static_cast<int>(key.size()));
        // RC4 XORs its keystream into the data, so encrypting zeros leaves the keystream itself.
        // The buffer has to run from byte 0 up to the wanted part: offset 4096 takes 4112 bytes.
        std::vector<std::uint8_t> stream(v.offset + 16, 0);
        Rc4Crypt(stream.data(), static_cast<int>(stream.size()), &state);
        EXPECT_EQ(ToHex(stream.data() + v.offset, 16), v.keystream) << v.key << " @" << v.offset;
    }

    // The well-known text examples.
    struct Text {
        const char* key;
        const char* plain;
        const char* cipher;
    } texts[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Text& t : texts) {
        Rc4State state;
        Rc4InitState(&state, reinterpret_cast<const std::uint8_t*>(t.key), static_cast<int>(std::strlen(t.key)));
        // The terminator is left out, so "Plaintext" is 9 bytes and its cipher text 18 hex digits.
        std::vector<std::uint8_t> data(t.plain, t.plain + std::strlen(t.plain));
        Rc4Crypt(data.data(), static_cast<int>(data.size()), &state);
        EXPECT_EQ(ToHex(data.data(), data.size()), t.cipher);
    }
}

TEST(Rc4Test, ConsecutiveCallsContinueOneKeystream)
{
    std::vector<std::uint8_t> key = FromHex("00112233445566778899aabbccddeeff");
    const char plain[] = "0123456789";
    // Three states of one key: one enciphers in a single call, one in two calls, and the last
    // stays at the start of the keystream for deciphering.
    Rc4State whole, pieces, receiver;
    Rc4InitState(&whole, key.data(), 16);
    Rc4InitState(&pieces, key.data(), 16);
    Rc4InitState(&receiver, key.data(), 16);

    std::uint8_t a[10], b[10];
    std::memcpy(a, plain, 10);
    std::memcpy(b, plain, 10);
    Rc4Crypt(a, 10, &whole);
    // 4 bytes and then 6 must match the 10 done at once, which holds only if the second call goes
    // on at keystream byte 4.
    Rc4Crypt(b, 4, &pieces);
    Rc4Crypt(b + 4, 6, &pieces);
    EXPECT_EQ(ToHex(a, 10), ToHex(b, 10));

    // A length of zero or less must not advance the state, or all later bytes would be out of step
    // with the other side. The copy lets the entire state be compared.
    Rc4State before = pieces;
    Rc4Crypt(b, 0, &pieces);
    Rc4Crypt(b, -5, &pieces);
    EXPECT_EQ(std::memcmp(&before, &pieces, sizeof before), 0);

    // The buffer holds cipher text by now. XOR with the same keystream from byte 0 brings the
    // plain text back.
    Rc4Crypt(a, 10, &receiver);  // a second state of the same key deciphers
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a), 10), "0123456789");
}

// The lengths matter as well as the texts. Padding needs one byte and an 8-byte length, so at most
// 55 bytes fit into a single 64-byte block: the 62-character text spills its padding into a second
// block, and the 80-character one fills more than a block by itself.
TEST(Md5Test, MatchesTheRfc1321Suite)
{
    struct Case {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5Test, PiecesGiveTheSameDigestAndFinalWipesTheContext)
{
    std::string data;
    // The cast keeps the low byte, and as 7 is odd the sequence runs through all 256 values, zero
    // and those above 127 included.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 7 + 3);
    std::string whole = Md5Hex(data.substr(0, 100));
    // Split points around the 64-byte block and the 56-byte padding boundary.
    for (std::size_t split : {0u, 1u, 50u, 55u, 56u, 63u, 64u, 65u, 99u, 100u}) {
        // Splits 0 and 100 hand over an empty piece first or last, which must change nothing.
        Md5Context context;
        MD5Init(&context);
        MD5Update(&context, data.data(), static_cast<std::uint32_t>(split));
        MD5Update(&context, data.data() + split, static_cast<std::uint32_t>(100 - split));
        std::uint8_t digest[16];
        MD5Final(digest, &context);
        EXPECT_EQ(ToHex(digest, 16), whole) << split;
        // Looks at the context as raw bytes: after MD5Final nothing of the message or the running
        // digest may be left in it. The assertion ends the test at the first byte that isn't zero.
        const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&context);
        for (std::size_t i = 0; i < sizeof context; ++i)
            ASSERT_EQ(raw[i], 0) << i;
    }
    // Byte by byte over several blocks.
    Md5Context context;
    // 1000 calls of one byte make 15 full blocks and 40 bytes over, so the buffered block fills
    // and empties many times.
    MD5Init(&context);
    for (char c : data)
        MD5Update(&context, &c, 1);
    std::uint8_t digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(ToHex(digest, 16), Md5Hex(data));
}

class Base64Test : public ::testing::Test {
protected:
    // The buffer is filled with 0xCC beforehand, so a byte written beyond the reported length
    // shows up in the loop below. The capacity passed in must not exceed the buffer's 64 bytes.
    std::string Decode(const char* text, std::size_t capacity = 64, bool* result = nullptr)
    {
        std::uint8_t out[64];
        std::memset(out, 0xCC, sizeof out);
        std::size_t length = 99;
        bool ok = Base64Decode(text, out, capacity, &length);
        if (result)
            *result = ok;
        for (std::size_t i = length; i < sizeof out; ++i)
            EXPECT_EQ(out[i], 0xCC) << "byte " << i << " written past the output";
        return std::string(reinterpret_cast<char*>(out), length);
    }

    LogCapture logs;
};

TEST_F(Base64Test, DecodesTheRfc4648Vectors)
{
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"", ""},         {"Zg==", "f"},         {"Zm8=", "fo"},          {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
    // The characters stand for 62, 63, 62, 63, the two highest values; their 24 bits regroup into
    // fb ff bf.
    EXPECT_EQ(Decode("+/+/"), "\xfb\xff\xbf");
    EXPECT_EQ(Decode("Zm9vYm"), "foo");  // a trailing partial group is ignored
    EXPECT_EQ(Decode("Zm9v!!"), "foo");
    // The values 25, 0, 61 and 47 join into 24 bits that read 64 0f 6f.
    EXPECT_EQ(Decode("Z!9v"), std::string("\x64\x0f\x6f", 3));  // no validation: '!' reads as 0
    EXPECT_TRUE(logs.Lines().empty()) << logs.All();
}

TEST_F(Base64Test, StopsAtTheOutputCapacity)
{
    bool ok = true;
    EXPECT_EQ(Decode("Zm9vYmFy", 6, &ok), "foobar");
    EXPECT_TRUE(ok);
    // Groups are written whole or not at all: after "foo" 2 bytes of room are left, the next group
    // needs 3, and decoding stops at 3 bytes with a false result.
    EXPECT_EQ(Decode("Zm9vYmFy", 5, &ok), "foo");
    EXPECT_FALSE(ok);
    // Exactly one line, so the call that fitted logged nothing. It is checked before the last
    // call, which fails as well.
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Base64Decode: output full; capacity=5"});
    // The padded group holds only 2 bytes, so the same capacity of 5 is now enough: room is
    // counted in decoded bytes, without the padding.
    EXPECT_EQ(Decode("Zm9vYmE=", 5, &ok), "fooba");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("Zg==", 0, &ok), "");
    EXPECT_FALSE(ok);
}

// Group only reads the current four characters and Next moves on, so the two are called in turn.
// Unlike Base64Decode, the reader does hand out a partial last group.
TEST(Base64ReaderTest, WalksGroupsAndStopsAtTheEnd)
{
    Base64Reader reader("Zm9vYmFyZg");
    EXPECT_EQ(reader.Group(), 0x006F6F66u);  // 'f' 'o' 'o', lowest byte first
    EXPECT_FALSE(reader.AtEnd());
    reader.Next();
    EXPECT_EQ(reader.Group(), 0x00726162u);
    reader.Next();
    EXPECT_EQ(reader.Group(), 0x00000066u);  // "Zg" then the end: missing characters are zero
    reader.Next();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.Group(), 0u);
    reader.Next();  // stays at the end, never reads past it
    EXPECT_TRUE(reader.AtEnd());

    // An empty text is at its end from the start, and reading a group there gives zero.
    Base64Reader empty("");
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.Group(), 0u);
}

}  // namespace
