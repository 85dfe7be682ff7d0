#pragma once
// Writes a picture of packed 24-bit BGR with its top row first (the movie decoder's layout) as a
// PNG, for a person to look at: the movie tools show decoded frames this way.

// Through the engine's PNG writer and the safe writer; false after a log line.
bool WriteBgrPng(const char* path, const unsigned char* bgr, int width, int height);
