// The line reader of text node and animation files: lines, typed reads, names, failures.

#include "render/TextReader.h"

#include "core/Error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The message of the Error that action throws; empty when it throws nothing.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.Message();
    }
    return std::string();
}

TEST(TextReaderTest, LinesDropCarriageReturnsAndBlankLinesAreNotCounted)
{
    const std::string text = "first\r\n\nsecond\r\r\nlast";
    TextReader reader(text.data(), text.size());
    EXPECT_EQ(reader.GetLine(), 1);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.GetBuffer(), "first");
    EXPECT_EQ(reader.GetLine(), 2);
    EXPECT_FALSE(reader.ReadLine());  // the blank line
    EXPECT_EQ(reader.GetLine(), 2);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.GetBuffer(), "second");
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.GetBuffer(), "last");
    EXPECT_EQ(reader.GetLine(), 4);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.ReadLine());
    EXPECT_STREQ(reader.GetBuffer(), "");
}

TEST(TextReaderTest, TypedReadsScanTheirFormats)
{
    const std::string text =
        "-12 trailing\n"
        "3 0.5\n"
        "4 1.5 word\n"
        "5 2.5\n"
        "6 0.25 0.75\n"
        "1e-3\n"
        "0.1 0.2 0.3 0.4\n"
        "1 2 3\n"
        "4 5 6\n"
        "0 0 0.7071 0.7071\n"
        "0.5 0.25\n"
        "0 40000 -1\n";
    TextReader reader(text.data(), text.size());
    EXPECT_EQ(reader.ReadInt(), -12);
    int i = 0;
    float f = 0, g = 0;
    reader.ReadIntFloat(i, f);
    EXPECT_EQ(i, 3);
    EXPECT_FLOAT_EQ(f, 0.5f);
    std::string word = "stale";
    reader.ReadIntFloatString(i, f, word);
    EXPECT_EQ(word, "word");
    reader.ReadIntFloatString(i, f, word);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(word, "");  // cleared when the line has none
    reader.ReadIntTwoFloats(i, f, g);
    EXPECT_EQ(i, 6);
    EXPECT_FLOAT_EQ(g, 0.75f);
    EXPECT_FLOAT_EQ(reader.ReadFloat(), 0.001f);
    EXPECT_EQ(reader.ReadColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(reader.ReadPoint(), Vector3(1, 2, 3));
    EXPECT_EQ(reader.ReadVector(), Vector3(4, 5, 6));
    const Quaternion q = reader.ReadQuaternion();  // x y z w in the file
    EXPECT_FLOAT_EQ(q.w, 0.7071f);
    EXPECT_FLOAT_EQ(q.z, 0.7071f);
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_EQ(reader.ReadTexCoord(), Vector2(0.5f, 0.25f));
    std::uint16_t face[3];
    reader.ReadFace(face);
    EXPECT_EQ(face[0], 0);
    EXPECT_EQ(face[1], 40000);  // 16-bit, as the file's indices are
    EXPECT_EQ(face[2], 0xFFFF);
}

TEST(TextReaderTest, MatrixRowsAreTheAxesAndTheTranslation)
{
    const std::string text = "1 2 3 9\n4 5 6 9\n7 8 9 9\n10 11 12 9\n";
    TextReader reader(text.data(), text.size());
    const Matrix4 m = reader.ReadMatrix();
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m.m[k], expected[k]) << k;
    EXPECT_EQ(reader.GetLine(), 5);
}

TEST(TextReaderTest, FailuresNameTheReadAndTheLineCounter)
{
    struct Case {
        const char* text;
        std::function<void(TextReader&)> read;
        const char* message;
    };
    std::uint16_t face[3];
    const Case cases[] = {
        // The counter rises before the values are scanned: a bad first line reports 2.
        {"abc\n", [](TextReader& r) { r.ReadInt(); }, "Can't read integer at line 2"},
        {"1\n\n2\n", [](TextReader& r) { r.ReadInt(); r.ReadInt(); }, "Can't read integer at line 2"},
        {"1\n", [](TextReader& r) { int i; float f; r.ReadIntFloat(i, f); }, "Can't read integer and float at line 2"},
        {"1\n", [](TextReader& r) { int i; float f; std::string s; r.ReadIntFloatString(i, f, s); },
         "Can't read integer and float at line 2"},
        {"1 2\n", [](TextReader& r) { int i; float f, g; r.ReadIntTwoFloats(i, f, g); },
         "Can't read integer and two floats at line 2"},
        {"x\n", [](TextReader& r) { r.ReadFloat(); }, "Can't read float at line 2"},
        {"1 2 3\n", [](TextReader& r) { r.ReadColor(); }, "Can't read color at line 2"},
        {"1 2\n", [](TextReader& r) { r.ReadPoint(); }, "Can't read point at line 2"},
        {"1 2\n", [](TextReader& r) { r.ReadVector(); }, "Can't read vector at line 2"},
        {"1 2 3\n", [](TextReader& r) { r.ReadQuaternion(); }, "Can't read quaternion at line 2"},
        {"1\n", [](TextReader& r) { r.ReadTexCoord(); }, "Can't read texture coordinates at line 2"},
        {"1 2\n", [&face](TextReader& r) { r.ReadFace(face); }, "Can't read face at line 2"},
        {"1 0 0 0\n0 1 0\n", [](TextReader& r) { r.ReadMatrix(); }, "Can't read matrix row at line 3"},
        {"", [](TextReader& r) { char b[8]; r.ReadFileName(b, sizeof b); }, "Can't read file name at line 1"},
        {"\n", [](TextReader& r) { char b[8]; r.ReadName(b, sizeof b); }, "Can't read name at line 1"},
        {"\r\n", [](TextReader& r) { char b[8]; r.ReadString(b, sizeof b); }, "Can't read string at line 1"},
    };
    for (const Case& c : cases) {
        TextReader reader(c.text, std::strlen(c.text));
        EXPECT_EQ(ErrorOf([&] { c.read(reader); }), c.message) << c.text;
    }
}

TEST(TextReaderTest, NamesEndAtASemicolonWithoutTrailingBlanks)
{
    const struct {
        const char* line;
        const char* name;
    } cases[] = {
        {"wheel_fl ;front left", "wheel_fl"},
        {"wheel_fl;front left", "wheel_fl"},
        {"wheel_fl \t ", "wheel_fl"},
        {"  indented name", "  indented name"},
        {"; only a comment", ""},
    };
    for (const auto& c : cases) {
        TextReader reader(c.line, std::strlen(c.line));
        char name[64];
        reader.ReadName(name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.line;
    }
}

TEST(TextReaderTest, NameReadsAreCutToTheCallersBuffer)
{
    const std::string text(70, 'n');
    TextReader reader(text.data(), text.size());
    char name[64];
    std::memset(name, 'x', sizeof name);
    reader.ReadName(name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(63, 'n'));
}

TEST(TextReaderTest, ALineLongerThanTheBufferIsRefusedWithItsLine)
{
    const std::string fits = "1\n" + std::string(TextReader::kBufferSize - 1, '7') + "\n";
    TextReader fitting(fits.data(), fits.size());
    fitting.ReadInt();
    EXPECT_TRUE(fitting.ReadLine());
    EXPECT_EQ(std::strlen(fitting.GetBuffer()), std::size_t(TextReader::kBufferSize - 1));

    const std::string tooLong = "1\n" + std::string(TextReader::kBufferSize, '7') + "\n";
    TextReader reader(tooLong.data(), tooLong.size());
    reader.ReadInt();
    EXPECT_EQ(ErrorOf([&] { reader.ReadInt(); }), "Line too long at line 3");
}

}  // namespace
