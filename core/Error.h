#pragma once
// Error: the exception every fatal failure of the program throws.
//
// Thrown and caught by value. The message is formatted once, at the throw site, into a fixed
// buffer (cut at 1,023 bytes), so an Error never allocates and can be copied anywhere.
// The process entry catches it, logs "ERROR: %s" and shows it to the player.

#include <cstdarg>
#include <cstddef>

class Error {
public:
    static constexpr std::size_t kMessageSize = 1024;

    explicit Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* Message() const { return message; }

    char message[kMessageSize];  // formatted text, always terminated
};
