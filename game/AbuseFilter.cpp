/*
 * Stores forbidden words grouped by length and looks for them in chat lines and names. Words are
 * folded as they are added, and a scan folds its text once before trying each start position.
 * Adding and matching must go through the same Fold, Step and kHashStart, or the filter bits set
 * for a word would not be the ones tested for it. Load and Clear replace the contents of the
 * process-wide filter with no locking.
 */
#include "game/AbuseFilter.h"

#include "core/DataNode.h"
#include "core/Text.h"
#include "game/GameRules.h"

#include <algorithm>

AbuseFilter gAbuseFilter;

namespace {

// Texts up to this many units are folded on the stack.
constexpr std::size_t kFoldBufferSize = 256;

char16_t Fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The name characters no Korean name may hold: old and halfwidth jamo.
bool IsRefusedJamo(char16_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x11B0 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x314E) ||
           (c >= 0x3165 && c <= 0x3186) || (c >= 0xFFA0 && c <= 0xFFBF);
}

// The words are the names of the child nodes, not their values. A null list adds nothing, which
// covers a file whose root has fewer than two children.
void AddWords(const DataNode* list, AbuseFilter& filter, bool names)
{
    if (!list)
        return;
    for (const DataNode* word = list->FirstChild(); word; word = word->Next()) {
        const std::u16string text = Utf8ToUtf16(word->NameString(), AbuseFilter::kMaxWordLength);
        if (names)
            filter.AddNameWord(text);
        else
            filter.AddChatWord(text);
    }
}

// The text folded (A-Z to a-z): on the stack when short, else in spill.
std::u16string_view FoldText(const char16_t* text, std::size_t length, char16_t (&buffer)[kFoldBufferSize],
                             std::u16string& spill)
{
    char16_t* out = buffer;
    // The returned view points into buffer or spill, so both must outlive it. A text of exactly
    // 256 units still fits the buffer; the view is not terminated.
    if (length > kFoldBufferSize) {
        spill.resize(length);
        out = spill.data();
    }
    for (std::size_t i = 0; i < length; ++i)
        out[i] = Fold(text[i]);
    return std::u16string_view(out, length);
}

}  // namespace

bool AbuseFilter::Load(const char* path)
{
    // Clearing comes first, so a failed load leaves both lists empty instead of keeping the old
    // words.
    Clear();
    DataNode root("abuse");
    if (!LoadPlainTree(path, root))
        return false;
    const DataNode* names = root.FirstChild();
    AddWords(names, *this, true);
    AddWords(names ? names->Next() : nullptr, *this, false);
    return true;
}

void AbuseFilter::Clear()
{
    nameWords.clear();
    chatWords.clear();
}

void AbuseFilter::Add(WordList& list, std::u16string_view word)
{
    // An empty word could not be told from a miss, since MatchAt returns 0 for "none".
    if (word.empty())
        return;
    if (word.size() > kMaxWordLength)
        word = word.substr(0, kMaxWordLength);
    std::u16string folded(word);
    for (char16_t& c : folded)
        c = Fold(c);
    // The index is the word's length, so "bad" needs a list of at least 4 buckets. The list only
    // grows here, and lengths without words keep empty buckets.
    if (list.size() <= folded.size())
        list.resize(folded.size() + 1);
    std::uint32_t hash = kHashStart;
    for (char16_t c : folded)
        hash = Step(hash, c);
    Bucket& bucket = list[folded.size()];
    bucket.filter.set(hash % Bucket::kFilterBits);
    bucket.words.insert(std::move(folded));
}

std::size_t AbuseFilter::Count(const WordList& list)
{
    std::size_t count = 0;
    for (const Bucket& bucket : list)
        count += bucket.words.size();
    return count;
}

std::size_t AbuseFilter::MatchAt(const WordList& list, std::u16string_view folded, std::size_t start)
{
    // Without this test, size() - 1 would wrap around on an empty list.
    if (list.empty())
        return 0;
    // Bounded by the longest stored word and by the text that remains: 5 buckets and 6 units from
    // start 4 give min(4, 2) = 2. The start must not lie past the end.
    const std::size_t longest = std::min(list.size() - 1, folded.size() - start);
    std::uint32_t hash = kHashStart;
    for (std::size_t length = 1; length <= longest; ++length) {
        hash = Step(hash, folded[start + length - 1]);
        const Bucket& bucket = list[length];
        // A clear bit proves the word absent. A set bit may come from another word with the same
        // remainder, so the set has the last word.
        if (bucket.filter.test(hash % Bucket::kFilterBits) &&
            bucket.words.find(folded.substr(start, length)) != bucket.words.end())
            return length;
    }
    return 0;
}

bool AbuseFilter::MaskWords(char16_t* text) const
{
    if (!text || !text[0] || chatWords.empty())
        return false;
    const std::size_t length = WcsLength(text);
    char16_t buffer[kFoldBufferSize];
    std::u16string spill;
    const std::u16string_view folded = FoldText(text, length, buffer, spill);
    bool masked = false;
    for (std::size_t start = 0; start < length;) {
        const std::size_t match = MatchAt(chatWords, folded, start);
        if (match == 0) {
            ++start;
            continue;
        }
        // Folding maps unit to unit, so positions in the folded copy are valid in text. The
        // asterisks do not reach that copy.
        std::fill(text + start, text + start + match, u'*');
        masked = true;
        // Words starting inside a match are not tried: with "bad" and "adx" listed, "badx" becomes
        // "***x".
        start += match;
    }
    return masked;
}

bool AbuseFilter::MaskWords(std::u16string& text) const
{
    // The text may hold a NUL of its own: only what comes before it is scanned.
    return !text.empty() && MaskWords(text.data());
}

bool AbuseFilter::IsNameClean(const char16_t* text) const
{
    if (!text || !text[0])
        return true;
    const std::size_t length = WcsLength(text);
    // The character checks use the unfolded text and come before the word list is consulted, so
    // they hold even when no name words are loaded.
    for (std::size_t i = 0; i < length; ++i) {
        if (IsRefusedJamo(text[i]))
            return false;
    }
    if (!FitsEucKr(text))
        return false;
    if (nameWords.empty())
        return true;
    char16_t buffer[kFoldBufferSize];
    std::u16string spill;
    const std::u16string_view folded = FoldText(text, length, buffer, spill);
    for (std::size_t start = 0; start < length; ++start) {
        if (MatchAt(nameWords, folded, start) != 0)
            return false;
    }
    return true;
}

bool MaskChatWords(char16_t* text)
{
    return gAbuseFilter.MaskWords(text);
}

bool IsNameCleanHook(const char16_t* text)
{
    return gAbuseFilter.IsNameClean(text);
}
