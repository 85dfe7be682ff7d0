/*
 * Reads type declarations from a schema tree, keeps a registry of the class types among them, and
 * uses both to create default values and to add missing fields to data. SetSchemaRoot comes first,
 * then InitSchema, which builds the registry; defaults and fixups of class types depend on it.
 * CreateDefaultValue and AddFieldWithDefault call each other down through nested types, while
 * SchemaFixup walks existing data beside its type and turns to AddFieldWithDefault for what is
 * absent. Both recursions share one nesting counter. New nodes belong to the caller until they are
 * appended to a parent.
 */
#include "core/DataSchema.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A default or a fixup that nests deeper than this is taken to be a type that contains itself.
constexpr int kMaxSchemaNesting = 256;
// Carries a default made of several nodes until they are moved into their field.
constexpr char kStructCarrier[] = "__struct__";

DataNode* gSchemaRoot = nullptr;
// Owns the class records. The base, subclass and default pointers between records point into this
// map, so they are valid only until ClearSchemaClasses. std::less<> lets FindSchemaClass search by
// string_view without building a string.
std::map<std::string, std::unique_ptr<SchemaClass>, std::less<>> gSchemaClasses;
// One plain counter for all schema recursion, so defaults and fixups must not run on two threads
// at once.
int gNesting = 0;

// Counts one level of schema recursion; refuses (once logged) past the limit.
class NestingGuard {
public:
    explicit NestingGuard(const DataNode* typeExpr)
    {
        ok = gNesting < kMaxSchemaNesting;
        if (ok) {
            ++gNesting;
        } else {
            const DataNode* type = typeExpr ? typeExpr->Parent() : nullptr;
            LogError("Schema: type nesting too deep; type=%s", type ? type->Name() : "");
        }
    }
    ~NestingGuard()
    {
        // A refused guard has not counted itself, so it must not count down either; otherwise the
        // limit would drift.
        if (ok)
            --gNesting;
    }
    bool Ok() const { return ok; }

private:
    bool ok;
};

// The value of the attribute child key, or null.
const char* Attribute(const DataNode* node, const char* key)
{
    const DataNode* child = node ? node->FindChild(key) : nullptr;
    return child ? child->Value() : nullptr;
}

bool Is(const DataNode* node, const char* name)
{
    return node->NameString() == name;
}

bool IsCarrier(const DataNode* node)
{
    return node && node->NameString() == kStructCarrier;
}

// Moves every child of from to the end of to's children.
void MoveChildren(DataNode* from, DataNode* to)
{
    // RemoveChild takes the first child out of from, so the loop always sees a new first child and
    // the order is kept.
    while (DataNode* child = from->FirstChild())
        to->AppendChild(from->RemoveChild(child));
}

// The name the type expression is declared under, for messages.
const char* TypeName(const DataNode* typeExpr)
{
    const DataNode* type = typeExpr ? typeExpr->Parent() : nullptr;
    return type ? type->Name() : "";
}

// Classes are registered under the name of the declaring node, which is the parent of the type
// expression. The result is null for a type that is not in the registry.
SchemaClass* ClassOfType(const DataNode* typeExpr)
{
    const DataNode* type = typeExpr ? typeExpr->Parent() : nullptr;
    return type ? FindSchemaClass(type->Name()) : nullptr;
}

// Collects the default fields under a carrier node that the caller owns. Optional fields are left
// out, and so is a field whose type cannot be found. Children other than field are passed over,
// which lets AddClassFields use this for class expressions too.
DataNode* CreateStructDefault(DataNode* typeExpr)
{
    auto* carrier = new DataNode(kStructCarrier);
    for (DataNode* field = typeExpr->FirstChild(); field; field = field->Next()) {
        if (!Is(field, "field") || field->FindChild("optional"))
            continue;
        const char* name = Attribute(field, "name");
        if (!name) {
            LogError("type has a field with with no 'name'");
            continue;
        }
        const char* typeName = Attribute(field, "type");
        DataNode* fieldType = typeName ? FindSchemaType(typeName) : nullptr;
        if (fieldType)
            AddFieldWithDefault(carrier, field->FindChild("default"), fieldType, name);
    }
    return carrier;
}

void AddClassFields(DataNode* carrier, const SchemaClass* cls)
{
    // The base goes first, so inherited fields stand before the class's own, from the topmost base
    // down.
    if (cls->GetBase())
        AddClassFields(carrier, cls->GetBase());
    DataNode* fields = CreateStructDefault(cls->GetNode());
    MoveChildren(fields, carrier);
    delete fields;
}

DataNode* CreateClassDefault(DataNode* typeExpr)
{
    SchemaClass* cls = ClassOfType(typeExpr);
    if (!cls)
        return nullptr;
    // Only one step is taken: a default subclass that names a default of its own is used as it is.
    if (cls->GetDefaultSubclass())
        cls = cls->GetDefaultSubclass();
    auto* carrier = new DataNode(kStructCarrier);
    // The short name is written because ResolveInstanceClass looks the class attribute up among
    // short names.
    carrier->SetString("class", cls->GetShortName());
    AddClassFields(carrier, cls);
    return carrier;
}

// Creates a single entry under default-key. With the key en and a number as value type the result
// is en with the child 0, which AddFieldWithDefault then hangs below the field.
DataNode* CreateMapDefault(DataNode* typeExpr)
{
    const char* defaultKey = Attribute(typeExpr, "default-key");
    if (!defaultKey) {
        LogError("map %s has no default-key", TypeName(typeExpr));
        return nullptr;
    }
    const char* valueName = Attribute(typeExpr, "value");
    if (!valueName) {
        LogError("map %s has no value", TypeName(typeExpr));
        return nullptr;
    }
    DataNode* valueType = FindSchemaType(valueName);
    if (!valueType) {
        LogError("cannot find type %s", valueName);
        return nullptr;
    }
    DataNode* value = CreateDefaultValue(valueType);
    if (!value)
        return nullptr;
    // Once renamed, the node no longer counts as a carrier, so AddFieldWithDefault appends it as
    // one entry and does not move the fields out of it.
    if (IsCarrier(value)) {
        // A struct value: one entry whose children are the fields.
        value->SetName(defaultKey);
        return value;
    }
    // A leaf value: one entry holding it, so that the entry has a value to read.
    auto* entry = new DataNode(defaultKey);
    entry->AppendChild(value);
    return entry;
}

// Matches the declared fields against the siblings that start at firstValue. Each value of a
// field's name is fixed up in turn, so repeated fields are all completed; a field without any
// value is appended to owner unless it is optional. A null firstValue means that every field is
// absent.
void FixupStruct(DataNode* typeExpr, DataNode* owner, DataNode* firstValue)
{
    for (DataNode* field = typeExpr->FirstChild(); field; field = field->Next()) {
        if (!Is(field, "field"))
            continue;
        const char* name = Attribute(field, "name");
        if (!name) {
            LogError("type has a field with with no 'name'");
            continue;
        }
        const char* typeName = Attribute(field, "type");
        DataNode* fieldType = FindSchemaType(typeName ? typeName : "no-type");
        if (!fieldType)
            continue;
        bool present = false;
        for (DataNode* value = firstValue; value; value = value->Next()) {
            if (value->NameString() == name) {
                present = true;
                SchemaFixup(value, value->FirstChild(), fieldType);
            }
        }
        if (!present && !field->FindChild("optional"))
            AddFieldWithDefault(owner, field->FindChild("default"), fieldType, name);
    }
}

void FixupMap(DataNode* typeExpr, DataNode* owner)
{
    const char* keyName = Attribute(typeExpr, "key");
    const char* valueName = Attribute(typeExpr, "value");
    DataNode* keyType = FindSchemaType(keyName ? keyName : "no-key");
    DataNode* valueType = FindSchemaType(valueName ? valueName : "no-value");
    if (!keyType || !valueType)
        return;
    // The entries as they are now: fixing up may append fields to owner.
    std::vector<DataNode*> entries;
    owner->GetChildren(entries);
    for (DataNode* entry : entries) {
        // The entry node itself stands for the key, and its children stand for the value, hence
        // the two calls with different owners.
        SchemaFixup(owner, entry, keyType);
        SchemaFixup(entry, entry->FirstChild(), valueType);
    }
}

}  // namespace

// --- SchemaClass --------------------------------------------------------------------------

SchemaClass* SchemaClass::FindSubclass(const char* shortName) const
{
    if (!shortName)
        return nullptr;
    // The table also holds the class itself, entered by BuildSchemaClasses, so asking a class for
    // its own short name returns that class.
    auto it = subclasses.find(std::string_view(shortName));
    return it == subclasses.end() ? nullptr : it->second;
}

void SchemaClass::GetSubclasses(std::vector<SchemaClass*>& classes) const
{
    for (const auto& [shortName, cls] : subclasses)
        classes.push_back(cls);
}

void SchemaClass::GetFieldNames(std::vector<std::string>& names) const
{
    // Names are appended base first, the order in which AddClassFields creates the fields. A name
    // declared in both base and subclass is listed twice.
    if (base)
        base->GetFieldNames(names);
    for (DataNode* field = node->FirstChild(); field; field = field->Next()) {
        if (!Is(field, "field"))
            continue;
        if (const char* name = Attribute(field, "name"))
            names.emplace_back(name);
    }
}

// --- Registry -------------------------------------------------------------------------------

void SetSchemaRoot(DataNode* node)
{
    // Only the pointer is kept; the registry still describes the former tree until InitSchema
    // runs.
    gSchemaRoot = node;
}

DataNode* GetSchemaRoot()
{
    return gSchemaRoot;
}

DataNode* FindSchemaType(const char* name)
{
    if (!gSchemaRoot || !name)
        return nullptr;
    // Returns the type expression, not the node that declares it: for reward this is the first
    // child of type.reward, and the name of that child tells the kind of type.
    return gSchemaRoot->FindFirstChildAt(("type." + std::string(name)).c_str());
}

void BuildSchemaClasses(DataNode* typeNode)
{
    // The steps run as separate passes because each needs the one before it complete: a base may
    // be declared after its subclass, short names climb the finished base chains, and the check of
    // abstract defaults follows those chains too.
    if (!typeNode)
        return;
    // 1. A record per class type.
    for (DataNode* type = typeNode->FirstChild(); type; type = type->Next()) {
        DataNode* expr = type->FirstChild();
        if (!expr || !Is(expr, "class"))
            continue;
        if (gSchemaClasses.count(type->NameString())) {
            LogError("Class '%s' multiply defined", type->Name());
            continue;
        }
        auto cls = std::make_unique<SchemaClass>();
        cls->name = type->NameString();
        const char* shortName = Attribute(expr, "name");
        cls->shortName = shortName ? shortName : type->NameString();
        // Points into the schema tree, which therefore has to outlive the registry.
        cls->node = expr;
        gSchemaClasses.emplace(cls->name, std::move(cls));
    }
    // 2. Bases.
    for (auto& [name, cls] : gSchemaClasses) {
        const char* baseName = Attribute(cls->node, "inherits");
        if (!baseName)
            continue;
        SchemaClass* base = FindSchemaClass(baseName);
        if (!base) {
            LogError("Class '%s' inherits from non-existent base class '%s'", name.c_str(), baseName);
            continue;
        }
        bool loop = false;
        // Each link is checked before it is set, so the chain walked here always ends. If A
        // inherits B and B inherits A, A gets its base first; for B the walk goes from A to B,
        // meets the class itself, and B stays without a base.
        for (SchemaClass* a = base; a; a = a->base) {
            if (a == cls.get()) {
                loop = true;
                break;
            }
        }
        if (loop) {
            LogError("Class '%s' inherits from itself through '%s'", name.c_str(), baseName);
            continue;
        }
        cls->base = base;
    }
    // 3. Short names, unique within each hierarchy.
    for (auto& [name, cls] : gSchemaClasses) {
        SchemaClass* record = cls.get();
        record->subclasses[record->shortName] = record;
        for (SchemaClass* a = record->base; a; a = a->base) {
            // A short name already taken in an ancestor stays with its holder there. The climb
            // stops at that point, so the ancestors above do not learn of this class either.
            auto it = a->subclasses.find(record->shortName);
            if (it != a->subclasses.end()) {
                if (it->second == a)
                    LogError("Class '%s' shortname '%s' conflicts with base class '%s'", name.c_str(),
                             record->shortName.c_str(), a->name.c_str());
                else
                    LogError("Class '%s' shortname '%s' conflicts with class '%s' in class hierarchy of '%s'",
                             name.c_str(), record->shortName.c_str(), it->second->name.c_str(), a->name.c_str());
                break;
            }
            a->subclasses[record->shortName] = record;
        }
    }
    // 4. Abstract classes and their defaults.
    for (auto& [name, cls] : gSchemaClasses) {
        DataNode* abstract = cls->node->FindChild("abstract");
        if (!abstract)
            continue;
        cls->abstract = true;
        const char* defaultName = Attribute(abstract, "default");
        if (!defaultName)
            continue;
        SchemaClass* chosen = FindSchemaClass(defaultName);
        if (!chosen) {
            LogError("Class '%s' abstract default '%s' not found", name.c_str(), defaultName);
            continue;
        }
        cls->defaultSubclass = chosen;
        if (!IsSubclassOf(chosen, cls.get()))
            LogError("Class '%s' abstract default '%s' is not a subclass", name.c_str(), defaultName);
    }
}

void ClearSchemaClasses()
{
    // Frees the records, so SchemaClass pointers handed out earlier must not be used afterwards.
    gSchemaClasses.clear();
}

void InitSchema()
{
    ClearSchemaClasses();
    DataNode* typeNode = gSchemaRoot ? gSchemaRoot->Find("type") : nullptr;
    if (typeNode)
        BuildSchemaClasses(typeNode);
}

SchemaClass* FindSchemaClass(const char* name)
{
    if (!name)
        return nullptr;
    auto it = gSchemaClasses.find(std::string_view(name));
    return it == gSchemaClasses.end() ? nullptr : it->second.get();
}

bool IsSubclassOf(const SchemaClass* cls, const SchemaClass* base)
{
    // Starts at cls itself, so a class counts as its own subclass; a null cls gives false.
    for (const SchemaClass* c = cls; c; c = c->GetBase()) {
        if (c == base)
            return true;
    }
    return false;
}

// --- Defaults and fixup ---------------------------------------------------------------------

DataNode* CreateDefaultValue(DataNode* typeExpr)
{
    // The kind of type is the name of the expression node. Null means that there is no default to
    // offer, in which case AddFieldWithDefault leaves the field without children. A struct or
    // class comes back as a carrier, whose children are the real content.
    if (!typeExpr)
        return nullptr;
    NestingGuard guard(typeExpr);
    if (!guard.Ok())
        return nullptr;
    const std::string& kind = typeExpr->NameString();
    if (kind == "bool")
        return new DataNode("false");
    if (kind == "number")
        return new DataNode("0");
    if (kind == "string" || kind == "file")
        return new DataNode("");
    if (kind == "data")
        return nullptr;
    if (kind == "enum" || kind == "variant") {
        DataNode* choice = typeExpr->FindChild("choice");
        if (!choice)
            return nullptr;
        const char* name = Attribute(choice, "name");
        return new DataNode(name ? name : "");
    }
    if (kind == "idRef") {
        std::vector<std::string> names;
        IdCatalog::GetNames(Attribute(typeExpr, "type"), names);
        return names.empty() ? nullptr : new DataNode(names.front().c_str());
    }
    if (kind == "dataRef") {
        const char* path = Attribute(typeExpr, "path");
        DataNode* target = path && gSchemaRoot ? gSchemaRoot->Find(path) : nullptr;
        const char* value = target ? target->Value() : nullptr;
        return value ? new DataNode(value) : nullptr;
    }
    if (kind == "instance") {
        // An instance only refers to another type by name. Following it passes the nesting guard
        // again, so a type that leads back to itself stops at the limit.
        DataNode* type = FindSchemaType(typeExpr->Value());
        return type ? CreateDefaultValue(type) : nullptr;
    }
    if (kind == "map")
        return CreateMapDefault(typeExpr);
    if (kind == "struct")
        return CreateStructDefault(typeExpr);
    if (kind == "class")
        return CreateClassDefault(typeExpr);
    LogError("Unhandled typeKind in Create: %s", kind.c_str());
    return nullptr;
}

DataNode* AddFieldWithDefault(DataNode* structNode, DataNode* defaultNode, DataNode* typeExpr, const char* fieldName)
{
    auto* field = new DataNode(fieldName ? fieldName : "");
    DataNode* value = nullptr;
    DataNode* first = defaultNode ? defaultNode->FirstChild() : nullptr;
    // The field's own default goes before that of its type. A single node is cloned directly,
    // while a default of several nodes, such as 1 2 3, travels in a carrier whose children then
    // become those of the field. Cloning leaves the schema tree untouched.
    if (first && !first->Next()) {
        value = first->Clone();
    } else if (first) {
        value = new DataNode(kStructCarrier);
        for (DataNode* c = first; c; c = c->Next())
            value->AppendChild(c->Clone());
    } else {
        value = CreateDefaultValue(typeExpr);
    }
    if (IsCarrier(value)) {
        MoveChildren(value, field);
        delete value;
    } else if (value) {
        field->AppendChild(value);
    }
    // Without a structNode the new field has no parent, and the caller owns it.
    if (structNode)
        structNode->AppendChild(field);
    return field;
}

void SchemaFixup(DataNode* owner, DataNode* firstValue, DataNode* typeExpr)
{
    if (!owner || !typeExpr)
        return;
    NestingGuard guard(typeExpr);
    if (!guard.Ok())
        return;
    const std::string& kind = typeExpr->NameString();
    static const char* const kLeafKinds[] = {"bool", "number", "string", "file", "data", "void",
                                             "list", "enum", "variant", "idRef", "dataRef"};
    // These kinds have no declared fields to complete, so data of such a type is left as it is.
    for (const char* leaf : kLeafKinds) {
        if (kind == leaf)
            return;
    }
    if (kind == "struct") {
        FixupStruct(typeExpr, owner, firstValue);
    } else if (kind == "class") {
        SchemaClass* cls = ResolveInstanceClass(owner, typeExpr);
        // The class named in the data decides which fields are checked, not the declared one. The
        // walk goes from that class up to its topmost base; when no class could be resolved, the
        // loop does not run and the node stays unchanged.
        for (SchemaClass* c = cls; c; c = c->GetBase())
            FixupStruct(c->GetNode(), owner, firstValue);
    } else if (kind == "map") {
        FixupMap(typeExpr, owner);
    } else if (kind == "instance") {
        if (DataNode* type = FindSchemaType(typeExpr->Value()))
            SchemaFixup(owner, firstValue, type);
    } else {
        LogError("Unhandled typeExpr in Fixup: typeKind=%s", kind.c_str());
    }
}

SchemaClass* ResolveInstanceClass(DataNode* instanceNode, DataNode* typeExpr)
{
    SchemaClass* cls = ClassOfType(typeExpr);
    if (!cls || !instanceNode)
        return nullptr;
    const char* className = Attribute(instanceNode, "class");
    if (!className) {
        LogError("'%s' is missing its 'class' attribute", instanceNode->PathName().c_str());
        return nullptr;
    }
    // The search starts from the declared class, so a class outside its hierarchy is refused even
    // if it is registered.
    SchemaClass* concrete = cls->FindSubclass(className);
    if (!concrete) {
        LogError("'%s' class '%s' is not a subclass of '%s'", instanceNode->PathName().c_str(), className,
                 typeExpr->PathName().c_str());
        return nullptr;
    }
    return concrete;
}
