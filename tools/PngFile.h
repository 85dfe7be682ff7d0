#pragma once
// Writes a picture of packed 24-bit BGR (rows top-down, the movie decoder's layout) as a PNG,
// for a person to look at: the movie tools show decoded frames this way.

// Writes "<path>.tmp" and renames it over path; false after a log line.
bool WriteBgrPng(const char* path, const unsigned char* bgr, int width, int height);
