/*
 * Builds a scrolling staff list from row templates in the window's own definition. Eval clones the
 * templates, measures the widgets the base class made from them, then deletes those widgets and
 * keeps only the distances. The Add calls then stack headers and rows downwards from the top by
 * lowering a shared cursor, so they must come in display order. DeleteChildren empties the list
 * and puts the cursor back for the next filling. If a template is missing or made no widget, the
 * Add calls do nothing.
 */
#include "screens/staff/AgencyListWindow.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "ui/ButtonWidget.h"
#include "ui/ClassFactory.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetData.h"

#include <string>

namespace {

// The template ids, in the order of the Template enumeration.
const char* const kTemplateIds[] = {"typeBgLabel",        "typeImgLabel",     "typeTxtLabel",  "noContentLabel",
                                    "contentSymbolLabel", "ownedSymbolLabel", "contentButton"};
// The picture sits this far below the header's top.
constexpr float kTypeImageOffset = 3.0f;

}  // namespace

AgencyListWindow::AgencyListWindow() = default;
AgencyListWindow::~AgencyListWindow() = default;

void AgencyListWindow::Eval(DataNode* node)
{
    ScrollWindowWidget::Eval(node);
    for (DataNode* child = node ? node->FirstChild() : nullptr; child; child = child->Next()) {
        const std::string& kind = child->NameString();
        const char* id = child->GetString("id", "");
        for (int t = 0; t < kTemplates; ++t) {
            const bool isButton = t == kContentButton;
            // Kind and id must both match, so a label named like the button template is passed
            // over. Of two matching children the later one replaces the earlier.
            if ((isButton ? kind == "button" : kind == "label") && std::string(id) == kTemplateIds[t])
                templates[t].reset(child->Clone());
        }
    }
    if (const char* colour = node ? node->GetString("installedColor", nullptr) : nullptr) {
        if (!ParseColor(colour, installedColor)) {
            LogError("AgencyListWindow(%s): installedColor does not parse; value=%s", GetName(), colour);
            // A negative alpha marks "no colour"; AddStaffRow tests for it and leaves the button's
            // own colour.
            installedColor[3] = -1.0f;
        }
    }
    // One line names every template the definition lacks.
    std::string missing;
    for (int t = 0; t < kTemplates; ++t) {
        if (!templates[t])
            missing += std::string(missing.empty() ? "" : ",") + kTemplateIds[t];
    }
    complete = missing.empty();
    if (!complete)
        LogError("AgencyListWindow(%s): missing row templates; ids=%s", GetName(), missing.c_str());
    if (complete) {
        const float height = GetHeight();
        // The bounds point into the sample widgets, so they are good only until the children are
        // deleted below.
        auto bounds = [this](Template t) -> const Rect* {
            Widget* widget = FindWidget(kTemplateIds[t]);
            return widget ? &widget->GetBounds() : nullptr;
        };
        const Rect* typeBg = bounds(kTypeBg);
        const Rect* noContent = bounds(kNoContent);
        const Rect* symbol = bounds(kContentSymbol);
        const Rect* button = bounds(kContentButton);
        if (typeBg && noContent && symbol && button) {
            // Y grows upwards, so gaps are measured from the top edge down. With a height of 300,
            // a header from 260 to 290 and a no-content row from 220 to 250, headerGap is 10,
            // headerHeight 30, rowGap (300 - 10 - 30) - 250 = 10 and rowHeight 30.
            headerGap = height - typeBg->max.y;
            headerHeight = typeBg->Height();
            rowGap = (height - headerGap - headerHeight) - noContent->max.y;
            rowHeight = noContent->Height();
            symbolOffset = button->max.y - symbol->max.y;
        } else {
            LogError("AgencyListWindow(%s): a row template made no widget", GetName());
            complete = false;
        }
    }
    // The samples have served for measuring and must not show as rows. The second call also sets
    // the cursor to the top for the first Add.
    WindowWidget::DeleteChildren();
    DeleteChildren();
}

void AgencyListWindow::DeleteChildren()
{
    ScrollWindowWidget::DeleteChildren();
    cursor = GetHeight();
}

// Makes one widget from a template, keeping its x range and height and moving its upper edge to
// the given y. Null when the template is absent or its class cannot be created.
Widget* AgencyListWindow::AddFromTemplate(Template which, float top)
{
    DataNode* templ = templates[which].get();
    if (!templ)
        return nullptr;
    Widget* widget = CreateWidget(templ->NameString());
    if (!widget)
        return nullptr;
    AddChild(widget, false);
    widget->Eval(templ);
    const Rect r = widget->GetBounds();
    widget->SetBounds(r.min.x, top - r.Height(), r.max.x, top);
    return widget;
}

void AgencyListWindow::AddTypeHeader(const char* typeName)
{
    if (!complete || !typeName)
        return;
    cursor -= headerGap;
    AddFromTemplate(kTypeBg, cursor);
    // The picture of the type replaces the template's background.
    char image[64];
    SafeSnprintf(image, sizeof image, "%sStaffImg", typeName);
    // The stored template itself is edited, so the background left by the previous header has to
    // be removed before the new one is appended. The removed node belongs to this code and is
    // deleted.
    DataNode* imageTemplate = templates[kTypeImg].get();
    if (DataNode* old = imageTemplate->RemoveChildNamed("background"))
        delete old;
    auto* background = new DataNode("background");
    auto* imageNode = new DataNode("image");
    imageNode->SetString("ref", image);
    background->AppendChild(imageNode);
    imageTemplate->AppendChild(background);
    AddFromTemplate(kTypeImg, cursor - kTypeImageOffset);
    // The cast gives null for a null widget too, so a text label that could not be made is simply
    // skipped.
    if (auto* text = dynamic_cast<LabelWidget*>(AddFromTemplate(kTypeTxt, cursor))) {
        text->SetText(LookupStringf("staff_%s", typeName));
        if (HasStringTableEntryf("staff_%s_desc", typeName))
            text->SetTooltipText(LookupStringf("staff_%s_desc", typeName), true, true);
    }
    // The cursor now stands at the header's lower edge, and the next row takes its own gap from
    // there: from 300 it goes to 290, then 260, and the row's top is at 250.
    cursor -= headerHeight;
}

void AgencyListWindow::AddNoContentRow()
{
    if (!complete)
        return;
    cursor -= rowGap;
    AddFromTemplate(kNoContent, cursor);
    cursor -= rowHeight;
}

void AgencyListWindow::AddStaffRow(int staffType, int staffId, const char16_t* name, bool hired)
{
    if (!complete)
        return;
    cursor -= rowGap;
    // Both symbols use the offset measured on the not-hired one, so the owned symbol's top lands
    // at the same height.
    AddFromTemplate(hired ? kOwnedSymbol : kContentSymbol, cursor - symbolOffset);
    auto* button = dynamic_cast<ButtonWidget*>(AddFromTemplate(kContentButton, cursor));
    if (button) {
        char action[64];
        // The button's action carries both numbers: type 2 and id 15 give "selectStaff 2 15".
        SafeSnprintf(action, sizeof action, "selectStaff %d %d", staffType, staffId);
        auto* node = new DataNode("__none__");
        node->ParseBuffer(action, StrLength(action));
        button->SetAction(node);
        button->SetText(name ? name : u"");
        // A hired member stays listed, but the button is disabled so it cannot be chosen again.
        if (hired) {
            button->SetEnabled(false);
            if (installedColor[3] >= 0.0f)
                button->SetFrontColor(installedColor);
        } else {
            button->SetSound(true, "sound.click");
        }
        // Each button gets an anchor row of its own in column 0, hired ones included.
        RegisterAnchor(button, ++anchorRow, 0, false);
    }
    // Lowered even when no button was made, so the rows that follow keep their spacing.
    cursor -= rowHeight;
}
