/*
 * Turns single data fields into editable rows and writes the edits back into the data tree, next
 * to the schema and path helpers these rows share. Build makes a row's widgets and fills them from
 * the field's key, HandleWidgetAction answers its own widgets, and Commit stores what is still
 * only in a widget. Many rows remember the loaded value in shown or loaded, so that an untouched
 * row leaves the data as it is. Build must come first, since the other two work on the widgets it
 * makes. Changes to a node are reported to the window, which is asked to rebuild where the set of
 * widgets changes.
 */
#include "tools/dataeditor/DataViews.h"

#include "car/CarPhysicsData.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/DataSchema.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Text.h"
#include "core/Vector.h"
#include "tools/dataeditor/AttributeWindowWidget.h"
#include "tools/dataeditor/ResourceFileDialog.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/ColorPicker.h"
#include "ui/ComboWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/NumberSlider.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

const float kBlack[3] = {0.0f, 0.0f, 0.0f};
const float kGreen[3] = {0.2f, 0.7f, 0.2f};

void SetLabelColor(LabelWidget* label, const float rgb[3])
{
    if (!label)
        return;
    const float rgba[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
    label->SetColorRGBA(rgba);
}

std::string EditText(const EditWidget* edit)
{
    return edit ? Utf16ToUtf8(edit->GetText()) : std::string();
}

// The key's value becomes text: its one value node renamed (keeping its comments), else its
// children replaced by one value node.
void SetKeyValue(DataNode* key, const std::string& text)
{
    if (!key)
        return;
    DataNode* first = key->FirstChild();
    // Only a single child that has no children of its own counts as plain text and is renamed;
    // anything else under the key is replaced.
    if (first && !first->Next() && !first->FirstChild()) {
        first->SetName(text);
        return;
    }
    key->ClearChildren();
    key->AppendChild(new DataNode(text));
}

// Takes node out of its parent and deletes it.
void DeleteNode(DataNode* node)
{
    if (!node)
        return;
    // Unlinked first, so that the parent keeps no pointer to a deleted node. A node without a
    // parent is simply deleted.
    if (DataNode* parent = node->Parent())
        parent->RemoveChild(node);
    delete node;
}

void EnableWidget(Widget* widget, bool on)
{
    if (widget)
        widget->SetEnabled(on);
}

}  // namespace

// ---- Schema helpers ----------------------------------------------------------------------

std::string GetFieldDisplayName(const DataNode* field)
{
    if (!field)
        return std::string();
    // The label wins over the name. A field with neither is logged and shown under its node name.
    if (const char* label = field->GetString("label", nullptr))
        return label;
    if (const char* name = field->GetString("name", nullptr))
        return name;
    LogError("Unable to determine display name on %s", field->Name());
    return field->Name();
}

DataNode* FindUiHint(const DataNode* field, const char* hint)
{
    // Returns the hint's node itself: for some hints, such as "inline", its presence is all that
    // counts, for others the caller reads a value from it. Null when the field, its "ui" node or
    // the hint is missing.
    const DataNode* ui = field ? field->FindChild("ui") : nullptr;
    return ui ? ui->FindChild(hint) : nullptr;
}

void SortFieldsBySchema(DataNode* node, DataNode* container)
{
    // Orders the children of node as its type declares them. A class takes the order from the
    // resolved schema class, a struct from its "field" nodes; any other kind is logged and left
    // unsorted.
    if (!node || !container)
        return;
    std::vector<std::string> order;
    const std::string& kind = container->NameString();
    if (kind == "class") {
        SchemaClass* cls = ResolveInstanceClass(node, container);
        if (!cls)
            return;
        // Pushed ahead of the field names so that the "class" key leads the instance.
        order.push_back("class");
        cls->GetFieldNames(order);
    } else if (kind == "struct") {
        for (DataNode* field = container->FirstChild(); field; field = field->Next()) {
            if (std::strcmp(field->Name(), "field") != 0)
                continue;
            const char* name = field->GetString("name", nullptr);
            if (!name) {
                LogError("unable to determine name of field '%s'", field->PathName().c_str());
                continue;
            }
            order.push_back(name);
        }
    } else {
        LogError("Do not know how to sort type '%s'", kind.c_str());
        return;
    }
    std::vector<DataNode*> children;
    node->GetChildren(children);
    std::vector<bool> placed(children.size(), false);
    std::vector<DataNode*> sorted;
    sorted.reserve(children.size());
    // Children of the same name keep their order, and undeclared ones follow at the end. With the
    // order a, b the children b1, x, a, b2 become a, b1, b2, x.
    for (const std::string& name : order) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!placed[i] && children[i]->NameString() == name) {
                placed[i] = true;
                sorted.push_back(children[i]);
            }
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!placed[i])
            sorted.push_back(children[i]);
    }
    // Children already in order are not relinked.
    if (sorted == children)
        return;
    for (DataNode* child : sorted)
        node->AppendChild(child);  // unlinks it first: the list ends up in sorted order
}

bool IsContainedPath(const std::string& path)
{
    // Tells whether a path stays below the folder it is relative to. The empty path counts as
    // contained; absolute paths and those with a leading slash of either kind do not.
    if (path.empty())
        return true;
    if (IsAbsolutePath(path.c_str()) || path[0] == '/' || path[0] == '\\')
        return false;
    std::string normal = path;
    BackslashesToSlashes(normal);
    std::vector<std::string> pieces;
    SplitPath(normal.c_str(), pieces);
    for (const std::string& piece : pieces) {
        // Only a whole piece counts, so "../a" is refused while a file named "a..b" passes.
        if (piece == "..")
            return false;
    }
    return true;
}

// Makes a path relative to the source root and then to folder, with forward slashes. With the
// folder "./car/" the text "..\Asset\car\body.tga" becomes first "car/body.tga" and then
// "body.tga".
std::string StripSourcePrefix(const std::string& path, const char* folder)
{
    std::string text = path;
    BackslashesToSlashes(text);
    const char* kSourceRoot = "../Asset/";
    if (text.compare(0, std::strlen(kSourceRoot), kSourceRoot) == 0)
        text.erase(0, std::strlen(kSourceRoot));
    if (folder && *folder) {
        std::string prefix = folder;
        BackslashesToSlashes(prefix);
        // The folder is brought to a bare form without leading "./" or trailing slashes, so that
        // different spellings of the same folder compare equal.
        while (prefix.compare(0, 2, "./") == 0)
            prefix.erase(0, 2);
        while (!prefix.empty() && prefix.back() == '/')
            prefix.pop_back();
        while (text.compare(0, 2, "./") == 0)
            text.erase(0, 2);
        // The slash after the prefix is required, so that the folder "car" does not cut into
        // "cars/a.tga".
        if (!prefix.empty() && text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
            text[prefix.size()] == '/')
            text.erase(0, prefix.size() + 1);
    }
    return text;
}

// ---- TextView ----------------------------------------------------------------------------

void TextView::CreateRow(const char* label, const float rgb[3], const char* units)
{
    SetLabelColor(window->AddLabel(label), rgb);
    edit = window->AddEdit();
    // The text given to the widget is kept, so that Commit can tell an edit from an untouched row.
    // The node's name is the value itself.
    shown = Utf8ToUtf16(valueNode ? valueNode->Name() : "");
    edit->SetText(shown.c_str());
    if (units && *units) {
        const float cyan[3] = {0.2f, 0.8f, 0.9f};
        SetLabelColor(window->AddUnitsLabel(units), cyan);
    }
}

bool TextView::HandleWidgetAction(Widget* sender)
{
    if (!edit || sender != edit)
        return false;
    // Only announces the change; the node gets its new text in Commit.
    window->NotifyNodeModified(valueNode);
    return true;
}

void TextView::Commit()
{
    if (!edit || !valueNode)
        return;
    const char16_t* text = edit->GetText();
    if (shown == text)
        return;  // not edited: the node keeps its text
    // Updated along with the node, so a second Commit without further typing does nothing.
    shown = text;
    valueNode->SetName(Utf16ToUtf8(shown));
}

// ---- Attribute ---------------------------------------------------------------------------

Attribute::Attribute(AttributeWindowWidget* window, DataNode* owner, DataNode* container, DataNode* field)
    : window(window),
      owner(owner),
      container(container),
      field(field),
      editable(!(field && field->FindChild("readonly"))),
      fieldName(field ? field->GetString("name", field->Name()) : ""),
      displayName(field && std::strcmp(field->Name(), "field") == 0 ? GetFieldDisplayName(field) : fieldName)
{
}

DataNode* Attribute::FindKey() const
{
    // The first child of that name, or null when the field is not in the data; rows take null to
    // mean a missing value.
    return owner ? owner->FindChild(fieldName.c_str()) : nullptr;
}

DataNode* Attribute::GetFieldType() const
{
    const char* typeName = field ? field->GetString("type", nullptr) : nullptr;
    return typeName ? FindSchemaType(typeName) : nullptr;
}

bool Attribute::IsOptional() const
{
    return field && field->FindChild("optional");
}

DataNode* Attribute::AddValueNode()
{
    DataNode* type = GetFieldType();
    if (!type || !owner)
        return nullptr;
    // A type was found above, so field cannot be null here. The new key gets the schema's default,
    // and the sort then moves it to its declared place.
    DataNode* key = AddFieldWithDefault(owner, field->FindChild("default"), type, fieldName.c_str());
    SortFieldsBySchema(owner, container);
    return key;
}

// ---- TextAttribute -----------------------------------------------------------------------

TextAttribute::~TextAttribute()
{
    // The view goes first because it may point into pendingKey. pendingKey is set only while the
    // key is outside the data; otherwise the tree owns it.
    delete view;
    delete pendingKey;
}

void TextAttribute::Build()
{
    DataNode* key = FindKey();
    if (!key) {
        // A missing key is shown through one held outside the data, with an empty value node for
        // the view to edit. Opening the row therefore adds nothing.
        pendingKey = new DataNode(fieldName);
        pendingKey->AppendChild(new DataNode(""));
        key = pendingKey;
    } else if (!key->FirstChild()) {
        key->AppendChild(new DataNode(""));  // a bare key: its value is empty text
    }
    view = new TextView(window, key->FirstChild());
    view->CreateRow(displayName.c_str(), kBlack, field->GetString("units", nullptr));
    EnableWidget(view->GetEdit(), editable);
}

bool TextAttribute::HandleWidgetAction(Widget* sender)
{
    if (!view || sender != view->GetEdit())
        return false;
    if (!editable)
        return true;
    // Only this row's own edit brings a missing key into the data.
    if (pendingKey) {
        // The tree takes over the key, and only then does the view report its value node as
        // modified, so the window is told of a node that is part of the data.
        owner->AppendChild(pendingKey);
        pendingKey = nullptr;
    }
    return view->HandleWidgetAction(sender);
}

void TextAttribute::Commit()
{
    if (!view || !editable)
        return;
    // The view writes first; the check for emptied text below relies on the widget and the node
    // holding the same text.
    view->Commit();
    if (pendingKey || !IsOptional())
        return;
    const char16_t* text = view->GetEdit()->GetText();
    if (text && *text)
        return;
    DataNode* value = view->GetValueNode();
    DataNode* key = value ? value->Parent() : nullptr;
    // An emptied optional field leaves the data but stays alive as pendingKey, because the view
    // still points to its value node. Typing again brings the same key back. The parent is
    // compared so that RemoveChild is only called on the node that holds the key.
    if (key && key->Parent() == owner)
        pendingKey = owner->RemoveChild(key);
}

// ---- DataStringAttribute -----------------------------------------------------------------

void DataStringAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    edit = window->AddEdit();
    EnableWidget(edit, editable);
    Refresh();
}

void DataStringAttribute::Refresh()
{
    DataNode* key = FindKey();
    // All children of the key are joined into one line of text, which Commit parses back into
    // nodes.
    shown = key ? Utf8ToUtf16(JoinChildrenText(key)) : std::u16string();
    if (edit)
        edit->SetText(shown.c_str());
}

bool DataStringAttribute::HandleWidgetAction(Widget* sender)
{
    if (!edit || sender != edit)
        return false;
    if (editable)
        window->NotifyModified();
    return true;
}

void DataStringAttribute::Commit()
{
    if (!edit || !editable)
        return;
    // Copied into a string of its own, as Refresh may change the widget's text further down.
    const std::u16string now = edit->GetText();
    if (now == shown)
        return;  // not edited
    const std::string text = Utf16ToUtf8(now);
    DataNode* oldKey = FindKey();
    // Emptying an optional field deletes its key. For a required one the empty text goes on to the
    // failing branch below, which restores the old text.
    if (text.empty() && IsOptional()) {
        DeleteNode(oldKey);
        shown = now;
        return;
    }
    auto* newKey = new DataNode(fieldName);
    DataTextReport report;  // what was typed is said wrong in the one line below
    // Parsed into a new key, so the old one stays whole until the text has proved valid. Text that
    // parses but yields no child is refused as well.
    const bool parsed = !text.empty() && newKey->ParseText(text.c_str(), &report);
    if (!parsed || !newKey->FirstChild()) {
        delete newKey;
        if (!IsOptional())
            LogError("AttributeValue '%s' is not optional", fieldName.c_str());
        else
            LogError("AttributeValue '%s' is not valid data; the old value is kept", fieldName.c_str());
        // Puts the old value back into the widget and into shown, so the refused text is not tried
        // again by the next Commit.
        Refresh();
        return;
    }
    if (oldKey) {
        // Comments belong to the key, not to the parsed text, so they are carried over before the
        // old key is deleted.
        newKey->SetComment(oldKey->LeadingComment());
        newKey->SetTrailingComment(oldKey->TrailingComment());
        oldKey->ReplaceWith(newKey);  // the key keeps its place
        delete oldKey;
    } else {
        owner->AppendChild(newKey);
    }
    shown = now;
}

// ---- VoidAttribute -----------------------------------------------------------------------

void VoidAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    check = window->AddCheck();
    // The field has no value of its own: a key that exists means on, a missing one off.
    check->isChecked = FindKey() != nullptr;
    EnableWidget(check, editable);
}

bool VoidAttribute::HandleWidgetAction(Widget* sender)
{
    if (!check || sender != check)
        return false;
    if (editable)
        window->NotifyModified();
    return true;
}

void VoidAttribute::Commit()
{
    if (!check || !editable)
        return;
    // Compares the check with the data as it is now, so only a difference adds or deletes the key,
    // and repeated calls change nothing.
    DataNode* key = FindKey();
    if (!check->isChecked && key) {
        DeleteNode(key);
    } else if (check->isChecked && !key) {
        owner->AppendChild(new DataNode(fieldName));
        SortFieldsBySchema(owner, container);
    }
}

// ---- BoolAttribute -----------------------------------------------------------------------

void BoolAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    check = window->AddCheck();
    DataNode* key = FindKey();
    // The value as the game reads it ("true" or "yes" in any case); the default stands in.
    DataNode probe("probe");
    // The text is put into a temporary node only to have GetBool interpret it, the same way for a
    // stored value and for the default.
    probe.SetString("v", key ? key->Value("") : field->GetString("default", "false"));
    loaded = probe.GetBool("v", false);
    check->isChecked = loaded;
    EnableWidget(check, editable);
}

bool BoolAttribute::HandleWidgetAction(Widget* sender)
{
    if (!check || sender != check)
        return false;
    if (editable)
        window->NotifyNodeModified(owner);
    return true;
}

void BoolAttribute::Commit()
{
    // Nothing is written unless the check differs from what was loaded, so a missing key that
    // merely showed its default stays missing.
    if (!check || !editable || check->isChecked == loaded)
        return;
    loaded = check->isChecked;
    DataNode* key = FindKey();
    if (key) {
        SetKeyValue(key, loaded ? "true" : "false");
    } else {
        owner->SetBool(fieldName.c_str(), loaded);
        SortFieldsBySchema(owner, container);
    }
}

// ---- ColorAttribute ----------------------------------------------------------------------

void ColorAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    DataNode* key = FindKey();
    if (IsOptional()) {
        // The button says what it will do: delete the key that is there or add the missing one. An
        // optional colour without a key gets no swatch.
        button = window->AddSmallButton(key ? "Del" : "Add");
        EnableWidget(button, editable);
        if (key)
            swatch = window->AddColorSwatch();
    } else {
        swatch = window->AddColorSwatch();
    }
    EnableWidget(swatch, editable);
    LoadColor();
}

void ColorAttribute::LoadColor()
{
    DataNode* key = FindKey();
    // Missing parts read as black with full alpha, the same values the Add button writes.
    loaded[0] = key ? key->GetFloat("r", 0.0f) : 0.0f;
    loaded[1] = key ? key->GetFloat("g", 0.0f) : 0.0f;
    loaded[2] = key ? key->GetFloat("b", 0.0f) : 0.0f;
    loaded[3] = key ? key->GetFloat("a", 1.0f) : 1.0f;
    if (swatch)
        swatch->SetColor(Vector4(loaded[0], loaded[1], loaded[2], loaded[3]));
}

bool ColorAttribute::HandleWidgetAction(Widget* sender)
{
    if (!sender || (sender != button && sender != swatch))
        return false;
    if (!editable)
        return false;
    if (sender == button) {
        // One button serves both ways, by whether the key exists at the time of the click.
        if (DataNode* key = FindKey()) {
            DeleteNode(key);
        } else {
            auto* added = new DataNode(fieldName);
            added->SetFloat("r", 0.0f);
            added->SetFloat("g", 0.0f);
            added->SetFloat("b", 0.0f);
            added->SetFloat("a", 1.0f);
            owner->AppendChild(added);
            SortFieldsBySchema(owner, container);
        }
        window->NotifyModified();
        // Whether there is a swatch, and what the button says, depends on the key, so the row has
        // to be built anew.
        window->Rebuild();
        return true;
    }
    window->NotifyModified();
    return true;
}

void ColorAttribute::Commit()
{
    DataNode* key = FindKey();
    if (!editable || !swatch || !key)
        return;
    Vector4 color;
    swatch->GetColor(color);
    const float now[4] = {color.x, color.y, color.z, color.w};
    // An exact comparison of the four floats: an untouched colour is not written back, and parts
    // missing from the key are not filled in.
    if (std::memcmp(now, loaded, sizeof now) == 0)
        return;
    std::memcpy(loaded, now, sizeof now);
    key->SetFloat("r", now[0]);
    key->SetFloat("g", now[1]);
    key->SetFloat("b", now[2]);
    key->SetFloat("a", now[3]);
}

// ---- SliderAttribute ---------------------------------------------------------------------

std::string FormatSliderValue(float v, bool wholeNumbers)
{
    char text[64];
    // Whole numbers round to the nearest, halves away from zero, so 2.5 gives "3". Others keep
    // three significant digits: 0.12345 gives "0.123".
    if (wholeNumbers)
        std::snprintf(text, sizeof text, "%ld", std::lround(static_cast<double>(v)));
    else
        std::snprintf(text, sizeof text, "%.3g", static_cast<double>(v));
    return text;
}

void SliderAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    DataNode* key = FindKey();
    // Without a key there is no slider and no edit, only Add; Commit returns early because edit is
    // null.
    if (!key) {
        button = window->AddSmallButton("Add");
        EnableWidget(button, editable);
        return;
    }
    if (IsOptional()) {
        button = window->AddSmallButton("Del");
        EnableWidget(button, editable);
    }
    DataNode* type = GetFieldType();
    // Type limits that are missing default to the range 0 to 1.
    minimum = type ? type->GetFloat("min", 0.0f) : 0.0f;
    maximum = type ? type->GetFloat("max", 1.0f) : 1.0f;
    wholeNumbers = type && type->FindChild("int");
    window->AddSliderRow(minimum, maximum, slider, edit);
    EnableWidget(slider, editable);
    EnableWidget(edit, editable);
    // The empty name reads the key's own value. shown is then taken from the formatted text, so
    // the rounding done for display does not count as an edit.
    SetValue(key->GetFloat("", 0.0f));
    shown = edit->GetText();
}

void SliderAttribute::SetValue(float v)
{
    // Brings slider and edit to the same value. In a whole-number range from 0 to 10, 12.7 is
    // clamped to 10 and 3.6 becomes 4.
    v = ClampFloat(v, minimum, maximum);
    if (wholeNumbers)
        v = static_cast<float>(std::lround(static_cast<double>(v)));
    if (edit)
        edit->SetText(Utf8ToUtf16(FormatSliderValue(v, wholeNumbers)).c_str());
    if (slider)
        slider->value = v;
}

bool SliderAttribute::HandleWidgetAction(Widget* sender)
{
    if (!sender)
        return false;
    if (sender == slider || sender == edit) {
        if (!editable)
            return true;
        if (sender == slider)
            SetValue(slider->value);
        else
            SetValue(static_cast<float>(std::atof(EditText(edit).c_str())));
        window->NotifyNodeModified(owner);
        return true;
    }
    if (sender != button)
        return false;
    if (!editable)
        return true;
    DataNode* removed = nullptr;
    if (DataNode* key = FindKey()) {
        // The key is unlinked now and deleted only after Rebuild. With edit and slider cleared, a
        // Commit of this row in between has nothing to write.
        removed = owner->RemoveChild(key);
        edit = nullptr;
        slider = nullptr;
    } else {
        AddValueNode();
    }
    window->NotifyNodeModified(owner);
    window->Rebuild();
    delete removed;
    return true;
}

void SliderAttribute::Commit()
{
    if (!edit || !editable)
        return;
    DataNode* key = FindKey();
    if (!key || shown == edit->GetText())
        return;
    // Whatever was typed is stored as the row shows it: clamped and formatted.
    SetValue(static_cast<float>(std::atof(EditText(edit).c_str())));
    shown = edit->GetText();
    SetKeyValue(key, Utf16ToUtf8(shown));
}

// ---- ChoiceAttribute ---------------------------------------------------------------------

void ChoiceAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    combo = window->AddCombo();
    DataNode* type = GetFieldType();
    const std::string kind = type ? type->NameString() : std::string();
    if (kind == "enum" || kind == "variant") {
        for (DataNode* choice = type->FirstChild(); choice; choice = choice->Next()) {
            if (std::strcmp(choice->Name(), "choice") != 0)
                continue;
            const char* name = choice->GetString("name", nullptr);
            // A choice without a name is left out of both lists, so combo item i still stands for
            // values[i].
            if (!name)
                continue;
            values.push_back(name);
            combo->AddItem(Utf8ToUtf16(choice->GetString("label", name)).c_str());
        }
    } else if (kind == "dataRef") {
        reference = true;
        const char* path = type->GetString("path", nullptr);
        if (!path) {
            LogError("Reference is missing 'path': %s", fieldName.c_str());
        } else if (DataNode* root = GetDataRoot()) {
            if (DataNode* list = root->FindPath(path)) {
                // The choices of a reference are the names of the nodes found under the type's
                // path in the data root.
                for (DataNode* child = list->FirstChild(); child; child = child->Next()) {
                    values.push_back(child->Name());
                    combo->AddItem(Utf8ToUtf16(child->Name()).c_str());
                }
            }
        }
    }
    if (IsOptional())
        combo->AddItem(u"<Use Default>");
    EnableWidget(combo, editable);
    SelectCurrentValue();
}

void ChoiceAttribute::SelectCurrentValue()
{
    if (!combo)
        return;
    // A stored value is shown in black; for a missing key the schema's default is selected in
    // grey.
    DataNode* key = FindKey();
    const char* value = nullptr;
    if (key) {
        value = key->Value(nullptr);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        combo->SetColorRGBA(black);
    } else {
        value = field->GetString("default", nullptr);
        const float grey[4] = {0.4f, 0.4f, 0.4f, 1.0f};
        combo->SetColorRGBA(grey);
    }
    // A value that is absent or not among the choices shows the first item. The data is not
    // changed by this.
    int index = 0;
    for (std::size_t i = 0; value && i < values.size(); ++i) {
        if (values[i] == value) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (combo->GetItemCount() > 0)
        combo->SetSelection(index);
}

bool ChoiceAttribute::HandleWidgetAction(Widget* sender)
{
    if (!combo || sender != combo)
        return false;
    const int selection = combo->selected;
    if (selection < 0 || !editable)
        return true;
    // Only the "<Use Default>" item lies past the values. Choosing it deletes the key, and the
    // combo then shows the default in grey.
    if (static_cast<std::size_t>(selection) >= values.size()) {
        DeleteNode(FindKey());
        SelectCurrentValue();
        window->NotifyModified();
        return true;
    }
    DataNode* key = FindKey();
    if (key)
        SetKeyValue(key, values[static_cast<std::size_t>(selection)]);
    else
        owner->SetString(fieldName.c_str(), values[static_cast<std::size_t>(selection)].c_str());
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    combo->SetColorRGBA(black);
    // The key is looked up again, because SetString may only just have created it.
    window->NotifyNodeModified(FindKey());
    return true;
}

// ---- FileAttribute -----------------------------------------------------------------------

void FileAttribute::Build()
{
    window->AddLabel(displayName.c_str());
    edit = window->AddEdit();
    button = window->AddSideButton("...");
    EnableWidget(edit, editable);
    EnableWidget(button, editable);
    DataNode* key = FindKey();
    shown = Utf8ToUtf16(key ? key->Value("") : "");
    edit->SetText(shown.c_str());
}

bool FileAttribute::StoreText(std::string text)
{
    // Stores a path as it is kept in the data: forward slashes, relative to the source root and to
    // the folder found for the owner. Returns false, leaving the data as it is, if the result
    // leaves the source tree.
    BackslashesToSlashes(text);
    const char* folder = FindFolderKey(owner);
    if (folder && !IsContainedPath(folder)) {
        LogError("FileAttribute: folder leaves the source tree, refused; field=%s folder=%s", fieldName.c_str(),
                 folder);
        // A refused folder is treated as none, so the path is kept relative to the source root
        // only.
        folder = nullptr;
    }
    const std::string stored = StripSourcePrefix(text, folder);
    // Checked after stripping, because a path that starts with "../Asset/" is accepted once that
    // part is gone.
    if (!IsContainedPath(stored)) {
        LogError("FileAttribute: path leaves the source tree, refused; field=%s path=%s", fieldName.c_str(),
                 stored.c_str());
        return false;
    }
    DataNode* key = FindKey();
    if (key) {
        SetKeyValue(key, stored);
    } else {
        owner->SetString(fieldName.c_str(), stored.c_str());
        SortFieldsBySchema(owner, container);
    }
    return true;
}

bool FileAttribute::HandleWidgetAction(Widget* sender)
{
    if (!sender || (sender != edit && sender != button))
        return false;
    if (!editable)
        return true;
    if (sender == button) {
        WindowManager* windows = GetUiWindowManager();
        // Without a window manager or a dialog of that name the click does nothing but still
        // counts as handled.
        auto* dialog = windows ? dynamic_cast<ResourceFileDialog*>(windows->FindWindow("resourceDialog")) : nullptr;
        if (!dialog || !windows->OpenModalByName("resourceDialog"))
            return true;
        // Browsing starts in the source folder if there is one beside the working directory, else
        // in "mod".
        const char* root = std::filesystem::is_directory("../Asset") ? "../Asset" : "mod";
        DataNode* type = GetFieldType();
        dialog->Open(root, type && type->FirstChild() ? type->FirstChild()->Name() : "");
        if (const char* folder = FindFolderKey(owner)) {
            if (IsContainedPath(folder)) {
                dialog->SetFolder(folder);
                dialog->Refresh();
            } else {
                LogError("FileAttribute: folder leaves the source tree, refused; field=%s folder=%s",
                         fieldName.c_str(), folder);
            }
        }
        // The dialog is given the edit widget as its target; this branch itself stores nothing.
        dialog->SetTarget(edit, "setText");
        return true;
    }
    StoreText(EditText(edit));
    // The edit is refilled from the data, so it shows the stripped path after a success and the
    // old value after a refusal.
    DataNode* key = FindKey();
    shown = Utf8ToUtf16(key ? key->Value("") : "");
    edit->SetText(shown.c_str());
    window->NotifyModified();
    return true;
}

void FileAttribute::Commit()
{
    if (!edit || !editable || shown == edit->GetText())
        return;
    // On a refusal shown keeps the last accepted text, and the line at the end puts that back into
    // the edit.
    if (StoreText(EditText(edit))) {
        DataNode* key = FindKey();
        shown = Utf8ToUtf16(key ? key->Value("") : "");
    }
    edit->SetText(shown.c_str());
}
