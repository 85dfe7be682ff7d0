#pragma once
// Screenshots: the picture on screen saved as numbered PNG files "Screen/tarvenne000.png",
// "Screen/tarvenne001.png" and so on (at least three digits; "tarvenne1000.png" after 999).
//
// Engine start-up calls InitScreenshotCounter once: the numbering goes on after the highest
// number already in the folder. The counter is the caller's (the render device keeps the
// program's). A scene that was asked for a shot calls SaveScreenshot with the
// viewport after drawing what the shot should show, before the frame is presented. A file is
// never overwritten: its name is taken exclusively, the next number when it exists.
//
// The PNG encoder lives here because screenshots are the engine's own writer of PNG files; the
// image code (render/) writes its PNG files through it too.

#include <cstdint>

// The folder of the shots, beside the program (the working directory).
constexpr char kScreenshotFolder[] = "Screen";

// Creates the folder (an existing one is fine) and gives one past the highest number of the
// "png" files in it whose name holds the word "tarvenne", or counter when that is higher.
int InitScreenshotCounter(int counter);
// The counter that a folder's files call for (0 for an empty or missing folder).
int NextScreenshotNumber(const char* folder);
// The number after the word "tarvenne" in a file name: all its digits (0 when none follow);
// -1 when the word does not occur.
int ScreenshotNumber(const char* fileName);

// Reads the viewport {left, top, right, bottom} (bottom the smaller y) of the frame being drawn,
// its width cut down to a multiple of 4, and writes it as the next numbered file. The counter
// advances past the number used. False, after logging, when the shot could not be written.
// With path given, the file's name is copied there (at most pathSize bytes, terminated).
bool SaveScreenshot(int& counter, const std::int32_t* viewport, char* path = nullptr, int pathSize = 0);

// Writes width x height pixels, 3 bytes each in the order B, G, R, rows bottom-up, as an 8-bit
// RGB PNG file with its top row first, streamed through the safe writer (core/SafeFile.h).
// False, after logging "Cannot write PNG file %s: %s", on any failure; an existing file is then
// left as it was.
bool WritePngFile(const char* path, int width, int height, const std::uint8_t* pixels);
// The same from 4 bytes a pixel in the order R, G, B, A (as glReadPixels gives GL_RGBA); alpha is
// dropped.
bool WriteRgbaPngFile(const char* path, int width, int height, const std::uint8_t* rgba);
