#include "core/ConfigValue.h"

#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/SafeFile.h"
#include "core/Text.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Ordered by std::string's comparison, which is byte-wise on unsigned bytes.
using Registry = std::map<std::string, std::unique_ptr<ConfigValue>>;

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

unsigned gGeneration = 0;  // ClearConfigValues calls so far

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsConfigDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool TextIsTrue(const char* text)
{
    return strcasecmp(text, "true") == 0 || strcasecmp(text, "yes") == 0 || strcasecmp(text, "on") == 0;
}

// The leading decimal integer of a text (blanks and a sign first), limited to the int range.
int LeadingInteger(const char* text)
{
    while (IsBlank(*text))
        ++text;
    if (!IsConfigDigit(text[*text == '+' || *text == '-' ? 1 : 0]))
        return 0;
    long value = std::strtol(text, nullptr, 10);  // saturates at the long range
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The leading decimal number of a text: sign, digits, fraction and exponent, nothing else (no
// "inf", "nan" or hexadecimal forms); 0 when there is none or it does not fit a float.
float LeadingConfigNumber(const char* text)
{
    while (IsBlank(*text))
        ++text;
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (IsConfigDigit(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (IsConfigDigit(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (IsConfigDigit(*exponent)) {
            p = exponent;
            while (IsConfigDigit(*p))
                ++p;
        }
    }
    std::string number(text, p);
    double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return 0.0f;
    return static_cast<float>(value);
}

// True when something is there under the name; size is that of a regular file, and -1 for
// anything else, which the reader then refuses with its own line.
bool FindFile(const char* fileName, long long* size)
{
    struct stat info;
    if (stat(fileName, &info) != 0)
        return false;
    *size = S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
    return true;
}

}  // namespace

bool ConfigValue::GetBool()
{
    bool result = false;
    switch (kind) {
    case kUnset: result = false; break;
    case kBool: return value.boolValue;
    case kInt: result = value.intValue != 0; break;
    case kFloat: result = value.floatValue != 0.0f; break;
    case kString: result = TextIsTrue(text.c_str()); break;
    }
    SetBool(result);
    return result;
}

int ConfigValue::GetInt()
{
    int result = 0;
    switch (kind) {
    case kUnset: result = 0; break;
    case kBool: result = value.boolValue ? 1 : 0; break;
    case kInt: return value.intValue;
    case kFloat: {
        // Truncated toward zero; a value beyond the int range stops at its end.
        float f = value.floatValue;
        if (std::isnan(f))
            result = 0;
        else if (f >= 2147483648.0f)
            result = INT_MAX;
        else if (f <= -2147483648.0f)
            result = INT_MIN;
        else
            result = static_cast<int>(f);
        break;
    }
    case kString: result = TextIsTrue(text.c_str()) ? 1 : LeadingInteger(text.c_str()); break;
    }
    SetInt(result);
    return result;
}

float ConfigValue::GetFloat()
{
    float result = 0.0f;
    switch (kind) {
    case kUnset: result = 0.0f; break;
    case kBool: result = value.boolValue ? 1.0f : 0.0f; break;
    case kInt: result = static_cast<float>(value.intValue); break;
    case kFloat: return value.floatValue;
    case kString: result = LeadingConfigNumber(text.c_str()); break;
    }
    SetFloat(result);
    return result;
}

const char* ConfigValue::GetString()
{
    char formatted[16];
    switch (kind) {
    case kUnset: formatted[0] = 0; break;
    case kBool: SafeSnprintf(formatted, sizeof formatted, "%s", value.boolValue ? "true" : "false"); break;
    case kInt: SafeSnprintf(formatted, sizeof formatted, "%d", value.intValue); break;
    case kFloat: SafeSnprintf(formatted, sizeof formatted, "%g", static_cast<double>(value.floatValue)); break;
    case kString: return text.c_str();
    }
    SetString(formatted);
    return text.c_str();
}

void ConfigValue::SetBool(bool newValue)
{
    text.clear();
    kind = kBool;
    value.boolValue = newValue;
    assigned = true;
}

void ConfigValue::SetInt(int newValue)
{
    text.clear();
    kind = kInt;
    value.intValue = newValue;
    assigned = true;
}

void ConfigValue::SetFloat(float newValue)
{
    text.clear();
    kind = kFloat;
    value.floatValue = newValue;
    assigned = true;
}

void ConfigValue::SetString(const char* newText)
{
    text.assign(newText ? newText : "");
    kind = kString;
    value.intValue = 0;
    assigned = true;
}

ConfigValue* GetConfigValue(const char* name)
{
    std::unique_ptr<ConfigValue>& slot = TheRegistry()[name ? name : ""];
    if (!slot)
        slot = std::make_unique<ConfigValue>();
    return slot.get();
}

ConfigValue* DeclareConfigBool(const char* name, bool defaultValue)
{
    ConfigValue* value = GetConfigValue(name);
    if (value->GetKind() == ConfigValue::kUnset)
        value->SetBool(defaultValue);
    return value;
}

ConfigValue* DeclareConfigInt(const char* name, int defaultValue)
{
    ConfigValue* value = GetConfigValue(name);
    if (value->GetKind() == ConfigValue::kUnset)
        value->SetInt(defaultValue);
    return value;
}

ConfigValue* DeclareConfigFloat(const char* name, float defaultValue)
{
    ConfigValue* value = GetConfigValue(name);
    if (value->GetKind() == ConfigValue::kUnset)
        value->SetFloat(defaultValue);
    return value;
}

ConfigValue* DeclareConfigString(const char* name, const char* defaultValue)
{
    ConfigValue* value = GetConfigValue(name);
    if (value->GetKind() == ConfigValue::kUnset)
        value->SetString(defaultValue);
    return value;
}

namespace {

// Settings files that are there but could not be read: the player's file stays as it is, so
// the defaults the session runs on are not saved over it.
std::set<std::string>& FilesLeftAlone()
{
    static std::set<std::string> files;
    return files;
}

}  // namespace

bool LoadConfigFile(const char* fileName)
{
    long long size = 0;
    if (!fileName)
        return false;
    FilesLeftAlone().erase(fileName);
    int readError = 0;
    bool refused = false;
    if (IsUnreadableFile(fileName, &readError, &refused)) {
        // Something is there but it cannot be opened: say why (unless the reader did), keep it.
        if (!refused)
            LogError("Config: settings file cannot be read, left as it is and not saved; file=%s reason=%s", fileName,
                     std::strerror(readError));
        FilesLeftAlone().insert(fileName);
        return false;
    }
    if (!FindFile(fileName, &size))
        return false;
    if (size == 0)
        return true;  // an empty file holds no settings; it cannot be mapped, but it is not bad
    DataNode root;
    DataTextReport report;
    const bool read = root.LoadFile(fileName, &report);
    if (report.damaged) {
        const std::string kept = KeepDamagedFile(fileName);
        LogError("Config: unreadable settings replaced by the defaults; file=%s reason=line %d: %s kept=%s", fileName,
                 report.line, report.problem.c_str(), kept.empty() ? "nowhere" : kept.c_str());
        return false;
    }
    if (!read)
        return false;  // it could not be opened; the reader said why
    LoadConfigFromNode(&root);
    return true;
}

void LoadConfigFromNode(const DataNode* node)
{
    if (!node)
        return;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (const char* value = child->Value(nullptr))
            GetConfigValue(child->Name())->SetString(value);
    }
}

bool SaveConfigFile(const char* fileName, int* errorCode)
{
    if (errorCode)
        *errorCode = EINVAL;
    if (!fileName)
        return false;
    if (FilesLeftAlone().count(fileName)) {
        if (errorCode)
            *errorCode = 0;
        return true;  // said at the load: the player's file is not replaced by defaults
    }
    DataNode root;
    for (auto& [name, value] : TheRegistry()) {
        DataNode* entry = new DataNode(name.c_str());
        entry->AppendChild(new DataNode(value->GetString()));
        root.AppendChild(entry);
    }
    // The save goes through the safe writer: the old file stays until the new one is complete.
    const std::string text = FormatDocument(&root);
    return WriteFileReplacing(fileName, text.data(), text.size(), errorCode);
}

void ClearConfigValues()
{
    TheRegistry().clear();
    ++gGeneration;
}

unsigned ConfigGeneration()
{
    return gGeneration;
}
