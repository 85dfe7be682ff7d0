/*
 * Shows the edit on top of a stack as a column of widgets laid out from the top of the window
 * downwards. Opening, leaving or stepping an edit commits the current views, changes the stack or
 * its top frame, and ends in Rebuild, which drops the old rows and picks new views from the schema
 * type. Those views call back into the row builders, which share one layout cursor. Widget actions
 * return through HandleAction to the views, and changes go up to the host as text actions. Rows
 * and views dropped by a rebuild wait in retired lists until no mouse or action call is running.
 */
#include "tools/dataeditor/AttributeWindowWidget.h"

#include "core/DataNode.h"
#include "core/DataSchema.h"
#include "core/Log.h"
#include "core/Text.h"
#include "device/InputEvent.h"
#include "tools/dataeditor/DataViews.h"
#include "ui/ButtonWidget.h"
#include "ui/CheckWidget.h"
#include "ui/ColorPicker.h"
#include "ui/ComboWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Edits hold whole values: a data text may be long, and nothing is cut.
constexpr int kEditCapacity = 1 << 16;
// In pixels, as is the margin below; both pass through Sy before use.
constexpr float kWheelStep = 30.0f;
// Left free above the first row, and counted again below the last one by ContentExtent.
constexpr float kTopMargin = 5.0f;

// Layout numbers here are pixels; Sx and Sy turn them into the units that widgets are created and
// moved in.
float Sx(float px)
{
    return px * UiPixelWidth();
}

float Sy(float px)
{
    return px * UiPixelHeight();
}

// The word sits in a child of a placeholder root, and HandleAction compares such words with the
// name of the node it is given. A fresh tree is built for each call, so two widgets set up here do
// not share an action node.
DataNode* OneWordAction(const char* word)
{
    auto* node = new DataNode("__none__");
    node->AppendChild(new DataNode(word));
    return node;
}

// A sibling by the edit's rule: of any name, or of the node's own name.
DataNode* SiblingOf(const DataNode* node, bool forward, bool byPosition)
{
    // With siblings a, b, a, stepping forward from the first a gives b by position but the second
    // a by name. Null means there is no such sibling, and Rebuild uses that to disable a button.
    if (!node)
        return nullptr;
    if (byPosition)
        return forward ? node->Next() : node->Prev();
    return forward ? node->FindNextSibling(node->Name()) : node->FindPrevSibling(node->Name());
}

}  // namespace

AttributeWindowWidget::AttributeWindowWidget() = default;

// Sends the live rows and views through the same retired lists as a rebuild, so FlushRetired is
// the one place that deletes them.
AttributeWindowWidget::~AttributeWindowWidget()
{
    for (Widget* widget : rows) {
        DetachWidget(widget);
        retiredWidgets.push_back(widget);
    }
    rows.clear();
    retiredViews.insert(retiredViews.end(), views.begin(), views.end());
    views.clear();
    FlushRetired();
}

// ---- Deferred deletion -------------------------------------------------------------------

void AttributeWindowWidget::FlushRetired()
{
    // The lists are swapped into locals first, so the members are already empty while destructors
    // run and anything retired meanwhile waits for the next flush. Views go before the widgets.
    std::vector<DataView*> oldViews;
    oldViews.swap(retiredViews);
    for (DataView* view : oldViews)
        delete view;
    std::vector<Widget*> oldWidgets;
    oldWidgets.swap(retiredWidgets);
    WindowManager* manager = GetUiWindowManager();
    for (Widget* widget : oldWidgets) {
        // The window manager may still hold this widget as its active anchor; that is dropped
        // first, or it would keep a pointer to a deleted widget.
        if (manager && manager->GetActiveAnchor() == widget)
            manager->SetActiveAnchor(nullptr, nullptr);
        delete widget;
    }
}

// Empties the window without committing the views, so a caller that wants pending edits kept runs
// CommitAll first, as Refresh does. scrollOffset is left alone because Rebuild reads it beforehand
// and restores it afterwards.
void AttributeWindowWidget::Clear()
{
    // Y grows upwards, so rows are laid out by lowering cursorY from the window's height. cursorY
    // is in scaled units, while cursorX, indent and titleX stay in pixels and are scaled at each
    // use.
    cursorY = GetHeight() - Sy(kTopMargin);
    cursorX = 0.0f;
    indent = 0.0f;
    // These point at row widgets about to be retired, and HandleAction compares against them, so
    // they must not outlive the rows.
    nextButton = nullptr;
    prevButton = nullptr;
    upButton = nullptr;
    // The widget whose action asked for this may still be on the call stack: the old rows are
    // taken out of the window now and deleted once every action has returned.
    for (Widget* widget : rows) {
        DetachWidget(widget);
        retiredWidgets.push_back(widget);
    }
    rows.clear();
    retiredViews.insert(retiredViews.end(), views.begin(), views.end());
    views.clear();
}

void AttributeWindowWidget::DrawContent()
{
    // A widget's own action may have retired that widget, so nothing is deleted while a mouse or
    // action call is still on the stack.
    if (actionDepth == 0)
        FlushRetired();
    // PopClip is reached only after a successful push, which keeps the two balanced.
    if (!PushClip(0.0f, 0.0f, 0.0f, 0.0f))
        return;
    WindowWidget::DrawContent();
    PopClip();
}

void AttributeWindowWidget::Update(std::uint32_t elapsedMs)
{
    // The same flush as in DrawContent, so retired rows are freed by whichever of the two runs
    // first.
    if (actionDepth == 0)
        FlushRetired();
    WindowWidget::Update(elapsedMs);
}

// Row positions are computed from the window's height, so a new size needs fresh rows rather than
// moved ones.
void AttributeWindowWidget::Layout()
{
    Rebuild();
}

// ---- Row operations ----------------------------------------------------------------------

void AttributeWindowWidget::Place(Widget* widget, float x0, float y0, float x1, float y1)
{
    // The window owns the widget from here on. Coordinates are for a scroll offset of zero:
    // Rebuild places the rows first and shifts them together at the end, so a row placed after
    // that shift would be off by scrollOffset.
    rows.push_back(widget);
    AttachChild(widget, false);
    widget->Create(x0, y0, x1, y1);
}

LabelWidget* AttributeWindowWidget::AddHeader(const char* text)
{
    // Takes 25 pixels for the title and 3 for the gap below it. The title ends at 153, so titleX
    // starts the header buttons at 156.
    cursorY -= Sy(25.0f);
    auto* label = new LabelWidget();
    Place(label, Sx(10.0f), cursorY, Sx(153.0f), cursorY + Sy(25.0f));
    label->SetFont("attribute_header");
    label->SetText(Utf8ToUtf16(text ? text : "", 100));
    cursorY -= Sy(3.0f);
    titleX = 156.0f;
    return label;
}

ButtonWidget* AttributeWindowWidget::PlaceSmallButton(float& x, const char* text)
{
    // The row above the cursor has already left its 3-pixel gap, so adding 3 to cursorY lands on
    // that row's bottom edge. Each button is 34 wide plus a gap of 3, so header buttons start at
    // 156, 193 and 230.
    auto* button = new ButtonWidget();
    Place(button, Sx(x), cursorY + Sy(3.0f), Sx(x + 34.0f), cursorY + Sy(19.0f));
    button->SetFont("attribute_small");
    button->SetBorderStyle("raised");
    button->SetAlign(kAlignCenter);
    button->SetText(Utf8ToUtf16(text ? text : ""));
    x += 37.0f;
    return button;
}

ButtonWidget* AttributeWindowWidget::AddHeaderButton(const char* text)
{
    return PlaceSmallButton(titleX, text);
}

LabelWidget* AttributeWindowWidget::AddLabel(const char* text)
{
    // Starts a new line of 20 pixels plus a 3-pixel gap. The label ends at indent + 110, and
    // cursorX is left at indent + 113 for the small buttons or check that share its line.
    cursorY -= Sy(20.0f);
    auto* label = new LabelWidget();
    Place(label, Sx(indent + 20.0f), cursorY, Sx(indent + 110.0f), cursorY + Sy(20.0f));
    label->SetText(Utf8ToUtf16(text ? text : "", 100));
    cursorY -= Sy(3.0f);
    cursorX = indent + 113.0f;
    return label;
}

ButtonWidget* AttributeWindowWidget::AddSmallButton(const char* text)
{
    return PlaceSmallButton(cursorX, text);
}

CheckWidget* AttributeWindowWidget::AddCheck()
{
    // Spans the same 20 pixels of height as the label before it and leaves cursorY alone, so
    // AddLabel has to come first.
    auto* check = new CheckWidget();
    Place(check, Sx(cursorX), cursorY + Sy(3.0f), Sx(cursorX + 20.0f), cursorY + Sy(23.0f));
    cursorX += 23.0f;
    return check;
}

ComboWidget* AttributeWindowWidget::AddCombo()
{
    // Takes a line of its own, 23 pixels plus the gap, starting at indent + 60. AddEdit uses the
    // same box, so AddSideButton and AddUnitsLabel fit beside either one.
    cursorY -= Sy(23.0f);
    auto* combo = new ComboWidget();
    Place(combo, Sx(indent + 60.0f), cursorY, Sx(indent + 220.0f), cursorY + Sy(23.0f));
    const float grey[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    combo->SetBackgroundColor(grey);
    combo->SetBorderStyle("default");
    combo->SetText(u"");  // its text front, which the rows colour
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    combo->SetColorRGBA(black);
    // The drop-down list takes the combo's own font, so its items match the closed box.
    combo->GetDropDown()->GetList()->SetFontObject(combo->GetFont());
    cursorY -= Sy(3.0f);
    return combo;
}

EditWidget* AttributeWindowWidget::AddEdit()
{
    cursorY -= Sy(23.0f);
    auto* edit = new EditWidget();
    Place(edit, Sx(indent + 60.0f), cursorY, Sx(indent + 220.0f), cursorY + Sy(23.0f));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    edit->SetBackgroundColor(white);
    edit->SetBorderStyle("sunken");
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    edit->SetColorRGBA(black);
    edit->SetMaxLength(kEditCapacity);
    // The two words take different paths in HandleAction: "editModified" is passed straight up to
    // the host, while "attrModified" is offered to the views, which find their row by the source
    // widget.
    edit->SetChangedAction(OneWordAction("editModified"));
    edit->SetCommitAction(OneWordAction("attrModified"));
    cursorY -= Sy(3.0f);
    return edit;
}

ButtonWidget* AttributeWindowWidget::AddSideButton(const char* text)
{
    // Sits on the line that AddCombo or AddEdit has just finished, 3 pixels right of its edge at
    // indent + 220. The box spans cursorY + 3 to cursorY + 26, so the button from 5 to 25 lies
    // within it.
    auto* button = new ButtonWidget();
    Place(button, Sx(indent + 223.0f), cursorY + Sy(5.0f), Sx(indent + 243.0f), cursorY + Sy(25.0f));
    button->SetBorderStyle("raised");
    button->SetAlign(kAlignCenter);
    button->SetText(Utf8ToUtf16(text ? text : ""));
    return button;
}

LabelWidget* AttributeWindowWidget::AddUnitsLabel(const char* text)
{
    // A field without units gets no widget, so callers must expect null.
    if (!text || !*text)
        return nullptr;
    auto* label = new LabelWidget();
    Place(label, Sx(indent + 223.0f), cursorY + Sy(5.0f), Sx(indent + 255.0f), cursorY + Sy(24.0f));
    label->SetText(Utf8ToUtf16(text));
    return label;
}

ColorSwatch* AttributeWindowWidget::AddColorSwatch()
{
    cursorY -= Sy(23.0f);
    auto* swatch = new ColorSwatch();
    Place(swatch, Sx(indent + 60.0f), cursorY, Sx(indent + 108.0f), cursorY + Sy(23.0f));
    swatch->SetBorderStyle("raised");
    swatch->SetClickMode(ButtonWidget::kClickOnPress);
    cursorY -= Sy(3.0f);
    return swatch;
}

void AttributeWindowWidget::AddSliderRow(float minimum, float maximum, NumberSlider*& slider, EditWidget*& edit)
{
    // The line is only as tall as the slider, 16 pixels. The edit to its right shares the bottom
    // edge but is 23 tall, so it reaches 7 pixels higher, into the space of the line above.
    cursorY -= Sy(16.0f);
    slider = new NumberSlider();
    Place(slider, Sx(indent + 60.0f), cursorY, Sx(indent + 200.0f), cursorY + Sy(16.0f));
    slider->SetBorderStyle("none");
    slider->SetRange(minimum, maximum);
    edit = new EditWidget();
    Place(edit, Sx(indent + 206.0f), cursorY, Sx(indent + 256.0f), cursorY + Sy(23.0f));
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    edit->SetBackgroundColor(white);
    edit->SetBorderStyle("default");
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    edit->SetColorRGBA(black);
    edit->SetMaxLength(kEditCapacity);
    edit->SetChangedAction(OneWordAction("editModified"));
    edit->SetCommitAction(OneWordAction("attrModified"));
    cursorY -= Sy(3.0f);
}

void AttributeWindowWidget::Outdent()
{
    // Stops at zero, so an extra call cannot push rows off the left side.
    indent = std::max(0.0f, indent - 10.0f);
}

// ---- Rows by schema ----------------------------------------------------------------------

void AttributeWindowWidget::AddView(DataView* view)
{
    if (!view)
        return;
    // Listed before Build runs, so any view that Build adds comes after this one in commit and
    // action order.
    views.push_back(view);
    view->Build();
}

void AttributeWindowWidget::AddType(DataNode* data, DataNode* typeExpr)
{
    // Picks rows by the name of the type expression's node. An "instance" is looked up by name and
    // handled again as the type it refers to; when that lookup fails, no rows are added.
    if (!data || !typeExpr)
        return;
    const std::string& kind = typeExpr->NameString();
    if (kind == "struct") {
        AddStructFields(data, typeExpr);
    } else if (kind == "class") {
        AddClass(data, typeExpr);
    } else if (kind == "map") {
        AddMap(data, typeExpr);
    } else if (kind == "instance") {
        if (DataNode* type = FindSchemaType(typeExpr->Value("")))
            AddType(data, type);
    } else if (kind == "string" || kind == "number") {
        // A plain string or number is stored as the name of the node's first child. An empty child
        // is added when there is none, so showing the row can itself add a node to the data.
        DataNode* value = data->FirstChild();
        if (!value) {
            value = new DataNode("");
            data->AppendChild(value);
        }
        auto* view = new TextView(this, value);
        // Not passed through AddView, because that would call Build, and this view makes its row
        // with CreateRow instead.
        views.push_back(view);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        view->CreateRow("string", black, nullptr);
    } else {
        LogError("Unhandled typeName in AddType: %s", kind.c_str());
    }
}

void AttributeWindowWidget::AddStructFields(DataNode* data, DataNode* typeExpr)
{
    for (DataNode* field = typeExpr->FirstChild(); field; field = field->Next()) {
        if (std::strcmp(field->Name(), "field") == 0)
            AddField(data, typeExpr, field);
    }
}

void AttributeWindowWidget::AddField(DataNode* owner, DataNode* container, DataNode* field)
{
    // Fields that are hidden, have no type or name an unknown type produce no row and no message.
    // A kind that matches none of the cases below is skipped in the same way.
    if (!owner || !field)
        return;
    if (field->FindChild("hidden"))
        return;
    const char* typeName = field->GetString("type", nullptr);
    DataNode* type = typeName ? FindSchemaType(typeName) : nullptr;
    if (!type)
        return;
    const std::string& kind = type->NameString();
    DataView* view = nullptr;
    // The first match wins, so the order matters: UI hints come before "repeatable", and that
    // comes before the type. A repeatable color field therefore becomes a list rather than a
    // single swatch, and "color" is matched by type name before its kind is looked at.
    if (FindUiHint(field, "string"))
        view = new DataStringAttribute(this, owner, container, field);
    else if (FindUiHint(field, "slider"))
        view = new SliderAttribute(this, owner, container, field);
    else if (field->FindChild("repeatable"))
        view = new RepeatableAttribute(this, owner, container, field);
    else if (std::strcmp(typeName, "color") == 0)
        view = new ColorAttribute(this, owner, container, field);
    else if (kind == "data")
        view = new DataStringAttribute(this, owner, container, field);
    else if (kind == "map")
        view = new MapAttribute(this, owner, container, field);
    else if (kind == "number" || kind == "string" || kind == "idRef")
        view = new TextAttribute(this, owner, container, field);
    else if (kind == "dataRef" || kind == "enum" || kind == "variant")
        view = new ChoiceAttribute(this, owner, container, field);
    else if (kind == "struct" || kind == "class")
        view = new InstanceAttribute(this, owner, container, field);
    else if (kind == "void")
        view = new VoidAttribute(this, owner, container, field);
    else if (kind == "file")
        view = new FileAttribute(this, owner, container, field);
    else if (kind == "bool")
        view = new BoolAttribute(this, owner, container, field);
    if (view)
        AddView(view);
}

void AttributeWindowWidget::AddClass(DataNode* data, DataNode* typeExpr)
{
    AddView(new ClassAttribute(this, data, typeExpr));
    AddClassFields(data, typeExpr);
}

void AttributeWindowWidget::AddClassFields(DataNode* data, DataNode* typeExpr)
{
    // The class is resolved from the data as well as the type. When that fails, a label stands in
    // for the fields.
    SchemaClass* cls = ResolveInstanceClass(data, typeExpr);
    if (!cls) {
        AddLabel("Bad Data");
        return;
    }
    // Collected from the resolved class up to its root, then walked backwards so inherited fields
    // come first: for C derived from B derived from A, the rows run A, B, C. Each field is passed
    // with the class node that declares it.
    std::vector<SchemaClass*> chain;
    for (SchemaClass* c = cls; c; c = c->GetBase())
        chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        DataNode* declaring = (*it)->GetNode();
        for (DataNode* field = declaring ? declaring->FirstChild() : nullptr; field; field = field->Next()) {
            if (std::strcmp(field->Name(), "field") == 0)
                AddField(data, declaring, field);
        }
    }
}

void AttributeWindowWidget::AddMap(DataNode* data, DataNode* typeExpr)
{
    const char* keyType = typeExpr->GetString("key", nullptr);
    // Without a known key type the map gets no row.
    if (!keyType || !FindSchemaType(keyType))
        return;
    AddView(new MapView(this, data, typeExpr));
}

// ---- Edits -------------------------------------------------------------------------------

bool AttributeWindowWidget::PushEdit(const EditDesc& desc)
{
    // Runs before the checks, so the current rows are committed even when the push is then
    // refused.
    CommitAll();
    if (!desc.data) {
        LogError("PushEdit called with desc.data set to NULL.");
        return false;
    }
    if (desc.typeName.empty()) {
        LogError("PushEdit called with an empty desc.typeName.");
        return false;
    }
    DataNode* typeExpr = FindSchemaType(desc.typeName.c_str());
    if (!typeExpr) {
        LogError("Unable to find type: '%s'", desc.typeName.c_str());
        return false;
    }
    EditFrame frame;
    // Copies just the caller's part of the frame; the window's own fields are filled in below.
    static_cast<EditDesc&>(frame) = desc;
    frame.typeExpr = typeExpr;
    // This is the offset of the edit being covered, stored in the frame that covers it. PopEdit
    // reads it from there.
    frame.savedScroll = scrollOffset;
    frame.dataPath = desc.data->PathName();
    frame.typePath = typeExpr->PathName();
    edits.push_back(frame);
    // Done before Refresh, so the rows are built from the data as the fixup leaves it.
    SchemaFixup(desc.data, desc.data->FirstChild(), typeExpr);
    scrollOffset = 0.0f;
    Refresh();
    return true;
}

void AttributeWindowWidget::PopEdit()
{
    // The bottom edit cannot be popped; ClearEdits is the way to empty the stack.
    if (edits.size() < 2)
        return;
    CommitAll();
    // Read before the frame goes. Rebuild treats scrollOffset as the position to return to, so
    // setting it here brings back the lower edit's view.
    scrollOffset = edits.back().savedScroll;
    edits.pop_back();
    Refresh();
}

void AttributeWindowWidget::NavigateSibling(bool forward)
{
    if (edits.empty())
        return;
    EditFrame& frame = edits.back();
    DataNode* sibling = SiblingOf(frame.data, forward, frame.navigateByPosition);
    if (!sibling)
        return;
    std::string key;
    std::string name;
    int index = 0;
    // By position, the parent's path is the key and the name is built from it: the sibling at
    // index 3 under "a" is reported as "a.[3]".
    if (frame.navigateByPosition) {
        key = sibling->Parent() ? sibling->Parent()->PathName() : std::string();
        index = DataNode::SiblingIndex(sibling);
        name = key + ".[" + std::to_string(index) + "]";
    } else {
        // By name, the key is the path without a trailing index, so "a.b[2]" is remembered under
        // "a.b". The index is the number of earlier siblings with the same name.
        name = sibling->PathName();
        key = name;
        if (!key.empty() && key.back() == ']') {
            const std::size_t open = key.rfind('[');
            if (open != std::string::npos)
                key.erase(open);
        }
        for (DataNode* p = sibling->FindPrevSibling(sibling->Name()); p; p = p->FindPrevSibling(p->Name()))
            ++index;
    }
    RememberIndex(key, index);
    CommitAll();
    SendNotification("attrSelected %s %s", name, frame.typeName);
    EditFrame& current = edits.back();
    current.data = sibling;
    current.dataPath = sibling->PathName();
    Refresh();
}

void AttributeWindowWidget::Refresh()
{
    // The views still belong to the edit shown until now, even when the stack has just changed,
    // and this is the last chance to commit them before Rebuild drops them. PushEdit and PopEdit
    // have committed already, so a view's Commit must bear being run twice.
    if (!edits.empty()) {
        CommitAll();
        SendNotification("attrEdit %s", edits.back().typeName);
    }
    Rebuild();
}

void AttributeWindowWidget::Rebuild()
{
    // The rows are laid out as if unscrolled, so the old offset is kept aside and applied at the
    // end.
    const float previous = scrollOffset;
    Clear();
    if (edits.empty()) {
        scrollOffset = 0.0f;
        UpdateScrollRange();
        return;
    }
    const EditFrame& frame = edits.back();
    AddHeader(frame.title.c_str());
    if (edits.size() >= 2) {
        upButton = AddHeaderButton("Up");
        upButton->SetAction(OneWordAction("up"));
    }
    if (frame.navigate) {
        DataNode* next = SiblingOf(frame.data, true, frame.navigateByPosition);
        DataNode* prev = SiblingOf(frame.data, false, frame.navigateByPosition);
        if (next || prev) {
            // Both buttons appear as soon as one sibling exists, with the missing direction
            // disabled. They carry no action word; HandleAction knows them by pointer.
            prevButton = AddHeaderButton("Prev");
            prevButton->SetEnabled(prev != nullptr);
            nextButton = AddHeaderButton("Next");
            nextButton->SetEnabled(next != nullptr);
        }
    }
    if (frame.valueRow) {
        auto* view = new TextView(this, frame.data);
        views.push_back(view);
        const float yellow[3] = {0.8f, 0.8f, 0.2f};
        view->CreateRow(frame.valueRowLabel.empty() ? "Value" : frame.valueRowLabel.c_str(), yellow, nullptr);
    }
    AddType(frame.data, frame.typeExpr);
    // Listeners get the new range before ScrollBy sends them the origin. The offset is zeroed to
    // match the freshly placed rows, and ScrollBy then clamps the old one, so a shorter column
    // ends up at its own limit.
    UpdateScrollRange();
    scrollOffset = 0.0f;
    ScrollBy(previous);
}

bool AttributeWindowWidget::OpenEdit(DataNode* node, const char* typeName, const char* title)
{
    // A null type name becomes an empty one, which PushEdit logs and refuses.
    EditDesc desc;
    desc.data = node;
    desc.typeName = typeName ? typeName : "";
    desc.title = title ? title : "";
    return PushEdit(desc);
}

void AttributeWindowWidget::ClearEdits()
{
    // The stack is emptied first, so Rebuild takes its early exit and reads no node.
    edits.clear();
    scrollOffset = 0.0f;
    Rebuild();
}

// ---- Commit and notifications ------------------------------------------------------------

void AttributeWindowWidget::CommitAll()
{
    // A commit may take a key out and put it back: index, as the vector does not change here.
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i]->Commit();
}

void AttributeWindowWidget::SendNotification(const char* format, const std::string& a, const std::string& b)
{
    // Both strings are always passed; a format with a single %s leaves the second unused.
    SendAction(format, a.c_str(), b.c_str());
}

void AttributeWindowWidget::NotifyModified()
{
    CommitAll();
    SendAction("attrModified");
}

void AttributeWindowWidget::NotifyNodeModified(DataNode* node)
{
    // The path is read after the commit, so it includes a rename that the commit made.
    CommitAll();
    if (node)
        SendNotification("attrModified %s", node->PathName());
    else
        SendAction("attrModified");
}

void AttributeWindowWidget::NotifySelected(const std::string& path, const std::string& typeName)
{
    CommitAll();
    SendNotification("attrSelected %s %s", path, typeName);
}

int AttributeWindowWidget::GetRememberedIndex(const std::string& key) const
{
    // An unknown key gives 0, the first item.
    auto it = rememberedIndexes.find(key);
    return it == rememberedIndexes.end() ? 0 : it->second;
}

// ---- Input -------------------------------------------------------------------------------

bool AttributeWindowWidget::HandleMouse(const InputEvent& event)
{
    if (event.type == InputEvent::kWheel) {
        // Turning the wheel up lowers the offset, back towards the first row.
        ScrollBy(event.wheel > 0 ? -Sy(kWheelStep) : Sy(kWheelStep));
        return true;
    }
    // A counter rather than a flag, as a click handled here can lead into HandleAction: the inner
    // call brings it from 2 back to 1, and the flush stays blocked until the outer one returns.
    ++actionDepth;
    const bool handled = WindowWidget::HandleMouse(event);
    --actionDepth;
    return handled;
}

bool AttributeWindowWidget::HandleAction(Widget* source, DataNode* action)
{
    // The null test matters: the button pointers are null when the title line has no Prev/Next,
    // and an action without a source would otherwise match them. A disabled button's action is
    // consumed without effect.
    if (source && (source == nextButton || source == prevButton)) {
        if (source->IsEnabled())
            NavigateSibling(source == nextButton);
        return true;
    }
    const char* word = action ? action->Name() : "";
    if (std::strcmp(word, "up") == 0) {
        PopEdit();
        return true;
    }
    if (std::strcmp(word, "scroll") == 0) {
        ScrollBy(static_cast<float>(std::atof(action->ChildName(0, "0"))));
        return true;
    }
    if (std::strcmp(word, "requestSize") == 0) {  // a linked scroll bar asks for the range
        UpdateScrollRange();
        return true;
    }
    if (std::strcmp(word, "editModified") == 0) {
        SendAction("editModified");
        return true;
    }
    ++actionDepth;
    bool handled = false;
    // A view's action may rebuild: the old views stay alive (retired) until the next frame.
    const std::vector<DataView*> current = views;
    for (DataView* view : current) {
        // Views are asked in creation order and see the source widget, not the action word. The
        // first one to claim it ends the search.
        if (view->HandleWidgetAction(source)) {
            handled = true;
            break;
        }
    }
    --actionDepth;
    return handled;
}

// ---- Scrolling ---------------------------------------------------------------------------

float AttributeWindowWidget::ContentExtent() const
{
    // cursorY stays where the layout left it while scrolling moves the widgets, so the extent does
    // not change with the offset. At a scale of 1, a height of 300 and a cursor at -100 give 405.
    return GetHeight() - cursorY + Sy(kTopMargin);
}

void AttributeWindowWidget::ScrollBy(float delta)
{
    // With that extent of 405 in a window of 300, the range is 105: from offset 90, a delta of 30
    // stops at 105 and the rows move up by 15. Content that fits has a range of 0.
    const float range = std::max(0.0f, ContentExtent() - GetHeight());
    const float offset = std::clamp(scrollOffset + delta, 0.0f, range);
    const float change = offset - scrollOffset;
    scrollOffset = offset;
    if (change != 0.0f) {
        for (Widget* widget : rows)
            widget->Move(0.0f, change);
    }
    // Sent even when nothing moved, so a listener hears the origin after every rebuild that shows
    // an edit. The node lives on the stack and is gone once the call returns.
    DataNode node("__none__");
    node.ParseTextf("setOrigin %f", static_cast<double>(scrollOffset));
    NotifyListeners(&node);
}

void AttributeWindowWidget::UpdateScrollRange()
{
    // Reports the full extent as the range, not the smaller distance that ScrollBy allows.
    DataNode node("__none__");
    node.ParseTextf("setSize (pageSize %f, range %f)", static_cast<double>(GetHeight()),
                    static_cast<double>(ContentExtent()));
    NotifyListeners(&node);
}
