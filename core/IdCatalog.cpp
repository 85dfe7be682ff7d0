#include "core/IdCatalog.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string_view>

namespace {

struct IdCatalogType {
    std::map<int, const std::string*> idToName;        // ordered by id
    std::map<std::string, int, std::less<>> nameToId;  // ordered by name, byte-wise
};

struct Catalog {
    std::map<std::string, IdCatalogType, std::less<>> types;
    // Every name ever loaded, so that returned names outlive overrides and Clear.
    std::set<std::string, std::less<>> names;
};

Catalog& TheCatalog()
{
    static Catalog catalog;
    return catalog;
}

const IdCatalogType* FindType(const char* type)
{
    if (!type)
        return nullptr;
    const Catalog& catalog = TheCatalog();
    auto it = catalog.types.find(std::string_view(type));
    return it == catalog.types.end() ? nullptr : &it->second;
}

const IdCatalogType* FindTypeOrLog(const char* type)
{
    if (!type)
        return nullptr;
    const IdCatalogType* record = FindType(type);
    if (!record)
        LogError("No such type '%s' in ID catalog.", type);
    return record;
}

}  // namespace

bool IdCatalog::Load(const char* fileName)
{
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources && fileName ? resources->OpenMapped(fileName) : nullptr;
    if (!view) {
        LogError("Cannot load ID mapping. Memory map cannot be acquired.");
        return false;
    }
    DataNode tree("__none__");
    bool parsed = tree.ParseBuffer(reinterpret_cast<const char*>(view->data), view->size);
    resources->ReleaseMapped(view);
    if (!parsed) {
        LogError("Cannot load ID mapping. Parsing error.");
        return false;
    }
    Catalog& catalog = TheCatalog();
    for (DataNode* typeNode = tree.FirstChild(); typeNode; typeNode = typeNode->Next()) {
        IdCatalogType& record = catalog.types[typeNode->NameString()];
        for (DataNode* item = typeNode->FirstChild(); item; item = item->Next()) {
            const char* name = item->Value();
            if (!name) {
                LogError("Bad mapping in %s: %s", typeNode->Name(), item->Name());
                continue;
            }
            int id = static_cast<int>(std::atol(item->Name()));
            const std::string& kept = *catalog.names.insert(name).first;
            record.idToName[id] = &kept;
            record.nameToId[kept] = id;
        }
    }
    return true;
}

int IdCatalog::IdOf(const char* type, const char* name)
{
    const IdCatalogType* record = FindType(type);
    if (!record || !name)
        return -1;
    auto it = record->nameToId.find(std::string_view(name));
    return it == record->nameToId.end() ? -1 : it->second;
}

const char* IdCatalog::NameOf(const char* type, int id)
{
    const IdCatalogType* record = FindType(type);
    if (!record)
        return nullptr;
    auto it = record->idToName.find(id);
    return it == record->idToName.end() ? nullptr : it->second->c_str();
}

int IdCatalog::MaxId(const char* type)
{
    const IdCatalogType* record = FindTypeOrLog(type);
    if (!record || record->idToName.empty())
        return 0;
    int largest = record->idToName.rbegin()->first;
    return largest > 0 ? largest : 0;
}

void IdCatalog::GetIds(const char* type, std::vector<int>& ids)
{
    const IdCatalogType* record = FindTypeOrLog(type);
    if (!record)
        return;
    for (const auto& [name, id] : record->nameToId)
        ids.push_back(id);
}

void IdCatalog::GetNames(const char* type, std::vector<std::string>& names)
{
    const IdCatalogType* record = FindTypeOrLog(type);
    if (!record)
        return;
    for (const auto& [id, name] : record->idToName)
        names.push_back(*name);
}

void IdCatalog::Clear()
{
    TheCatalog().types.clear();
}
