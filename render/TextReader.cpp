#include "render/TextReader.h"

#include "core/Error.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

TextReader::TextReader(const void* data, std::size_t size) : data(static_cast<const char*>(data)), size(data ? size : 0)
{
}

bool TextReader::ReadLine()
{
    std::size_t length = 0;
    buffer[0] = '\0';
    if (position >= size)
        return false;
    while (position < size) {
        const char c = data[position++];
        if (c == '\r')
            continue;
        if (c == '\n')
            break;
        if (length == kBufferSize - 1) {
            // The rest of the line would overwrite what follows the buffer; refuse the file.
            buffer[length] = '\0';
            ++line;
            Fail("Line too long at line %d");
        }
        buffer[length++] = c;
    }
    buffer[length] = '\0';
    if (length == 0)
        return false;
    ++line;
    return true;
}

void TextReader::Fail(const char* message) const
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    throw Error(message, line);
#pragma GCC diagnostic pop
}

void TextReader::NextLine(const char* message)
{
    if (!ReadLine())
        Fail(message);
}

int TextReader::ReadInt()
{
    static constexpr const char* kMessage = "Can't read integer at line %d";
    NextLine(kMessage);
    int value = 0;
    if (std::sscanf(buffer, "%d", &value) < 1)
        Fail(kMessage);
    return value;
}

void TextReader::ReadIntFloat(int& i, float& f)
{
    static constexpr const char* kMessage = "Can't read integer and float at line %d";
    NextLine(kMessage);
    if (std::sscanf(buffer, "%d %f", &i, &f) < 2)
        Fail(kMessage);
}

void TextReader::ReadIntFloatString(int& i, float& f, std::string& word)
{
    static constexpr const char* kMessage = "Can't read integer and float at line %d";
    word.clear();
    NextLine(kMessage);
    char text[kBufferSize];
    text[0] = '\0';
    // The buffer holds at most kBufferSize - 1 characters, so the word always fits.
    if (std::sscanf(buffer, "%d %f %2047s", &i, &f, text) < 2)
        Fail(kMessage);
    word = text;
}

void TextReader::ReadIntTwoFloats(int& i, float& f1, float& f2)
{
    static constexpr const char* kMessage = "Can't read integer and two floats at line %d";
    NextLine(kMessage);
    if (std::sscanf(buffer, "%d %f %f", &i, &f1, &f2) < 3)
        Fail(kMessage);
}

void TextReader::ReadFloats(const char* message, int count, float* out)
{
    static constexpr const char* kFormats[] = {"%f", "%f %f", "%f %f %f", "%f %f %f %f"};
    NextLine(message);
    if (std::sscanf(buffer, kFormats[count - 1], &out[0], &out[1], &out[2], &out[3]) < count)
        Fail(message);
}

float TextReader::ReadFloat()
{
    float v[4] = {};
    ReadFloats("Can't read float at line %d", 1, v);
    return v[0];
}

Color TextReader::ReadColor()
{
    float v[4] = {};
    ReadFloats("Can't read color at line %d", 4, v);
    return Color(v[0], v[1], v[2], v[3]);
}

Vector3 TextReader::ReadPoint()
{
    float v[4] = {};
    ReadFloats("Can't read point at line %d", 3, v);
    return Vector3(v[0], v[1], v[2]);
}

Vector3 TextReader::ReadVector()
{
    float v[4] = {};
    ReadFloats("Can't read vector at line %d", 3, v);
    return Vector3(v[0], v[1], v[2]);
}

Quaternion TextReader::ReadQuaternion()
{
    float v[4] = {};
    ReadFloats("Can't read quaternion at line %d", 4, v);
    return Quaternion(v[3], v[0], v[1], v[2]);
}

Vector2 TextReader::ReadTexCoord()
{
    float v[4] = {};
    ReadFloats("Can't read texture coordinates at line %d", 2, v);
    return Vector2(v[0], v[1]);
}

void TextReader::ReadFace(std::uint16_t face[3])
{
    static constexpr const char* kMessage = "Can't read face at line %d";
    NextLine(kMessage);
    short a = 0, b = 0, c = 0;
    if (std::sscanf(buffer, "%hd %hd %hd", &a, &b, &c) < 3)
        Fail(kMessage);
    face[0] = static_cast<std::uint16_t>(a);
    face[1] = static_cast<std::uint16_t>(b);
    face[2] = static_cast<std::uint16_t>(c);
}

Matrix4 TextReader::ReadMatrix()
{
    static constexpr const char* kMessage = "Can't read matrix row at line %d";
    Matrix4 m;
    for (int k = 0; k < 4; ++k) {
        NextLine(kMessage);
        float a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(buffer, "%f %f %f %f", &a, &b, &c, &d) < 4)
            Fail(kMessage);
        m.m[4 * k] = a;
        m.m[4 * k + 1] = b;
        m.m[4 * k + 2] = c;
    }
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[15] = 1.0f;
    return m;
}

void TextReader::TrimName(char* text)
{
    if (char* semicolon = std::strchr(text, ';'))
        *semicolon = '\0';
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    text[length] = '\0';
}

void TextReader::ReadTrimmed(char* out, std::size_t outSize, const char* message)
{
    NextLine(message);
    TrimName(buffer);
    if (outSize == 0)
        return;
    const std::size_t length = std::min(std::strlen(buffer), outSize - 1);
    std::memcpy(out, buffer, length);
    out[length] = '\0';
}

void TextReader::ReadFileName(char* out, std::size_t outSize)
{
    ReadTrimmed(out, outSize, "Can't read file name at line %d");
}

void TextReader::ReadName(char* out, std::size_t outSize)
{
    ReadTrimmed(out, outSize, "Can't read name at line %d");
}

void TextReader::ReadString(char* out, std::size_t outSize)
{
    ReadTrimmed(out, outSize, "Can't read string at line %d");
}
