// The rows of structured data: struct and class instances, the class selector, repeatable
// fields (as a list or laid out in place) and maps.

#include "core/DataNode.h"
#include "core/DataSchema.h"
#include "core/Log.h"
#include "core/Text.h"
#include "tools/dataeditor/AttributeWindowWidget.h"
#include "tools/dataeditor/DataViews.h"
#include "ui/ButtonWidget.h"
#include "ui/ComboWidget.h"
#include "ui/LabelWidget.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// A null label is tolerated, so callers can pass the result of AddLabel straight in. Alpha is
// fixed at 1.
void Colour(LabelWidget* label, float r, float g, float b)
{
    const float rgba[4] = {r, g, b, 1.0f};
    if (label)
        label->SetColorRGBA(rgba);
}

// A missing field or a field without a type gives empty text, never null, so the result can go
// straight into an EditDesc.
const char* TypeNameOf(const DataNode* field)
{
    return field ? field->GetString("type", "") : "";
}

}  // namespace

// ---- InstanceAttribute -------------------------------------------------------------------

void InstanceAttribute::Build()
{
    Colour(window->AddLabel(displayName.c_str()), 0.2f, 0.7f, 0.2f);
    DataNode* instance = FindKey();
    // A missing instance gets an Add button and nothing else: editButton and delButton stay unset,
    // and HandleWidgetAction can then only match Add.
    if (!instance) {
        addButton = window->AddSmallButton("Add");
        addButton->SetEnabled(editable);
        return;
    }
    // An inlined instance has its rows laid out below the label, so it gets no Edit button;
    // otherwise the rows open as a page of their own through OpenEdit.
    const bool inlined = FindUiHint(field, "inline") != nullptr;
    if (!inlined)
        editButton = window->AddSmallButton("Edit");
    // Only an optional instance can be deleted. A required one can be edited but not taken away.
    if (IsOptional()) {
        delButton = window->AddSmallButton("Del");
        delButton->SetEnabled(editable);
    }
    if (inlined) {
        window->Indent();
        // A type name the schema does not know gives null, and then no rows are added under the
        // label.
        if (DataNode* type = GetFieldType())
            window->AddType(instance, type);
        window->Outdent();
    }
}

void InstanceAttribute::OpenEdit(DataNode* instance)
{
    EditDesc desc;
    desc.data = instance;
    desc.typeName = TypeNameOf(field);
    desc.title = displayName;
    window->PushEdit(desc);
}

bool InstanceAttribute::HandleWidgetAction(Widget* sender)
{
    if (!sender)
        return false;
    // Edit works for read-only fields too, since opening the page changes nothing by itself. The
    // click counts as handled even if the instance is gone by now.
    if (sender == editButton) {
        if (DataNode* instance = FindKey())
            OpenEdit(instance);
        return true;
    }
    if (sender == addButton) {
        // The click belongs to this row, so it is reported as handled although nothing is changed.
        if (!editable)
            return true;
        DataNode* added = AddValueNode();
        if (!added)
            return false;
        window->NotifyModified();
        // The new rows of an inlined instance appear only once the window is laid out again; in
        // the other form the new instance is opened at once.
        if (FindUiHint(field, "inline"))
            window->Rebuild();
        else
            OpenEdit(added);
        return true;
    }
    if (sender == delButton) {
        if (!editable)
            return true;
        // The instance is unlinked before Rebuild, so the new rows are made from data without it,
        // and it is deleted only afterwards. The pointer is a local, so the last step reads no
        // member of this row.
        DataNode* instance = FindKey();
        if (instance)
            owner->RemoveChild(instance);
        window->NotifyModified();
        window->Rebuild();
        delete instance;
        return true;
    }
    return false;
}

// ---- ClassAttribute ----------------------------------------------------------------------

ClassAttribute::ClassAttribute(AttributeWindowWidget* window, DataNode* node, DataNode* typeExpr)
    : Attribute(window, node, typeExpr, typeExpr)
{
    // The base class falls back to the type node's own name when there is no "name"; this row
    // falls back to the name of the instance instead.
    if (typeExpr)
        fieldName = typeExpr->GetString("name", node ? node->Name() : "");
}

void ClassAttribute::Build()
{
    window->AddLabel("class");
    combo = window->AddCombo();
    // The container is the class expression, and its parent node carries the name under which the
    // schema class is found. Without a parent or a known class the combo stays empty.
    const DataNode* type = container ? container->Parent() : nullptr;
    if (SchemaClass* cls = type ? FindSchemaClass(type->Name()) : nullptr) {
        std::vector<SchemaClass*> all;
        cls->GetSubclasses(all);
        // Abstract classes are skipped for both lists together, so item i of the combo is always
        // classes[i]. SelectCurrentClass and HandleWidgetAction rely on these equal indices.
        for (SchemaClass* sub : all) {
            if (sub->IsAbstract())
                continue;
            classes.push_back(sub);
            combo->AddItem(Utf8ToUtf16(sub->GetShortName()).c_str());
        }
    }
    // The class of read-only data is shown, not changed.
    combo->SetEnabled(editable);
    SelectCurrentClass();
}

// Finds the instance's resolved class by pointer among the offered ones. If it is not there, for
// instance because it is abstract, the selection is left as it was.
void ClassAttribute::SelectCurrentClass()
{
    SchemaClass* current = ResolveInstanceClass(owner, container);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (classes[i] == current) {
            combo->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

// Gives node another class and fits its children to it. Fields declared by both classes keep their
// values: going from a class with x and y to one with y and z keeps y and drops x. Returns false
// when an argument is null or the new name does not resolve to a class.
bool ClassAttribute::ChangeClass(DataNode* node, DataNode* typeExpr, const char* shortName)
{
    if (!node || !typeExpr || !shortName)
        return false;
    // The old name is copied before SetString overwrites it, so that it can be put back if the new
    // one does not resolve.
    DataNode* classKey = node->FindChild("class");
    std::string oldName = classKey ? classKey->Value("") : "";
    node->SetString("class", shortName);
    // Resolving reads the "class" key just written, which is why the name has to be stored before
    // it can be checked.
    SchemaClass* cls = ResolveInstanceClass(node, typeExpr);
    if (!cls) {
        if (classKey)
            node->SetString("class", oldName.c_str());
        return false;
    }
    SchemaFixup(node, node->FirstChild(), typeExpr);
    std::vector<std::string> names;
    cls->GetFieldNames(names);
    const std::set<std::string> declared(names.begin(), names.end());
    // Every child of a declared name stays (all items of a repeatable field), and the first
    // "class"; the rest goes.
    std::vector<DataNode*> children;
    // The loop runs over a copy of the child list, because RemoveChild changes the node's own list
    // along the way.
    node->GetChildren(children);
    std::vector<DataNode*> dropped;
    bool classSeen = false;
    for (DataNode* child : children) {
        // "class" is tested apart from the declared names: the first such key is kept even though
        // no field declares it, and a second one is dropped even if a field does.
        if (child->NameString() == "class" && !classSeen) {
            classSeen = true;
            continue;
        }
        if (child->NameString() != "class" && declared.count(child->NameString()))
            continue;
        // Dropped children are only unlinked here and deleted after the sort, when the node no
        // longer refers to them.
        dropped.push_back(node->RemoveChild(child));
    }
    SortFieldsBySchema(node, typeExpr);
    for (DataNode* child : dropped)
        delete child;
    return true;
}

bool ClassAttribute::HandleWidgetAction(Widget* sender)
{
    if (!combo || sender != combo)
        return false;
    const int selection = combo->selected;
    // A read-only row or a selection outside the list is ignored, but the event still counts as
    // handled. The check against classes.size() guards the index used below.
    if (!editable || selection < 0 || static_cast<std::size_t>(selection) >= classes.size())
        return true;
    if (ChangeClass(owner, container, classes[static_cast<std::size_t>(selection)]->GetShortName())) {
        // Rows of the old class may show fields that ChangeClass has deleted, so the window is
        // rebuilt after each successful change.
        window->NotifyNodeModified(owner);
        window->Rebuild();
    }
    return true;
}

// ---- RepeatableAttribute -----------------------------------------------------------------

std::string RepeatableAttribute::GetListKey() const
{
    // The key under which the window remembers the selected item: an owner with path a.b and a
    // field wheels give "a.b.wheels", while an owner without a parent gives just "wheels".
    const char* name = field ? field->GetString("name", nullptr) : nullptr;
    // The items' own paths (which navigation remembers by) begin below a document's root.
    const std::string path = owner && owner->Parent() ? owner->PathName() + "." : std::string();
    return path + (name ? name : "no-name");
}

void RepeatableAttribute::Build()
{
    // The form is stored because HandleWidgetAction picks its handler by it, and each handler
    // knows only the widgets its own form has built.
    inlineForm = FindUiHint(field, "inline") != nullptr;
    if (inlineForm)
        BuildInline();
    else
        BuildList();
}

// Builds one combo for all items, with buttons that act on the selected one. For read-only data
// the first button says "View", and addButton and delButton stay null, so no sender can match
// them.
void RepeatableAttribute::BuildList()
{
    window->AddLabel(displayName.c_str());
    if (editable) {
        editButton = window->AddSmallButton("Edit");
        addButton = window->AddSmallButton("Add");
        delButton = window->AddSmallButton("Del");
    } else {
        editButton = window->AddSmallButton("View");
    }
    combo = window->AddCombo();
    FillList();
}

// Reloads items and combo together from the data, so that combo index i is items[i]. It runs after
// Build and again after a deletion, when the old entries would hold a pointer to a deleted node.
void RepeatableAttribute::FillList()
{
    items.clear();
    if (!combo)
        return;
    combo->Clear();
    DataNode* hint = FindUiHint(field, "displayAttr");
    const std::string displayAttr = hint ? hint->Value("id") : "id";
    // The "[]" suffix asks for all children of that name, not just the first.
    const std::vector<DataNode*> nodes = owner->FindAll((fieldName + "[]").c_str());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const char* shown = nodes[i]->GetString(displayAttr.c_str(), "");
        // An item without a display attribute is named by its position counted from 1: the third
        // item of a field wheel shows as "wheel 3".
        std::u16string text = Utf8ToUtf16(*shown ? std::string(shown) : fieldName + " " + std::to_string(i + 1));
        combo->AddItem(text.c_str());
        items.emplace_back(nodes[i], std::move(text));
    }
    if (items.empty())
        return;
    // The remembered index may lie past the end after a deletion. With index 2 remembered and two
    // items left, the clamp selects item 1. An empty list has returned above, as the upper bound
    // would be -1.
    const int index = std::clamp(window->GetRememberedIndex(GetListKey()), 0, static_cast<int>(items.size()) - 1);
    combo->SetSelection(index);
    window->NotifySelected(items[static_cast<std::size_t>(index)].first->PathName(), TypeNameOf(field));
}

// Opens the item on a page of its own, with navigation turned on, unlike the page of a single
// instance.
void RepeatableAttribute::OpenItem(DataNode* item)
{
    EditDesc desc;
    desc.data = item;
    desc.typeName = TypeNameOf(field);
    desc.title = displayName;
    desc.navigate = true;
    window->PushEdit(desc);
}

bool RepeatableAttribute::HandleWidgetAction(Widget* sender)
{
    return inlineForm ? HandleInlineAction(sender) : HandleListAction(sender);
}

bool RepeatableAttribute::HandleListAction(Widget* sender)
{
    if (!sender || (sender != combo && sender != editButton && sender != addButton && sender != delButton))
        return false;
    // Without a valid selection item is null, and every branch but Add then does nothing and
    // reports the click as handled.
    const int selection = combo ? combo->selected : -1;
    DataNode* item = selection >= 0 && static_cast<std::size_t>(selection) < items.size()
                         ? items[static_cast<std::size_t>(selection)].first
                         : nullptr;
    if (sender == combo) {
        if (item) {
            window->RememberIndex(GetListKey(), selection);
            window->NotifySelected(item->PathName(), TypeNameOf(field));
        }
        return true;
    }
    if (sender == editButton) {
        if (item)
            OpenItem(item);
        return true;
    }
    if (sender == addButton) {
        // Counted before the new item is added, so it equals the new item's index: with three
        // items present, the added one has index 3. The schema sort inside AddValueNode keeps
        // items of the same name in their order.
        const int count = static_cast<int>(items.size());
        DataNode* added = AddValueNode();
        if (!added)
            return false;
        window->RememberIndex(GetListKey(), count);  // the new item, the last of the list
        window->NotifyModified();
        window->NotifySelected(added->PathName(), TypeNameOf(field));
        OpenItem(added);
        return true;
    }
    // Only the Del button gets this far; the other three senders have returned above.
    if (item) {
        owner->RemoveChild(item);
        delete item;
        window->NotifyModified();
        FillList();
    }
    return true;
}

void RepeatableAttribute::BuildInline()
{
    // Lays the rows of each item out below one another. The items are labelled from "#0", while
    // the list form counts from 1.
    window->AddLabel(displayName.c_str());
    if (editable)
        addButton = window->AddSmallButton("Add");
    window->Indent();
    DataNode* type = GetFieldType();
    const std::vector<DataNode*> nodes = owner->FindAll((fieldName + "[]").c_str());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "#%d", static_cast<int>(i));
        Colour(window->AddLabel(label), 0.2f, 0.7f, 0.2f);
        // One button is stored per item in item order, so the position of a button in
        // itemDelButtons is the index of its item.
        if (editable)
            itemDelButtons.push_back(window->AddSmallButton("Del"));
        if (type)
            window->AddType(nodes[i], type);
    }
    window->Outdent();
}

bool RepeatableAttribute::HandleInlineAction(Widget* sender)
{
    if (!sender)
        return false;
    // If adding fails, the sender matches no Del button in the loop either, and the method returns
    // false.
    if (sender == addButton) {
        if (AddValueNode()) {
            window->NotifyModified();
            window->Rebuild();
            return true;
        }
    }
    for (std::size_t k = 0; k < itemDelButtons.size(); ++k) {
        if (itemDelButtons[k] != sender)
            continue;
        // Button k stands for the k-th child of this name: for k = 2 the walk starts at the first
        // and takes two steps. It ends with null if there are fewer.
        DataNode* item = owner->FindChild(fieldName.c_str());
        for (std::size_t n = 0; item && n < k; ++n)
            item = item->FindNextSibling(fieldName.c_str());
        window->CommitAll();
        if (item) {
            owner->RemoveChild(item);
            delete item;
        }
        window->Rebuild();
        window->NotifyModified();
        return true;
    }
    return false;
}

// ---- MapAttribute ------------------------------------------------------------------------

MapAttribute::~MapAttribute()
{
    // The view goes first because it may point to pendingKey. That node is owned by this row only
    // while it is outside the data; once appended, the pointer is null and the delete does
    // nothing.
    delete mapView;
    delete pendingKey;
}

void MapAttribute::Build()
{
    DataNode* key = FindKey();
    // A missing map is shown through an empty key held outside the data, so looking at it changes
    // nothing.
    if (!key) {
        pendingKey = new DataNode(fieldName);
        key = pendingKey;
    }
    mapView = new MapView(window, key, GetFieldType());
    mapView->Build();
}

bool MapAttribute::HandleWidgetAction(Widget* sender)
{
    if (!mapView || !mapView->Owns(sender))
        return false;
    // Only the map's own widgets bring a missing key into the data.
    if (pendingKey && editable) {
        // Ownership passes to the data here. The view keeps working on the same node, which must
        // be linked before the view notifies the window or builds paths from it.
        owner->AppendChild(pendingKey);
        pendingKey = nullptr;
    }
    touched = true;
    return mapView->HandleWidgetAction(sender);
}

void MapAttribute::Commit()
{
    // Only an optional map whose widgets were used is considered, so an empty map that was already
    // in the data stays there when nobody touched it.
    if (pendingKey || !touched || !IsOptional())
        return;
    DataNode* key = FindKey();
    // The emptied key is taken out but kept alive as pendingKey, because mapView still points to
    // it. The next use of a widget puts it back.
    if (key && !key->FirstChild())
        pendingKey = owner->RemoveChild(key);
}

// ---- MapView -----------------------------------------------------------------------------

std::string MapView::GetMapPath() const
{
    return mapNode ? mapNode->PathName() : std::string();
}

std::string MapView::GetEntryPath(int index) const
{
    // Entries are addressed by position, not by key: entry 2 of a map with path a.b is "a.b.[2]".
    return GetMapPath() + ".[" + std::to_string(index) + "]";
}

// Null must be refused first, as widgets not yet built are null too and would match it.
bool MapView::Owns(const Widget* widget) const
{
    return widget && (widget == combo || widget == addButton || widget == editButton || widget == delButton ||
                      widget == copyButton);
}

void MapView::Build()
{
    // The map's label, or else the name of its value type, heads the row.
    const char* label = typeExpr ? typeExpr->GetString("label", typeExpr->GetString("value", "")) : "";
    window->AddLabel(label);
    addButton = window->AddSmallButton("Add");
    editButton = window->AddSmallButton("Edit");
    delButton = window->AddSmallButton("Del");
    copyButton = window->AddSmallButton("Copy");
    combo = window->AddCombo();
    FillKeys();
}

void MapView::FillKeys()
{
    // The children of the map node are its entries and their names are the keys, so the combo
    // index is also the child index that ChildAt takes.
    if (!combo || !mapNode)
        return;
    combo->Clear();
    int count = 0;
    for (DataNode* entry = mapNode->FirstChild(); entry; entry = entry->Next(), ++count)
        combo->AddItem(Utf8ToUtf16(entry->Name()).c_str());
    int index = window->GetRememberedIndex(GetMapPath());
    if (count > 0) {
        index = std::clamp(index, 0, count - 1);
        combo->SetSelection(index);
    }
    window->NotifySelected(GetEntryPath(index), typeExpr ? typeExpr->GetString("value", "") : "");
}

void MapView::OpenEntry(DataNode* entry, const char* valueRowLabel)
{
    const char* valueType = typeExpr ? typeExpr->GetString("value", nullptr) : nullptr;
    // Without an entry, or with a value type the schema does not know, no page is opened.
    if (!entry || !valueType || !FindSchemaType(valueType))
        return;
    EditDesc desc;
    desc.data = entry;
    desc.typeName = valueType;
    desc.title = valueType;
    desc.navigate = true;
    // Position matches the way GetEntryPath and the remembered index address entries.
    desc.navigateByPosition = true;
    desc.valueRow = true;
    desc.valueRowLabel = valueRowLabel ? valueRowLabel : "";
    window->PushEdit(desc);
}

// Combo, Edit and Del are handled and returned one by one; Add and Copy only differ in how they
// make the new entry and share the steps at the end.
bool MapView::HandleWidgetAction(Widget* sender)
{
    if (!Owns(sender) || !mapNode)
        return false;
    const int selection = combo ? combo->selected : -1;
    DataNode* selected = selection >= 0 ? mapNode->ChildAt(selection) : nullptr;
    const char* valueName = typeExpr ? typeExpr->GetString("value", "") : "";
    if (sender == combo) {
        if (selected) {
            window->RememberIndex(GetMapPath(), selection);
            window->NotifySelected(GetEntryPath(selection), valueName);
        }
        return true;
    }
    if (sender == editButton) {
        OpenEntry(selected, typeExpr->GetString("keyLabel", "name"));
        return true;
    }
    if (sender == delButton) {
        if (selected) {
            // Unlinked first, so that neither the window nor FillKeys finds the entry in the map
            // any more.
            mapNode->RemoveChild(selected);
            window->NotifyModified();
            delete selected;
        }
        FillKeys();
        return true;
    }
    DataNode* added = nullptr;
    if (sender == addButton) {
        // An unknown value type adds nothing; added stays null and the shared steps below are
        // skipped.
        if (DataNode* valueType = FindSchemaType(valueName))
            added = AddFieldWithDefault(mapNode, typeExpr->FindChild("default"), valueType, "new");
    } else if (sender == copyButton && selected) {
        added = selected->Clone();
        // The copy is named after its source, so "front" gives "frontCopy", and goes to the end of
        // the map.
        added->SetName(selected->NameString() + "Copy");
        mapNode->AppendChild(added);
    }
    if (added) {
        // The index is asked from the node itself, so it holds wherever the entry was placed. It
        // is remembered before the entry opens, so a later FillKeys selects the new entry.
        const int index = DataNode::SiblingIndex(added);
        window->RememberIndex(GetMapPath(), index);
        window->NotifyModified();
        window->NotifySelected(GetEntryPath(index), valueName);
        OpenEntry(added, typeExpr->GetString("key", "Key"));
    }
    return true;
}
