#pragma once
// The data editor's rows: one DataView per field of a schema type (or a group of rows), made by
// AttributeWindowWidget::AddField from the field's schema entry. A view builds its widgets
// through the window's row operations (the window owns them), takes the actions of its own
// widgets, and writes what was edited into the data when the window commits. Views point into
// the data tree and never own an attached node.
//
// A field node of the schema:
//     field ( name maxLaps, label "Laps", type lapCount, optional, units laps, ui ( slider ) )
// "hidden": no row; "readonly": shown, not editable; "optional": the key may be absent;
// "repeatable": the key may occur many times; "default": the value of a new key; "ui": the hints
// "string" (edit the raw .g text), "slider", "inline" and "displayAttr".
//
// Commits write only what was edited since the row was built: a row whose widget still shows
// what it loaded leaves its key as it stands (its text, its place and its comments).

#include <string>
#include <utility>
#include <vector>

class AttributeWindowWidget;
class ButtonWidget;
class CheckWidget;
class ColorSwatch;
class ComboWidget;
class DataNode;
class EditWidget;
class LabelWidget;
class NumberSlider;
class SchemaClass;
class Widget;

class DataView {
public:
    virtual ~DataView() = default;
    virtual void Build() {}
    // True when sender belongs to this view and its action was handled.
    virtual bool HandleWidgetAction(Widget* /*sender*/) { return false; }
    virtual void Commit() {}
};

// One text row editing the NAME of a value node.
class TextView : public DataView {
public:
    TextView(AttributeWindowWidget* window, DataNode* valueNode) : window(window), valueNode(valueNode) {}
    // A label in the colour, the edit, and the units after it when given.
    void CreateRow(const char* label, const float rgb[3], const char* units);
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    EditWidget* GetEdit() const { return edit; }
    DataNode* GetValueNode() const { return valueNode; }
    void SetValueNode(DataNode* node) { valueNode = node; }

private:
    AttributeWindowWidget* window;
    DataNode* valueNode;
    EditWidget* edit = nullptr;
    std::u16string shown;  // what the edit was filled with
};

// The base of the field rows.
class Attribute : public DataView {
public:
    Attribute(AttributeWindowWidget* window, DataNode* owner, DataNode* container, DataNode* field);
    // The field's key in the owner (its first child of the field name), or null.
    DataNode* FindKey() const;
    // A new key with the field's default, appended and sorted into schema order; null when the
    // field's type has no expression.
    DataNode* AddValueNode();
    DataNode* GetFieldType() const;
    const std::string& GetFieldName() const { return fieldName; }
    const std::string& GetDisplayName() const { return displayName; }
    bool IsEditable() const { return editable; }
    bool IsOptional() const;
    DataNode* GetOwner() const { return owner; }
    DataNode* GetField() const { return field; }
    DataNode* GetContainer() const { return container; }

protected:
    AttributeWindowWidget* window;
    DataNode* owner;
    DataNode* container;
    DataNode* field;
    bool editable;
    std::string fieldName;
    std::string displayName;
};

// The text shown for a field: its "label", else its "name", else the field node's name (logged).
std::string GetFieldDisplayName(const DataNode* field);
// The child of the field node's "ui" hints of that name, or null.
DataNode* FindUiHint(const DataNode* field, const char* hint);

class TextAttribute : public Attribute {
public:
    using Attribute::Attribute;
    ~TextAttribute() override;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    TextView* GetView() const { return view; }
    DataNode* GetPendingKey() const { return pendingKey; }

private:
    TextView* view = nullptr;      // owned
    DataNode* pendingKey = nullptr;  // owned while detached
};

class DataStringAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    void Refresh();
    EditWidget* GetEdit() const { return edit; }

private:
    EditWidget* edit = nullptr;
    std::u16string shown;
};

class VoidAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    CheckWidget* GetCheck() const { return check; }

private:
    CheckWidget* check = nullptr;
};

// A "bool" field: a check box for "true" / "false".
class BoolAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    CheckWidget* GetCheck() const { return check; }

private:
    CheckWidget* check = nullptr;
    bool loaded = false;
};

class ColorAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    ColorSwatch* GetSwatch() const { return swatch; }
    ButtonWidget* GetButton() const { return button; }

private:
    void LoadColor();
    ColorSwatch* swatch = nullptr;
    ButtonWidget* button = nullptr;
    float loaded[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class SliderAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    // Clamped, shown in the edit (whole numbers rounded to the nearest) and on the slider; the
    // data is written at the commit.
    void SetValue(float v);
    NumberSlider* GetSlider() const { return slider; }
    EditWidget* GetEdit() const { return edit; }
    ButtonWidget* GetButton() const { return button; }
    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }

private:
    NumberSlider* slider = nullptr;
    EditWidget* edit = nullptr;
    ButtonWidget* button = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool wholeNumbers = false;
    std::u16string shown;
};

// The text a slider row shows for a value: "%d" of the nearest whole number, else "%.3g".
std::string FormatSliderValue(float v, bool wholeNumbers);

class ChoiceAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void SelectCurrentValue();
    ComboWidget* GetCombo() const { return combo; }
    const std::vector<std::string>& GetValues() const { return values; }

private:
    bool reference = false;
    ComboWidget* combo = nullptr;
    std::vector<std::string> values;
};

class FileAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    EditWidget* GetEdit() const { return edit; }
    ButtonWidget* GetButton() const { return button; }

private:
    // Stores a path typed or chosen: "../Asset/" and the folder taken off; false (logged) for a
    // path or folder that leaves the source tree.
    bool StoreText(std::string text);
    EditWidget* edit = nullptr;
    ButtonWidget* button = nullptr;
    std::u16string shown;
};

// A path that stays inside its root: relative, without ".." components.
bool IsContainedPath(const std::string& path);
// "../Asset/" and then "<folder>/" taken off the front of a chosen file's path.
std::string StripSourcePrefix(const std::string& path, const char* folder);

// ---- Compound rows ----

class InstanceAttribute : public Attribute {
public:
    using Attribute::Attribute;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    DataNode* GetInstance() const { return FindKey(); }

private:
    void OpenEdit(DataNode* instance);
    ButtonWidget* addButton = nullptr;
    ButtonWidget* editButton = nullptr;
    ButtonWidget* delButton = nullptr;
};

class ClassAttribute : public Attribute {
public:
    // Both the container and the field node are the class type expression.
    ClassAttribute(AttributeWindowWidget* window, DataNode* node, DataNode* typeExpr);
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void SelectCurrentClass();
    ComboWidget* GetCombo() const { return combo; }
    const std::vector<SchemaClass*>& GetClasses() const { return classes; }
    // The class change itself: "class", the schema's fixup, the undeclared children dropped, the
    // node sorted. False when the new class does not resolve (nothing is taken out).
    static bool ChangeClass(DataNode* node, DataNode* typeExpr, const char* shortName);

private:
    ComboWidget* combo = nullptr;
    std::vector<SchemaClass*> classes;
};

class RepeatableAttribute : public Attribute {
public:
    using Attribute::Attribute;
    ~RepeatableAttribute() override = default;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void FillList();
    // The owner's path, ".", and the field's name.
    std::string GetListKey() const;
    ComboWidget* GetCombo() const { return combo; }
    const std::vector<std::pair<DataNode*, std::u16string>>& GetItems() const { return items; }
    bool IsInline() const { return inlineForm; }

private:
    void BuildList();
    void BuildInline();
    bool HandleListAction(Widget* sender);
    bool HandleInlineAction(Widget* sender);
    void OpenItem(DataNode* item);
    ButtonWidget* addButton = nullptr;
    ButtonWidget* editButton = nullptr;
    ButtonWidget* delButton = nullptr;
    ComboWidget* combo = nullptr;
    std::vector<std::pair<DataNode*, std::u16string>> items;
    bool inlineForm = false;
    std::vector<ButtonWidget*> itemDelButtons;
};

class MapView : public DataView {
public:
    MapView(AttributeWindowWidget* window, DataNode* mapNode, DataNode* typeExpr)
        : window(window), mapNode(mapNode), typeExpr(typeExpr) {}
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void FillKeys();
    std::string GetMapPath() const;
    std::string GetEntryPath(int index) const;
    ComboWidget* GetCombo() const { return combo; }
    void SetMapNode(DataNode* node) { mapNode = node; }
    // The widgets of the view (for the map row's own actions).
    bool Owns(const Widget* widget) const;

private:
    void OpenEntry(DataNode* entry, const char* valueRowLabel);
    AttributeWindowWidget* window;
    DataNode* mapNode;
    DataNode* typeExpr;
    ComboWidget* combo = nullptr;
    ButtonWidget* addButton = nullptr;
    ButtonWidget* editButton = nullptr;
    ButtonWidget* delButton = nullptr;
    ButtonWidget* copyButton = nullptr;
};

class MapAttribute : public Attribute {
public:
    using Attribute::Attribute;
    ~MapAttribute() override;
    void Build() override;
    bool HandleWidgetAction(Widget* sender) override;
    void Commit() override;
    MapView* GetMapView() const { return mapView; }
    DataNode* GetPendingKey() const { return pendingKey; }

private:
    MapView* mapView = nullptr;     // owned
    DataNode* pendingKey = nullptr;  // owned while detached
    bool touched = false;            // the row brought the key into the data
};

// Puts the node's children in the order of the container's fields ("class": "class" first, then
// the resolved class's fields, base classes first; "struct": its fields in order); children of
// other names follow in their order. Other containers are logged and left alone.
void SortFieldsBySchema(DataNode* node, DataNode* container);
