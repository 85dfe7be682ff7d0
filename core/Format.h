#pragma once
// The program's printf engines: narrow text (char, UTF-8), wide text (char16_t, UTF-16), and the
// positional wide engine of display texts, whose items name their argument by number
// ("%2!s! %1!d!") and which picks the Korean postposition that suits the word before it
// ("{은/는}", "{이/가}", "{을/를}").
//
// Most code does not call the engines directly but the bounded wrappers of core/Text.h
// (SafeSnprintf, SafeSwprintf, SafeSwprintfPositional), which always leave a terminated text.
//
// Grammar of an item: '%', flags (" #+-0"), width (digits or '*'), precision ('.' then digits,
// '*' or nothing), length ('h', 'l', 'L', "ll", 'z', 'Z') and the conversion. Where the engines
// differ from the C library:
//   - exponents have three digits ("%E" of 1500 is "1.500000E+003"); decimal rounding is half
//     up on the generated digits ("%.0f" of 2.5 is "3");
//   - 'h' cuts integers to 16 bits, none to 32, 'l' reads a long (64 bits here), 'L' and "ll"
//     64 bits; 'z' and 'Z' read a size_t and never print a sign;
//   - '#' writes "0x" and "0" for every value, 0 included; '0' pads even with a precision;
//     "%.0d" of 0 is "0"; a negative '*' precision counts as 0;
//   - 'C' is a synonym of 'u'; 's' is text of the engine's own width, 'S' text of the other
//     width (converted between UTF-8 and UTF-16, at most 4,095 elements); 'c' is the low byte
//     of an int (sign-extended in the wide engine);
//   - '%p' prints 16 hexadecimal digits when no width is given (pointers are 64 bits here);
//   - a conversion character outside the grammar is printed with its '%' ("%k" stays "%k"),
//     and so is '%n', which takes its pointer argument but never stores anything;
//   - a text pointer below 4,096 (null above all) prints as empty text.
//
// Arguments come in one of two ways:
//   - a va_list (FormatNarrowV, FormatWideV): for formats written in the program only, as with
//     the C library; narrow callers carry __attribute__((format(printf, ...))) checks;
//   - a typed list (FormatArg): the caller's arguments carry their kinds, every item is checked
//     against the argument it takes, and a mismatch returns kFormatMismatch without formatting
//     the argument. Formats that come from data (string tables) always go this way; the
//     positional engine takes nothing else.
//
// The engines allocate nothing, keep no state and may be called from any thread. They write at
// most size elements (the last one only by a conversion, never by a literal character) and
// return the number of elements the whole text has, so a result >= size means "cut".

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

// Engine results below zero.
constexpr int kFormatNoBuffer = -1;   // buffer null and size 0
constexpr int kFormatFull = -2;       // a literal character found the output full
constexpr int kFormatMalformed = -3;  // positional engine: a '%' that starts no valid item
constexpr int kFormatMismatch = -4;   // typed arguments: an item does not match its argument

// Highest argument number of a positional item ("%99!d!").
constexpr int kFormatMaxPosition = 99;

// What a typed argument holds.
enum class FormatArgKind : std::uint8_t {
    Int,       // an integer of at most 32 bits (int, unsigned, char, bool, enums)
    Int64,     // a 64-bit integer (long, long long, size_t and their unsigned forms)
    Double,    // float or double
    Text,      // const char*: narrow UTF-8 text
    WideText,  // const char16_t*: wide UTF-16 text
    Pointer,   // any other pointer; printed by '%p' only
};

// One argument with its kind. Made implicitly from the value, so a list of arguments can be
// written as {42, 3.5, "name", u"wide"}.
struct FormatArg {
    constexpr FormatArg() : kind(FormatArgKind::Int), integer(0) {}
    template <typename T>
        requires std::is_integral_v<T>
    constexpr FormatArg(T value)
        : kind(sizeof(T) > 4 ? FormatArgKind::Int64 : FormatArgKind::Int), integer(static_cast<std::int64_t>(value))
    {
    }
    template <typename T>
        requires std::is_enum_v<T>
    constexpr FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value))
    {
    }
    constexpr FormatArg(double value) : kind(FormatArgKind::Double), real(value) {}
    constexpr FormatArg(const char* value) : kind(FormatArgKind::Text), text(value) {}
    constexpr FormatArg(const char16_t* value) : kind(FormatArgKind::WideText), wideText(value) {}
    constexpr FormatArg(const void* value) : kind(FormatArgKind::Pointer), pointer(value) {}
    constexpr FormatArg(std::nullptr_t) : kind(FormatArgKind::Pointer), pointer(nullptr) {}

    FormatArgKind kind;
    union {
        std::int64_t integer;  // Int and Int64: the value, extended by its own signedness
        double real;
        const char* text;
        const char16_t* wideText;
        const void* pointer;
    };
};

// A view of typed arguments; it does not own them.
struct FormatArgs {
    constexpr FormatArgs() = default;
    constexpr FormatArgs(const FormatArg* items, std::size_t count) : items(items), count(count) {}
    // For a list written in the call itself, which lives until the call returns.
    constexpr FormatArgs(std::initializer_list<FormatArg> list)
    {
        items = list.begin();
        count = list.size();
    }

    const FormatArg* items = nullptr;
    std::size_t count = 0;
};

// Narrow and wide engines over a va_list (formats written in the program).
int FormatNarrowV(char* buffer, std::size_t size, const char* format, va_list args);
int FormatWideV(char16_t* buffer, std::size_t count, const char16_t* format, va_list args);

// The same engines over typed arguments: kFormatMismatch when an item's conversion (or a '*')
// does not suit its argument or the arguments run out. Extra arguments are ignored.
int FormatNarrow(char* buffer, std::size_t size, const char* format, FormatArgs args);
int FormatWide(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args);

// The positional engine. Items are "%N!spec!" with N from 1 to 99 and spec as above without '*';
// "%%" prints '%'. A first pass checks the whole format (kFormatMalformed for a bad item or
// when the items leave a gap in the numbers 1, 2, ...) and every item against argument N
// (kFormatMismatch), before anything is written.
int FormatWidePositional(char16_t* buffer, std::size_t count, const char16_t* format, FormatArgs args);

// The positional engine over a va_list whose arguments the caller states, in order, by kinds.
// The items are checked against the kinds first; then the arguments are read from the va_list
// in position order, so each is read with its own type whatever order the items have.
int FormatWidePositionalV(char16_t* buffer, std::size_t count, const char16_t* format, const FormatArgKind* kinds,
                          std::size_t kindCount, va_list args);

// True when the text's last character ends without a final consonant: a Hangul syllable
// without a final consonant, or one of the digits 2, 4, 5 and 9 (read aloud in Korean they end
// in a vowel). An empty or null text gives false.
bool EndsWithoutFinalConsonant(const char16_t* text);
