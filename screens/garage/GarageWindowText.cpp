/*
 * Turns catalogue ids and action arguments into values the windows can use. Both lookups go from
 * id to catalogue name to string-table text, with empty text for an unknown id.
 */
#include "screens/garage/GarageWindowText.h"

#include "core/IdCatalog.h"
#include "core/StringTable.h"

#include <charconv>
#include <cstring>
#include <string>

const char16_t* CarDisplayText(int carId)
{
    const char* name = IdCatalog::NameOf("car", carId);
    return name ? LookupString(name) : u"";
}

const char16_t* CatalogText(const char* type, int id, const char* prefix, const char* suffix)
{
    const char* name = IdCatalog::NameOf(type, id);
    if (!name)
        return u"";
    const std::string key = std::string(prefix ? prefix : "") + name + (suffix ? suffix : "");
    const char16_t* text = LookupString(key.c_str());
    return text ? text : u"";
}

bool ParseActionNumber(const char* text, int& value)
{
    if (!text || !text[0])
        return false;
    const char* end = text + std::strlen(text);
    int parsed = 0;
    const auto [at, error] = std::from_chars(text, end, parsed);
    // "12a" stops at the 'a' and 99999999999 does not fit an int; both are refused and value keeps
    // what it had.
    if (error != std::errc() || at != end)
        return false;
    value = parsed;
    return true;
}
