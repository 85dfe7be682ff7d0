/*
 * Turns setting handles, which are indexes into the option table, into live configuration values
 * and keeps numbers within their table ranges. Reads, writes, resets and start-up registration go
 * through OptionValue, which declares a setting on its first use and then serves the pointer from
 * one shared cache. That cache holds for a single registry generation and is emptied when the
 * generation changes. Family members bypass it, since one table entry stands for many keys.
 * ApplyGraphicsProfile resets the graphics settings first and then lays a profile matched to the
 * adapter over them.
 */
#include "core/OptionCatalogue.h"

#include "core/ConfigValue.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <string>

namespace {

using option_table::kTable;
constexpr int kOptionCount = static_cast<int>(std::size(kTable));

// The registry's values behind the handles, for the registry generation they belong to.
struct HandleCache {
    // Indexed like kTable. A slot is null until its setting is first used in this generation, and
    // a family's slot stays null.
    ConfigValue* values[kOptionCount] = {};
    unsigned generation = 0;
    bool filled = false;  // false until the first use of any handle
};

// A function-local static is built on the first call, so a handle used during static
// initialisation still finds a constructed cache.
HandleCache& Cache()
{
    static HandleCache cache;
    return cache;
}

// Guards table accesses by an index from a caller: a handle is a plain aggregate and can be built
// with any number, and FindOption returns -1.
bool ValidIndex(int index)
{
    return index >= 0 && index < kOptionCount;
}

// Stores the default only into a value still unset (a loaded value stays).
ConfigValue* Declare(const char* key, const OptionInfo& info)
{
    switch (info.type) {
    case OptionType::kBool: return DeclareConfigBool(key, info.number != 0.0);
    case OptionType::kInt: return DeclareConfigInt(key, static_cast<int>(info.number));
    case OptionType::kFloat: return DeclareConfigFloat(key, static_cast<float>(info.number));
    // Text leaves the switch for the string declaration below, so every path returns a value.
    case OptionType::kText: break;
    }
    return DeclareConfigString(key, info.text);
}

// Unlike Declare, this overwrites whatever value is stored.
void StoreDefault(ConfigValue* value, const OptionInfo& info)
{
    switch (info.type) {
    case OptionType::kBool: value->SetBool(info.number != 0.0); break;
    case OptionType::kInt: value->SetInt(static_cast<int>(info.number)); break;
    case OptionType::kFloat: value->SetFloat(static_cast<float>(info.number)); break;
    case OptionType::kText: value->SetString(info.text); break;
    }
}

// A number brought into the range of its setting; the first of a value out of range is logged.
double Clamped(const OptionInfo& info, double value)
{
    // Must precede the range test: both comparisons are false for a NaN, which would otherwise be
    // returned unchanged.
    if (std::isnan(value))
        return info.number;
    if (!info.HasRange())
        return value;
    return value < info.minimum ? info.minimum : value > info.maximum ? info.maximum : value;
}

void LogClamped(const char* key, double value, double used)
{
    LogWarning("Options: value out of range; key=%s value=%g using=%g", key, value, used);
}

int ClampedInt(const char* key, const OptionInfo& info, ConfigValue* value)
{
    const int read = value->GetInt();
    // The double in between holds every 32-bit int exactly, so used differs from read only when
    // the range was exceeded.
    const int used = static_cast<int>(Clamped(info, read));
    if (used != read) {
        LogClamped(key, read, used);
        // Writing the clamped number back means the next read finds it in range and logs nothing.
        value->SetInt(used);
    }
    return used;
}

float ClampedFloat(const char* key, const OptionInfo& info, ConfigValue* value)
{
    const float read = value->GetFloat();
    const float used = static_cast<float>(Clamped(info, read));
    if (!(used == read)) {  // a NaN differs from itself and becomes the default
        LogClamped(key, read, used);
        value->SetFloat(used);
    }
    return used;
}

void RegisterGroup(OptionGroup group)
{
    for (int i = 0; i < kOptionCount; ++i)
        if (kTable[i].group == group && !kTable[i].IsFamily())
            OptionValue(i);
}

}  // namespace

ConfigValue* OptionValue(int index)
{
    if (!ValidIndex(index) || kTable[index].IsFamily())
        return nullptr;
    HandleCache& cache = Cache();
    // Pointers from an earlier generation must not be used again, so all slots are dropped
    // together. The filled flag forces this on first use even if the registry's generation equals
    // the initial 0.
    if (!cache.filled || cache.generation != ConfigGeneration()) {
        std::fill(std::begin(cache.values), std::end(cache.values), nullptr);
        cache.generation = ConfigGeneration();
        cache.filled = true;
    }
    // A reference to the slot, so the pointer declared below is kept for later calls.
    ConfigValue*& value = cache.values[index];
    if (!value)
        value = Declare(kTable[index].key, kTable[index]);
    return value;
}

// Declares by name on each call and clamps at once, because the caller gets the raw value and may
// read it without GetOption.
ConfigValue* OptionMemberValue(IntOption family, const char* key)
{
    if (!ValidIndex(family.index) || !key)
        return nullptr;
    ConfigValue* value = Declare(key, kTable[family.index]);
    ClampedInt(key, kTable[family.index], value);
    return value;
}

// A handle of a family has no value of its own: its readers get the default, its writers do nothing.
bool GetOption(BoolOption option)
{
    ConfigValue* value = OptionValue(option.index);
    return value ? value->GetBool() : false;
}

int GetOption(IntOption option)
{
    ConfigValue* value = OptionValue(option.index);
    const OptionInfo& info = GetOptionInfo(option.index);
    return value ? ClampedInt(info.key, info, value) : static_cast<int>(info.number);
}

float GetOption(FloatOption option)
{
    ConfigValue* value = OptionValue(option.index);
    const OptionInfo& info = GetOptionInfo(option.index);
    return value ? ClampedFloat(info.key, info, value) : static_cast<float>(info.number);
}

const char* GetOption(TextOption option)
{
    ConfigValue* value = OptionValue(option.index);
    return value ? value->GetString() : "";
}

void SetOption(BoolOption option, bool value)
{
    if (ConfigValue* stored = OptionValue(option.index))
        stored->SetBool(value);
}

void SetOption(IntOption option, int value)
{
    if (ConfigValue* stored = OptionValue(option.index)) {
        // Stored first, then clamped by the same path as a read: 70000 for "udpPort" is stored,
        // logged and replaced by 65535.
        stored->SetInt(value);
        ClampedInt(kTable[option.index].key, kTable[option.index], stored);
    }
}

void SetOption(FloatOption option, float value)
{
    if (ConfigValue* stored = OptionValue(option.index)) {
        stored->SetFloat(value);
        ClampedFloat(kTable[option.index].key, kTable[option.index], stored);
    }
}

void SetOption(TextOption option, const char* value)
{
    if (ConfigValue* stored = OptionValue(option.index))
        stored->SetString(value);
}

std::span<const OptionInfo> OptionTable()
{
    return kTable;
}

const OptionInfo& GetOptionInfo(int index)
{
    // An index outside the table yields entry 0, so the reference is always valid; callers needing
    // to tell the difference must check the index themselves.
    return kTable[ValidIndex(index) ? index : 0];
}

int FindOption(const char* key)
{
    if (key) {
        for (int i = 0; i < kOptionCount; ++i) {
            const char* pattern = kTable[i].key;
            if (!kTable[i].IsFamily()) {
                if (std::strcmp(pattern, key) == 0)
                    return i;
                continue;
            }
            // A family member starts with the family's fixed part and is longer.
            const std::size_t fixed = std::strcspn(pattern, "%");
            // For "transition_%s_%d" the fixed part is the 11 characters "transition_". Any longer
            // key starting with it matches, while "transition_" alone does not; the rest of the
            // pattern is not checked.
            if (std::strncmp(pattern, key, fixed) == 0 && std::strlen(key) > fixed)
                return i;
        }
    }
    LogWarning("Options: unknown setting; key=%s", key ? key : "");
    return -1;
}

const char* OptionDefaultText(int index, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return "";
    // Leaves an empty string for an index outside the table.
    buffer[0] = '\0';
    if (!ValidIndex(index))
        return buffer;
    const OptionInfo& info = kTable[index];
    switch (info.type) {
    case OptionType::kBool: SafeSnprintf(buffer, size, "%s", info.number != 0.0 ? "true" : "false"); break;
    case OptionType::kInt: SafeSnprintf(buffer, size, "%d", static_cast<int>(info.number)); break;
    case OptionType::kFloat: SafeSnprintf(buffer, size, "%g", static_cast<double>(static_cast<float>(info.number))); break;
    case OptionType::kText: SafeSnprintf(buffer, size, "%s", info.text); break;
    }
    return buffer;
}

void ResetOption(int index)
{
    // A family yields null here, so resetting one changes nothing.
    if (ConfigValue* value = OptionValue(index))
        StoreDefault(value, kTable[index]);
}

void RegisterUserOptions()
{
    RegisterGroup(OptionGroup::kUser);
}

void RegisterGraphicsOptions()
{
    RegisterGroup(OptionGroup::kGraphics);
}

void ResetUserOptions()
{
    for (int i = 0; i < kOptionCount; ++i)
        if (kTable[i].group == OptionGroup::kUser && kTable[i].reset)
            ResetOption(i);
}

void ApplyGraphicsProfile(const char* adapterDescription, const char* dataDirectory)
{
    // Runs before any file is opened, so every early return below leaves the defaults in place.
    // Loaded graphics values are overwritten too.
    for (int i = 0; i < kOptionCount; ++i)
        if (kTable[i].group == OptionGroup::kGraphics)
            ResetOption(i);
    if (!adapterDescription)
        return;

    std::string directory = dataDirectory ? dataDirectory : "Resource/Data";
    std::string rendererPath = directory + "/glRenderer.g";
    DataNode renderers;
    if (!renderers.LoadFile(rendererPath.c_str())) {
        LogWarning("ApplyGraphicsProfile: cannot load %s", rendererPath.c_str());
        return;
    }
    const DataNode* match = nullptr;
    // The entry's name need only occur somewhere in the description, with matching case. The first
    // hit wins, so a specific name must stand before a shorter one it contains.
    for (const DataNode* entry = renderers.FirstChild(); entry && !match; entry = entry->Next())
        if (std::strstr(adapterDescription, entry->Name()))
            match = entry;
    if (!match)
        return;
    const char* profileName = match->Value(nullptr);
    if (!profileName)
        return;

    std::string profilePath = directory + "/gfxProfile.g";
    DataNode profiles;
    if (!profiles.LoadFile(profilePath.c_str())) {
        LogWarning("ApplyGraphicsProfile: cannot load %s", profilePath.c_str());
        return;
    }
    if (const DataNode* profile = profiles.FindChild(profileName))
        LoadConfigFromNode(profile);
    else
        LogError("No such profile in gfxProfile.g: %s", profileName);
}
