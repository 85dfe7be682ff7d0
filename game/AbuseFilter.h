#pragma once
// AbuseFilter: the forbidden words of "Data/abuse.g": one list kept out of player names, club
// names and room titles, one masked with asterisks in chat. The file's root has two children
// (their own names are not looked at): the first one's children are the name words, the
// second one's the chat words. Words compare case-insensitively, folding only A-Z onto a-z.
//
//     if (!gAbuseFilter.Load("Data/abuse.g")) LogError("Can't load Data/abuse.g");
//     gAbuseFilter.MaskWords(line);              // "this is BAD" -> "this is ***"
//     if (!gAbuseFilter.IsNameClean(name)) ...
//
// Both scans look, at each position of the text, for the shortest word that starts there.
// Without a file both lists stay empty: nothing is masked and a name is refused only for its
// characters. The chat and the name checks of the network layer reach the process's filter
// through MaskChatWords and IsNameCleanHook, which start-up hands to them. Main thread only.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class AbuseFilter {
public:
    // Longest word, in UTF-16 units.
    static constexpr std::size_t kMaxWordLength = 255;

    // Empties both lists and reads them from the file (through the resource manager, plain
    // text); false when it cannot be opened or parsed. A root with fewer than two children
    // gives what it has.
    bool Load(const char* path);
    void Clear();
    // Adds one word to a list (as the file would).
    void AddNameWord(std::u16string_view word) { Add(nameWords, word); }
    void AddChatWord(std::u16string_view word) { Add(chatWords, word); }

    // Replaces each chat word found in text by as many "*"; the length never changes. True when
    // something was masked; an empty or null text gives false.
    bool MaskWords(char16_t* text) const;
    bool MaskWords(std::u16string& text) const;
    // False for a text holding a Hangul jamo of the refused ranges (U+1100-U+115F,
    // U+11B0-U+11FF, U+3130-U+314E, U+3165-U+3186, U+FFA0-U+FFBF), a character strict EUC-KR
    // cannot hold, or a name word. An empty or null text is clean.
    bool IsNameClean(const char16_t* text) const;

    std::size_t NameWordCount() const { return Count(nameWords); }
    std::size_t ChatWordCount() const { return Count(chatWords); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    };
    using WordSet = std::unordered_set<std::u16string, Hash, std::equal_to<>>;
    // The words of one length, with a filter of their rolling hashes that rules most
    // substrings out before the set is asked.
    struct Bucket {
        static constexpr std::uint32_t kFilterBits = 4096;
        WordSet words;
        std::bitset<kFilterBits> filter;
    };
    // Words by length: list[L] holds the words of L characters.
    using WordList = std::vector<Bucket>;

    static void Add(WordList& list, std::u16string_view word);
    static std::size_t Count(const WordList& list);
    // The rolling hash of a folded text, one character further.
    static std::uint32_t Step(std::uint32_t hash, char16_t c) { return (hash ^ c) * 16777619u; }
    static constexpr std::uint32_t kHashStart = 2166136261u;
    // The length of the shortest word of list that starts at folded[start]; 0 when none.
    static std::size_t MatchAt(const WordList& list, std::u16string_view folded, std::size_t start);

    WordList nameWords;
    WordList chatWords;
};

// The process's filter.
extern AbuseFilter gAbuseFilter;

// gAbuseFilter's MaskWords and IsNameClean as plain functions, for the network layer's hooks.
bool MaskChatWords(char16_t* text);
bool IsNameCleanHook(const char16_t* text);
