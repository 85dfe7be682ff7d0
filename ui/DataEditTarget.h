#pragma once
// DataEditTarget: what a host of the data editor's attribute window ("attributeWindow", made by
// the program's registry from the developer tools) asks of it, for hosts that cannot see the
// tools themselves (the debug scene's editor window finds the window by id and casts to this).
//
//     auto* target = dynamic_cast<DataEditTarget*>(window->FindWidget("editorAttributes"));
//     target->ClearEdits();                                  // before freeing what it shows
//     target->OpenEdit(document, "Courses", "course.g");     // false: unknown type (logged)

class DataNode;

class DataEditTarget {
public:
    // Forgets every open edit and its rows without writing anything.
    virtual void ClearEdits() = 0;
    // Opens node as the first edit, of the schema type typeName, under title.
    virtual bool OpenEdit(DataNode* node, const char* typeName, const char* title) = 0;
    // Writes what the rows show into the data.
    virtual void CommitEdits() = 0;

protected:
    ~DataEditTarget() = default;
};
