#include "core/StringTable.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/OptionCatalogue.h"
#include "core/ResourceManager.h"
#include "core/Text.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Ordered byte-wise by key.
std::map<std::string, std::u16string>& TheTable()
{
    static std::map<std::string, std::u16string> table;
    return table;
}

// UTF-8 to UTF-16 in a buffer sized for the whole text: a text is never cut.
std::u16string ToWide(const char* utf8, std::size_t length)
{
    std::string copy(utf8, length);
    std::unique_ptr<char16_t[]> wide(new char16_t[length + 1]);
    Utf8ToWide(wide.get(), length + 1, copy.c_str());
    return std::u16string(wide.get());
}

bool IsKeyCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A language name is one file name under "Data/string": no directories, no way out of it.
bool IsPlainName(const char* name)
{
    return name[0] != 0 && name[0] != '.' && !std::strchr(name, '/') && !std::strchr(name, '\\');
}

}  // namespace

bool LoadStringTable(const char* fileName)
{
    ResourceManager* resources = GetResourceManager();
    if (!fileName || !resources)
        return false;
    MappedView* view = resources->OpenMapped(fileName);
    if (!view)
        return false;
    DataNode document(fileName);
    bool parsed = document.ParseBuffer(reinterpret_cast<const char*>(view->data), view->size);
    resources->ReleaseMapped(view);
    if (!parsed)
        return false;

    std::map<std::string, std::u16string>& table = TheTable();
    for (const DataNode* entry = document.FirstChild(); entry; entry = entry->Next()) {
        const char* text = entry->Value(nullptr);
        if (!text) {
            LogError("Bad string table entry '%s'", entry->PathName().c_str());
            continue;
        }
        table[entry->NameString()] = ToWide(text, std::strlen(text));
    }
    return true;
}

bool LoadLanguageStringTable()
{
    ConfigValue* language = OptionValue(kOptionLanguage);
    const char* name = language->GetString();
    if (IsPlainName(name)) {
        char path[260];
        SafeSnprintf(path, sizeof path, "Data/string/%s.g", name);
        if (LoadStringTable(path))
            return true;
    } else {
        LogError("StringTable: bad language name; language=%s", name);
    }
    language->SetString("english");
    if (LoadStringTable("Data/string/english.g"))
        return true;
    LogError("Can't load default string table.");
    return false;
}

const char16_t* LookupString(const char* key)
{
    if (!key)
        return nullptr;
    std::map<std::string, std::u16string>& table = TheTable();
    auto found = table.find(key);
    if (found != table.end())
        return found->second.c_str();
    LogError("Missing string table entry '%s'", key);
    std::u16string& text = table[key];
    text = ToWide(key, std::strlen(key));
    return text.c_str();
}

const char16_t* LookupStringf(const char* format, ...)
{
    if (!format)
        return nullptr;
    char key[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(key, sizeof key, format, args);
    va_end(args);
    return LookupString(key);
}

bool HasStringTableEntry(const char* key)
{
    return key && TheTable().count(key) > 0;
}

bool HasStringTableEntryf(const char* format, ...)
{
    if (!format)
        return false;
    char key[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(key, sizeof key, format, args);
    va_end(args);
    return HasStringTableEntry(key);
}

void ExpandStringVariables(std::u16string* out, const char* text)
{
    if (!text)
        return;
    const char* p = text;
    while (*p) {
        const char* dollar = std::strchr(p, '$');
        const char* runEnd = dollar ? dollar : p + std::strlen(p);
        if (runEnd > p)
            out->append(ToWide(p, static_cast<std::size_t>(runEnd - p)));
        if (!dollar)
            return;
        if (dollar[1] == 0) {
            LogError("'$' at end of '%s'", text);
            return;
        }
        std::string key;
        if (dollar[1] == '{') {
            const char* close = std::strchr(dollar + 2, '}');
            if (!close) {
                LogError("Open curly brace not closed in '%s'", text);
                return;
            }
            key.assign(dollar + 2, close);
            p = close + 1;
        } else {
            // The first character is whole even when it takes several UTF-8 bytes.
            const char* end = dollar + 2;
            if (static_cast<unsigned char>(dollar[1]) >= 0xC0)
                while ((static_cast<unsigned char>(*end) & 0xC0) == 0x80)
                    ++end;
            while (IsKeyCharacter(*end))
                ++end;
            key.assign(dollar + 1, end);
            p = end;
        }
        out->append(LookupString(key.c_str()));
    }
}

void ClearStringTable()
{
    TheTable().clear();
}
