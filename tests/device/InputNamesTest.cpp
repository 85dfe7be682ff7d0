/*
 * Checks the tables that turn key, axis and device-kind indexes into names and back, and the
 * packing of key names into a four-byte combination. The name tests run an index through a lookup
 * and its inverse, then pin single entries, because a round trip alone would also pass with a
 * consistently shifted table. The combination tests read results through Bytes, where 117 marks an
 * empty slot.
 */
#include "device/InputNames.h"
#include "device/KeyCombo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(InputNamesTest, EveryKeyRoundTripsThroughItsName)
{
    for (int key = 0; key < kKeyCount; ++key) {
        const char* name = KeyNameFromIndex(key);
        // An empty name has to stop the test here, since looking up "" yields kNoKey. The round
        // trip also rules out duplicates: two keys sharing a name would get one index back, and
        // one of them would fail.
        ASSERT_STRNE(name, "") << key;
        EXPECT_EQ(KeyIndexFromName(name), key) << name;
    }
    EXPECT_STREQ(KeyNameFromIndex(0), "escape");
    EXPECT_STREQ(KeyNameFromIndex(28), "lcontrol");
    EXPECT_STREQ(KeyNameFromIndex(100), "delete");
    // Indexes 101 to 116 are the sixteen buttons, directly after the last keyboard key, 100.
    // Indexes outside the table give an empty string, not null.
    EXPECT_STREQ(KeyNameFromIndex(101), "button0");
    EXPECT_STREQ(KeyNameFromIndex(116), "button15");
    EXPECT_STREQ(KeyNameFromIndex(kNoKey), "");
    EXPECT_STREQ(KeyNameFromIndex(-1), "");
}

TEST(InputNamesTest, KeyNamesCompareExactly)
{
    EXPECT_EQ(KeyIndexFromName("escape"), 0);
    EXPECT_EQ(KeyIndexFromName("Escape"), kNoKey);
    EXPECT_EQ(KeyIndexFromName("escape "), kNoKey);
    // The empty string must not match the "" that KeyNameFromIndex returns for a bad index.
    EXPECT_EQ(KeyIndexFromName(""), kNoKey);
    EXPECT_EQ(KeyIndexFromName(nullptr), kNoKey);
}

TEST(InputNamesTest, ScanCodesFollowTheKeyboardRows)
{
    // Rows 0 .. 82 are the codes 0x01 .. 0x53 in order.
    for (int key = 0; key <= 82; ++key)
        EXPECT_EQ(ScanCodeFromKeyIndex(key), key + 1) << KeyNameFromIndex(key);
    // From index 83 on the codes have gaps, so they are listed: index 100, "delete", is rest[17],
    // 0xD3.
    const std::uint8_t rest[] = {0x57, 0x58, 0x9C, 0x9D, 0xB5, 0xB7, 0xB8, 0xC5, 0xC7,
                                 0xC8, 0xC9, 0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(ScanCodeFromKeyIndex(83 + i), rest[i]) << KeyNameFromIndex(83 + i);
    for (int key = 0; key < kKeyboardKeyCount; ++key)
        EXPECT_EQ(KeyIndexFromScanCode(ScanCodeFromKeyIndex(key)), key);
    // Buttons have no scan code. 0 means none in both directions, and 0x54 falls in the gap
    // between 0x53 and 0x57.
    EXPECT_EQ(ScanCodeFromKeyIndex(kFirstButtonKey), 0);
    EXPECT_EQ(ScanCodeFromKeyIndex(kNoKey), 0);
    EXPECT_EQ(KeyIndexFromScanCode(0), kNoKey);
    EXPECT_EQ(KeyIndexFromScanCode(0x54), kNoKey);
}

TEST(InputNamesTest, AxisNamesAreExactInverses)
{
    for (int axis = 0; axis < kAxisCount; ++axis)
        EXPECT_EQ(AxisIndexFromName(AxisNameFromIndex(axis)), axis);
    EXPECT_STREQ(AxisNameFromIndex(3), "rx");
    EXPECT_EQ(AxisIndexFromName("rx"), 3);
    EXPECT_STREQ(AxisNameFromIndex(8), "pov0");
    EXPECT_STREQ(AxisNameFromIndex(kNoAxis), "");
    EXPECT_STREQ(AxisNameFromIndex(-1), "");
    EXPECT_EQ(AxisIndexFromName("RX"), kNoAxis);
}

TEST(InputNamesTest, DeviceKindNames)
{
    const char* names[] = {"keyboard", "mouse", "joystick", "gamepad", "wheel"};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_STREQ(DeviceKindToName(kind), names[kind]);
        EXPECT_EQ(DeviceKindFromName(names[kind]), kind);
    }
    // An unknown name becomes kDeviceKindOther, but that kind has no name of its own, so the two
    // lookups are inverses only for kinds 0 to 4. Callers get null here, not "" as with keys and
    // axes.
    EXPECT_EQ(DeviceKindFromName("flightstick"), kDeviceKindOther);
    EXPECT_EQ(DeviceKindToName(kDeviceKindOther), nullptr);
    EXPECT_EQ(DeviceKindToName(-1), nullptr);
}

// Lists the bytes from the lowest up, so the value 0x1C75751E reads "30,117,117,28": main key,
// shift, alt, control.
std::string Bytes(KeyCombo combo)
{
    std::string text;
    for (int b = 0; b < 4; ++b)
        text += (b ? "," : "") + std::to_string(combo.GetByte(b));
    return text;
}

TEST(InputKeyComboTest, ParsePacksKeysIntoTheirBytes)
{
    struct Case {
        const char* text;
        const char* bytes;  // byte 0 first
    };
    const Case cases[] = {
        {"lcontrol+s", "30,117,117,28"},
        {"s+lcontrol", "30,117,117,28"},
        {" lcontrol + s ", "30,117,117,28"},
        {"lcontrol + lshift + s", "30,41,117,28"},
        {"s+lshift+lcontrol", "30,41,117,28"},
        {"rmenu+rshift+rcontrol+f1", "58,53,89,86"},
        {"s", "30,117,117,117"},
        {"lshift", "41,117,117,117"},       // a single key is the main key, even a modifier
        {"lshift+", "117,41,117,117"},      // with a plus it is a modifier
        {"a+s", "30,117,117,117"},          // a later main key replaces an earlier one
        {"nokey+s", "30,117,117,117"},
        {"Lcontrol+s", "30,117,117,117"},
        {"button3+lcontrol", "104,117,117,28"},
        {"", "117,117,117,117"},
        {"nokey", "117,117,117,117"},
        {"+", "117,117,117,117"},
        {"s ", "117,117,117,117"},          // without a plus the whole text is one name
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(KeyCombo::Parse(c.text)), c.bytes) << '"' << c.text << '"';
    EXPECT_EQ(KeyCombo::Parse("lcontrol+s").value, 0x1C75751Eu);
    EXPECT_TRUE(KeyCombo::Parse("nokey").IsNone());
    EXPECT_TRUE(KeyCombo::Parse(nullptr).IsNone());
    EXPECT_TRUE(KeyCombo::Parse("lcontrol+s") == KeyCombo::Parse("s + lcontrol"));
}

TEST(InputKeyComboTest, ParseReadsOnlyTheFirst127Characters)
{
    // 9 characters, then the maximum less 11 blanks, then 2 more make exactly the maximum, so "s"
    // is the last character read. One more blank pushes it out and leaves the main byte empty.
    std::string text = "lcontrol+" + std::string(KeyCombo::kMaxTextLength - 11, ' ') + "+s";
    ASSERT_EQ(int(text.size()), KeyCombo::kMaxTextLength);
    EXPECT_EQ(Bytes(KeyCombo::Parse(text.c_str())), "30,117,117,28");
    text.insert(text.size() - 1, " ");
    EXPECT_EQ(Bytes(KeyCombo::Parse(text.c_str())), "117,117,117,28");
    // A long text is cut inside a name: 127 characters end in "+l", and "l" is a key too.
    std::string longText;
    // Eighteen repeats of 7 characters fill 126, so the 127th is the "l" of the next one, key 37.
    for (int i = 0; i < 1000; ++i)
        longText += "lshift+";
    EXPECT_EQ(Bytes(KeyCombo::Parse(longText.c_str())), "37,41,117,117");
}

TEST(InputKeyComboTest, SetByteAndAddKeyStayInsideTheCombination)
{
    KeyCombo combo;
    combo.SetByte(KeyCombo::kAltByte, 55);
    // Byte positions outside 0 to 3 are ignored on writing and read as empty.
    combo.SetByte(4, 30);
    combo.SetByte(-1, 30);
    EXPECT_EQ(Bytes(combo), "117,117,55,117");
    combo.SetByte(KeyCombo::kMainByte, 300);  // would alias key 44 when cut to a byte
    EXPECT_EQ(combo.GetByte(KeyCombo::kMainByte), KeyCombo::kEmptyByte);
    // AddKey picks the byte from the key: 86 is a control key and goes to byte 3, 2 becomes the
    // main key, and the alt byte set earlier stays.
    combo.AddKey(86);
    combo.AddKey(2);
    EXPECT_EQ(Bytes(combo), "2,117,55,86");
    EXPECT_EQ(combo.GetByte(7), KeyCombo::kEmptyByte);
}

}  // namespace
