#pragma once
// DataSchema: what well-formed data looks like, written as data itself.
//
// Under the schema root (the data root, set with SetSchemaRoot) the node "type" (the file
// Resource/Data/type.g) has one child per named type whose first child is its type expression:
// a node named by its kind ("bool", "number", "string", "file", "data", "enum", "variant",
// "idRef", "dataRef", "instance", "map", "struct", "class") whose children are the kind's
// attributes, read as keys with values. For example:
//     type
//         number number
//         Wheel struct
//             field
//                 name radius
//                 type number
//                 default 0.3
// The schema makes default values for any type (CreateDefaultValue), brings existing data into
// line with its type (SchemaFixup: missing fields are added with their defaults) and keeps a
// registry of the "class" types: single inheritance ("inherits"), short names ("name") unique
// within each hierarchy, abstract classes with a default subclass. A class value carries a child
// "class" whose value is the short name of its concrete class.
//
// Inconsistencies of the schema or of the data are logged at level 1 and skipped; nothing stops.
// Main thread only: the registry is global and unlocked. Class records point at the schema data,
// which must outlive them.
//
//     SetSchemaRoot(GetDataRoot());
//     InitSchema();
//     DataNode* wheel = CreateDefaultValue(FindSchemaType("Wheel"));  // caller owns it

#include <map>
#include <string>
#include <vector>

class DataNode;

// One declared class of the schema (the registry owns it).
class SchemaClass {
public:
    // This class or a descendant with that short name, or null.
    SchemaClass* FindSubclass(const char* shortName) const;
    const char* GetName() const { return name.c_str(); }
    const char* GetShortName() const { return shortName.c_str(); }
    SchemaClass* GetBase() const { return base; }
    DataNode* GetNode() const { return node; }   // the "class" type expression
    bool IsAbstract() const { return abstract; }
    SchemaClass* GetDefaultSubclass() const { return defaultSubclass; }
    // Appends this class and every descendant, in short-name order.
    void GetSubclasses(std::vector<SchemaClass*>& classes) const;
    // Appends the field names: the root base's first, each class's in declaration order.
    void GetFieldNames(std::vector<std::string>& names) const;

private:
    friend void BuildSchemaClasses(DataNode* typeNode);

    std::string name;                                              // the type's name
    std::string shortName;                                         // "name" attribute, or name
    SchemaClass* base = nullptr;                                   // null for a root class
    std::map<std::string, SchemaClass*, std::less<>> subclasses;   // by short name, itself included
    bool abstract = false;
    SchemaClass* defaultSubclass = nullptr;                        // the "abstract default"
    DataNode* node = nullptr;                                      // the "class" expression
};

// The node under which "type.<name>" is looked up.
void SetSchemaRoot(DataNode* node);
DataNode* GetSchemaRoot();
// The type expression of the named type, or null.
DataNode* FindSchemaType(const char* name);

// Builds the class registry from the "type" node (see the messages in DataSchema.cpp).
void BuildSchemaClasses(DataNode* typeNode);
void ClearSchemaClasses();
// Empties the registry and, when the schema root holds "type", builds it anew.
void InitSchema();
SchemaClass* FindSchemaClass(const char* name);
// True when base is cls itself or one of its ancestors.
bool IsSubclassOf(const SchemaClass* cls, const SchemaClass* base);

// A new, detached default value of the type, or null when the type has none.
DataNode* CreateDefaultValue(DataNode* typeExpr);
// Appends to structNode a field named fieldName holding a copy of defaultNode's children, or
// the type's default when defaultNode has none; returns the field.
DataNode* AddFieldWithDefault(DataNode* structNode, DataNode* defaultNode, DataNode* typeExpr,
                              const char* fieldName);
// Brings the children of owner, from firstValue on, into line with the type.
void SchemaFixup(DataNode* owner, DataNode* firstValue, DataNode* typeExpr);
// The concrete class of a class value, from its "class" child; null (logged) when it has none
// or names a class outside the type's hierarchy.
SchemaClass* ResolveInstanceClass(DataNode* instanceNode, DataNode* typeExpr);
