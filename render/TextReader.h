#pragma once
// TextReader: the line reader of the text node files and the animation files.
//
// The reader walks a text held in memory (not owned) one line at a time. Every typed read takes
// exactly one non-empty line (ReadMatrix takes four) and scans it with a fixed format; a line
// that is missing, empty or holds fewer values than the format asks for throws Error with the
// read's message and the line counter ("Can't read integer at line %d"). The counter starts at
// 1 and rises before the values are scanned, once for every non-empty line, so blank lines are
// not counted. A line longer than the buffer is refused the same way, never cut.
//
//     TextReader reader(view->data, view->size);
//     int version = reader.ReadInt();
//     Matrix4 m = reader.ReadMatrix();       // x axis, y axis, z axis, translation; the 4th value of a row ignored
//     char name[64];
//     reader.ReadName(name, sizeof name);    // the line up to a ';', without trailing blanks

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TextReader {
public:
    static constexpr int kBufferSize = 2048;  // a line holds at most kBufferSize - 1 characters

    TextReader(const void* data, std::size_t size);

    // The next line into the buffer (carriage returns dropped, the line feed consumed). False,
    // with the counter unchanged, for an empty line or at the end of the text. A line that does
    // not fit the buffer throws Error "Line too long at line %d".
    bool ReadLine();

    // One line each, scanned with the format in the comment.
    int ReadInt();                                       // "%d"
    void ReadIntFloat(int& i, float& f);                 // "%d %f"
    // "%d %f %s": the word is optional and cleared first.
    void ReadIntFloatString(int& i, float& f, std::string& word);
    void ReadIntTwoFloats(int& i, float& f1, float& f2); // "%d %f %f"
    float ReadFloat();                                   // "%f"
    Color ReadColor();                                   // "%f %f %f %f" r g b a
    Vector3 ReadPoint();                                 // "%f %f %f"
    Vector3 ReadVector();                                // "%f %f %f"
    Quaternion ReadQuaternion();                         // "%f %f %f %f" as x y z w
    Vector2 ReadTexCoord();                              // "%f %f"
    void ReadFace(std::uint16_t face[3]);                // "%hd %hd %hd"
    // Four lines "%f %f %f %f": the x axis, the y axis, the z axis and the translation.
    Matrix4 ReadMatrix();
    // The whole line, trimmed (TrimName), copied into buffer (cut to size - 1, terminated).
    void ReadFileName(char* buffer, std::size_t size);
    void ReadName(char* buffer, std::size_t size);
    void ReadString(char* buffer, std::size_t size);

    // Cuts text at its first ';' and removes line feeds, spaces and tabs from its end.
    static void TrimName(char* text);

    // The line counter as the messages give it.
    int GetLine() const { return line; }
    // The current line, terminated.
    const char* GetBuffer() const { return buffer; }
    // True when every byte of the text has been read.
    bool AtEnd() const { return position >= size; }

    // Throws Error with message formatted with the line counter ("... at line %d").
    [[noreturn]] void Fail(const char* message) const;

private:
    void ReadTrimmed(char* out, std::size_t outSize, const char* message);
    // ReadLine, failing with message when there is no line.
    void NextLine(const char* message);
    // The next line as count (1 to 4) floats into out[0..3]; Fail(message) when fewer are there.
    void ReadFloats(const char* message, int count, float* out);

    const char* data;
    std::size_t size;
    int line = 1;               // for messages: 1 at construction, +1 per non-empty line
    std::size_t position = 0;   // next unread byte
    char buffer[kBufferSize] = {};
};
