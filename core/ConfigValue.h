#pragma once
// Configuration variables: the program's settings, named values of four kinds (bool, integer,
// float, text) in one global registry for the whole run, persisted in "clientconfig.g".
//
// A value remembers the kind it was last read or written as; reading it as another kind converts
// the stored value in place. Values loaded from the file are texts and are stored before the
// option defaults are declared; a declaration stores its default only into a value still unset,
// so the file wins and is converted to the declared kind on first use:
//
//   LoadConfigFile(kConfigFileName);                         // 'fullscreen yes'
//   ConfigValue* fullscreen = DeclareConfigBool("fullscreen", true);
//   if (fullscreen->GetBool()) ...                           // true; now a bool
//   SaveConfigFile(kConfigFileName);                         // at shut-down
//
// The program's own settings are declared and read through the catalogue of
// core/OptionCatalogue.h, which holds every key with its type and default; this registry is
// what stores them. Handles returned by the registry stay valid until ClearConfigValues. Main
// thread only.

#include <cstdint>
#include <string>

class DataNode;

// The file the settings are read from at start-up and saved to at shut-down.
constexpr const char kConfigFileName[] = "clientconfig.g";

class ConfigValue {
public:
    enum Kind { kUnset = 0, kBool = 1, kInt = 2, kFloat = 3, kString = 4 };

    ConfigValue() = default;
    ConfigValue(const ConfigValue&) = delete;
    ConfigValue& operator=(const ConfigValue&) = delete;

    Kind GetKind() const { return kind; }
    // Set by every store: setters, declared defaults and values loaded from the file.
    bool IsAssigned() const { return assigned; }

    // Each getter converts the stored value to its own kind and keeps it so.
    // Text reads as true when it is "true", "yes" or "on" in any letter case.
    bool GetBool();
    // Text gives its leading decimal integer, 0 when none (limited to the int range).
    int GetInt();
    // Text gives its leading decimal number, 0 when none or when it is out of float range.
    float GetFloat();
    // The value as text ("true"/"false", "%d", "%g"); valid while the value stays a text.
    const char* GetString();

    void SetBool(bool value);
    void SetInt(int value);
    void SetFloat(float value);
    void SetString(const char* text);  // null stores the empty text

private:
    bool assigned = false;
    Kind kind = kUnset;
    union {
        bool boolValue;
        std::int32_t intValue;
        float floatValue;
    } value = {false};
    std::string text;   // the value while kind is kString
};

// The registry's value of that name; a new unset value is created when there is none (never null).
ConfigValue* GetConfigValue(const char* name);
// The value of that name, storing the default (and the kind) only when the value is still unset.
ConfigValue* DeclareConfigBool(const char* name, bool defaultValue);
ConfigValue* DeclareConfigInt(const char* name, int defaultValue);
ConfigValue* DeclareConfigFloat(const char* name, float defaultValue);
ConfigValue* DeclareConfigString(const char* name, const char* defaultValue);

// Reads a configuration file: every top-level 'name value' line becomes a text value. False when
// the file is missing (silently: the first start has none), cannot be read (a FIFO, a directory:
// logged by the reader) or is damaged: a parse error, or a text cut short by a zero or 0xFF byte.
// Nothing of a damaged file is taken, so the defaults stay; the file is kept as "<fileName>.bad"
// before they can be saved over it, and one line says why ("Config: unreadable settings replaced
// by the defaults; file=%s reason=line %d: %s kept=%s"). A file that is there but cannot be opened
// (no read permission; a device or FIFO, refused by the reader) is left alone: one line says so
// ("Config: settings file cannot be read, left as it is and not saved; file=%s reason=%s" unless
// the reader already refused it), and SaveConfigFile of that name then writes nothing.
bool LoadConfigFile(const char* fileName);
// Every child of node that has a value becomes a text value of the child's name; nested children
// are ignored and later entries of a name overwrite earlier ones.
void LoadConfigFromNode(const DataNode* node);
// Writes every value, one 'name value' line each in byte order of the names, through
// "<fileName>.tmp" renamed over the file; every value becomes a text. False (logged) on failure,
// leaving an existing file as it was; errorCode, when given, receives the system's code for the
// failure (0 on success). A file the last LoadConfigFile could not read is not written (true).
bool SaveConfigFile(const char* fileName, int* errorCode = nullptr);
// Deletes every value; handles become invalid.
void ClearConfigValues();
// Grows with every ClearConfigValues, so that a holder of handles can tell that they are gone.
unsigned ConfigGeneration();
