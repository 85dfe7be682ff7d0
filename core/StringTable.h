#pragma once
// The string table: the program's display texts, looked up by narrow key ("str_tip_delete_option")
// and given as wide UTF-16 text, loaded from the language file "Data/string/<language>.g".
//
// A missing key never fails: it is logged once ("Missing string table entry '%s'") and shown as
// its own text. Texts may refer to other entries with "$key" or "${key}", replaced by
// ExpandStringVariables. Main thread only; returned texts belong to the table and stay valid
// until a later load replaces that key.
//
//   SetWindowText(LookupString("str_ok"));
//   std::u16string tip;
//   ExpandStringVariables(&tip, "Press $str_key_enter to start");

#include <string>

// Adds every 'key "text"' line of a language file (a name under the resource manager's prefix),
// replacing earlier texts of the same keys; an entry without text is logged and skipped. False
// when the file cannot be opened or parsed (nothing is added then).
bool LoadStringTable(const char* fileName);
// Loads "Data/string/<language>.g" for the configuration value "language"; when that fails, sets
// "language" to "english" and loads "Data/string/english.g"; when that fails too, logs "Can't
// load default string table." and gives false, which stops start-up.
bool LoadLanguageStringTable();

// The key's text; null for a null key.
const char16_t* LookupString(const char* key);
// LookupString of the formatted key (1,024 bytes); null for a null format.
const char16_t* LookupStringf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool HasStringTableEntry(const char* key);
bool HasStringTableEntryf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends text (UTF-8) to out with every "$key" (a character, then letters, digits, '_' and '-')
// and "${key}" replaced by the key's text, which is not expanded again. A '$' at the end or an
// unclosed brace is logged and ends the expansion, keeping what was appended.
void ExpandStringVariables(std::u16string* out, const char* text);

// Empties the table (tests).
void ClearStringTable();
