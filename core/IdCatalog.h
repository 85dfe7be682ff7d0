#pragma once
// IdCatalog: the numeric ids of named items, per item type ("course", "partType", "sponsor", ...).
//
// The data knows items by name, the servers and saved records by number; the catalog maps both
// ways. It is loaded once at start-up from "Data/id.g" (through the global resource manager),
// whose top-level nodes are the types and whose items are "<id> <name>" lines under them:
//     course
//         12 someCourseName
//         13 otherCourseName
// A second load adds to and overrides the first. Afterwards the catalog is only read, on the
// main thread. Names it returns stay valid for the whole run.
//
//     int id = IdCatalog::IdOf("course", "someCourseName");  // 12, or -1
//     const char* name = IdCatalog::NameOf("course", 13);      // or null

#include <string>
#include <vector>

class IdCatalog {
public:
    // Loads a catalog file relative to the resource prefix. False (catalog unchanged) when it
    // cannot be mapped or parsed; items without a name are logged and skipped.
    static bool Load(const char* fileName);

    // The item's id; -1 when the type or the name is unknown (not logged).
    static int IdOf(const char* type, const char* name);
    // The item's name; null when the type or the id is unknown (not logged).
    static const char* NameOf(const char* type, int id);
    // The largest id of the type, 0 when it has none above 0; an unknown type logs
    // "No such type '%s' in ID catalog." and gives 0.
    static int MaxId(const char* type);
    // Appends every id of the type in the byte-wise order of the item names.
    static void GetIds(const char* type, std::vector<int>& ids);
    // Appends every item name of the type in ascending id order.
    static void GetNames(const char* type, std::vector<std::string>& names);

    // Forgets every type (tests; names returned before stay valid).
    static void Clear();
};
