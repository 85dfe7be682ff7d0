#pragma once
// AttributeWindowWidget: the data editor's window ("attributeWindow" in the UI data): a scrolling
// column of editing rows for one data node and one schema type (core/DataSchema.h).
//
// A host opens an edit with PushEdit; rows of nested nodes (struct instances, list items, map
// entries) push further edits, and the title line offers Up (back to the edit below) and
// Prev/Next (the node's siblings). Every row writes its widgets into the data (CommitAll) before
// the window does anything else, and the window tells its host by actions sent up:
//     "attrEdit <type>"              after every push, pop and sibling move
//     "attrSelected <path> <type>"   a list or map selection, a sibling move, a new item
//     "attrModified [<path>]"        a row changed the data (of that node)
//     "editModified"                 an edit's text changed (every keystroke)
// Listeners (a linked scroll bar) receive "setSize (pageSize h, range e)" after each rebuild and
// "setOrigin o" after each scroll; the window takes "scroll <delta>" and "up".
//
//     DataEditorWindow host: window->ClearEdits(); window->PushEdit({node, "Courses", "course.g"});
//
// The stack holds raw pointers into the data: whoever frees edited nodes (a revert, another file)
// empties the stack first (ClearEdits). Rows and their widgets live from one rebuild to the next;
// a rebuild asked for from inside a widget's own action keeps the old widgets until the action
// has returned (they go at the next frame). Main thread only.

#include "ui/DataEditTarget.h"
#include "ui/WindowWidget.h"

#include <map>
#include <string>
#include <vector>

class ButtonWidget;
class CheckWidget;
class ColorSwatch;
class ComboWidget;
class DataNode;
class DataView;
class EditWidget;
class LabelWidget;
class NumberSlider;

// What a caller passes to open an edit.
struct EditDesc {
    DataNode* data = nullptr;         // not owned
    std::string typeName;
    std::string title;                // shown on the title line
    bool navigate = false;            // Prev/Next on the title line
    bool navigateByPosition = false;  // Prev/Next step to the adjacent sibling of any name
    bool valueRow = false;            // a first row that edits the node's own name
    std::string valueRowLabel;        // empty: "Value"
};

// One stacked edit.
struct EditFrame : EditDesc {
    DataNode* typeExpr = nullptr;
    float savedScroll = 0.0f;  // the offset to restore when the edit above this one is popped
    std::string dataPath;
    std::string typePath;
};

class AttributeWindowWidget : public WindowWidget, public DataEditTarget {
public:
    AttributeWindowWidget();
    ~AttributeWindowWidget() override;

    // DataEditTarget: ClearEdits; a push of the node with no flags; CommitAll.
    bool OpenEdit(DataNode* node, const char* typeName, const char* title) override;
    void CommitEdits() override { CommitAll(); }

    const char* GetTypeName() const override { return "attributeWindow"; }
    // The wheel scrolls by 30 pixels a step; other events go to the window.
    bool HandleMouse(const InputEvent& event) override;
    bool HandleAction(Widget* source, DataNode* action) override;
    // The rows, clipped to the window.
    void DrawContent() override;
    // A new size lays every row out again.
    void Layout() override;
    void Update(std::uint32_t elapsedMs) override;

    // ---- Edits ----
    // Commits the rows, then opens desc's node as the new current edit. A null node, an empty or
    // unknown type name is logged and changes nothing (the rows stay, committed).
    bool PushEdit(const EditDesc& desc);
    void PopEdit();
    void NavigateSibling(bool forward);
    void Refresh();
    void Rebuild();
    // Forgets every edit and row without committing anything: for a host about to free the data.
    void ClearEdits() override;
    int GetEditCount() const { return static_cast<int>(edits.size()); }
    const EditFrame* GetCurrentEdit() const { return edits.empty() ? nullptr : &edits.back(); }

    // ---- Rows: commit and notifications ----
    void CommitAll();
    void NotifyModified();
    void NotifyNodeModified(DataNode* node);
    void NotifySelected(const std::string& path, const std::string& typeName);
    void RememberIndex(const std::string& key, int index) { rememberedIndexes[key] = index; }
    int GetRememberedIndex(const std::string& key) const;

    // ---- Scrolling ----
    void ScrollBy(float delta);
    void UpdateScrollRange();
    float GetScrollOffset() const { return scrollOffset; }
    // The height of all rows (the window's bottom less the row cursor, plus the margin).
    float ContentExtent() const;

    // ---- Row construction (sizes in pixels, times the UI scale) ----
    void Clear();
    LabelWidget* AddHeader(const char* text);
    ButtonWidget* AddHeaderButton(const char* text);
    LabelWidget* AddLabel(const char* text);
    ButtonWidget* AddSmallButton(const char* text);
    CheckWidget* AddCheck();
    ComboWidget* AddCombo();
    EditWidget* AddEdit();
    ButtonWidget* AddSideButton(const char* text);
    LabelWidget* AddUnitsLabel(const char* text);
    ColorSwatch* AddColorSwatch();
    void AddSliderRow(float minimum, float maximum, NumberSlider*& slider, EditWidget*& edit);
    void Indent() { indent += 10.0f; }
    void Outdent();
    float GetIndent() const { return indent; }

    // ---- Rows by schema ----
    void AddType(DataNode* data, DataNode* typeExpr);
    void AddField(DataNode* owner, DataNode* container, DataNode* field);
    void AddStructFields(DataNode* data, DataNode* typeExpr);
    void AddClass(DataNode* data, DataNode* typeExpr);
    void AddClassFields(DataNode* data, DataNode* typeExpr);
    void AddMap(DataNode* data, DataNode* typeExpr);
    // Takes ownership; Build is called.
    void AddView(DataView* view);

    const std::vector<DataView*>& GetViews() const { return views; }
    // The row widgets in creation order.
    const std::vector<Widget*>& GetRowWidgets() const { return rows; }
    ButtonWidget* GetPrevButton() const { return prevButton; }
    ButtonWidget* GetNextButton() const { return nextButton; }
    ButtonWidget* GetUpButton() const { return upButton; }
    float GetRowCursorY() const { return cursorY; }

private:
    // A 34-pixel button of the small font at x on the row cursor's line; x moves past it.
    ButtonWidget* PlaceSmallButton(float& x, const char* text);
    // Adds a row widget (kept by the window; see the deferred deletion above) and places it.
    void Place(Widget* widget, float x0, float y0, float x1, float y1);
    // Deletes the widgets and views taken out by earlier rebuilds.
    void FlushRetired();
    void SendNotification(const char* format, const std::string& a = {}, const std::string& b = {});

    std::vector<DataView*> views;  // owned, in creation order
    float cursorY = 0.0f;
    float cursorX = 0.0f;
    float indent = 0.0f;
    float scrollOffset = 0.0f;
    float titleX = 0.0f;
    ButtonWidget* nextButton = nullptr;
    ButtonWidget* prevButton = nullptr;
    ButtonWidget* upButton = nullptr;
    std::vector<EditFrame> edits;
    std::map<std::string, int> rememberedIndexes;

    std::vector<Widget*> rows;             // owned row widgets, attached to the window
    std::vector<Widget*> retiredWidgets;   // owned, detached, deleted by FlushRetired
    std::vector<DataView*> retiredViews;   // owned, deleted by FlushRetired
    int actionDepth = 0;                   // HandleAction / HandleMouse calls under way
};
