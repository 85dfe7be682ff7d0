/*
 * Turns child windows into pages with a row of tab buttons along the top or bottom edge, showing
 * one page at a time. Eval reads the style and lets AddTab pair each "tab" node with an existing
 * child; SelectTab then does all the switching. A click on a tab arrives through HandleAction,
 * while ClickTab does the same from code. The selected button is grown by the four extend values
 * and shrunk by the same amounts when it loses the selection, so these values must not change
 * between the two steps.
 */
#include "ui/TabbedWindowWidget.h"

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "ui/AnchorGrid.h"
#include "ui/BorderDrawable.h"
#include "ui/ButtonWidget.h"
#include "ui/ImageDrawable.h"
#include "ui/TextDrawable.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTabTextAlign = TextDrawable::kAlignCenter | TextDrawable::kAlignBottom;      // 66
constexpr int kSelectedTextAlign = TextDrawable::kAlignCenter | TextDrawable::kAlignMiddle;  // 34

float AttributeFloat(DataNode* node, const char* key, float fallback)
{
    // The fallback serves only a missing attribute; text that is not a number gives 0.
    const char* text = GetWidgetAttributeText(node, key, nullptr);
    return text ? static_cast<float>(std::atof(text)) : fallback;
}

void SetLabelAlign(ButtonWidget* button, int align)
{
    if (WidgetDrawable* front = button->GetFront(); front && front->GetKind() == WidgetDrawable::kText)
        static_cast<TextDrawable*>(front)->SetAlign(align);
}

}  // namespace

TabbedWindowWidget::TabbedWindowWidget()
{
    const float active[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    const float normal[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // Plain grey defaults, kept unless the style supplies its own. The window holds a reference to
    // both until its destructor.
    activeTabBackground = new ColorDrawable(active);
    normalTabBackground = new ColorDrawable(normal);
}

TabbedWindowWidget::~TabbedWindowWidget()
{
    SafeRelease(activeTabBackground);
    SafeRelease(normalTabBackground);
}

void TabbedWindowWidget::Eval(DataNode* node)
{
    // The base reads the children first, because AddTab looks the pages up among the widgets that
    // already exist.
    WindowWidget::Eval(node);
    DataNode* style = node ? GetWidgetAttribute(node, "tabStyle") : nullptr;
    if (!style)
        return;
    tabAtTop = std::strcmp(GetWidgetAttributeText(style, "position", "topMost"), "topMost") == 0;
    extendLeft = style->GetFloat("extend.left", 0.0f);
    extendRight = style->GetFloat("extend.right", 0.0f);
    extendBottom = style->GetFloat("extend.bottom", 1.0f);
    extendTop = style->GetFloat("extend.top", 1.0f);
    if (DataNode* active = GetWidgetAttribute(style, "active")) {
        if (WidgetDrawable* drawable = CreateDrawable(active)) {
            // The old drawable is released only once a new one was made, so a node that yields
            // none keeps the previous background.
            SafeRelease(activeTabBackground);
            activeTabBackground = drawable;
        }
    }
    if (DataNode* normal = GetWidgetAttribute(style, "normal")) {
        if (WidgetDrawable* drawable = CreateDrawable(normal)) {
            SafeRelease(normalTabBackground);
            normalTabBackground = drawable;
        }
    }
    const float lineHeight = font ? font->GetLineHeight() : 0.0f;
    // The default tab is ten line heights wide and 1.2 high: a font with a line height of 20 gives
    // 200 by 24. Without a font both defaults are 0.
    const float width = style->GetFloat("size.width", 10.0f * lineHeight);
    const float height = style->GetFloat("size.height", 1.2f * lineHeight);
    const float startMargin = AttributeFloat(style, "startMargin", 0.0f);
    const float margin = AttributeFloat(style, "margin", 0.0f);
    for (DataNode* tab = style->FirstChild(); tab; tab = tab->Next()) {
        if (std::strcmp(tab->Name(), "tab") == 0)
            AddTab(startMargin, margin, width, height, tab);
    }
    if (!tabs.empty() && selectedTab != 0)
        SelectTab(0);
}

void TabbedWindowWidget::AddTab(float startMargin, float margin, float width, float height, DataNode* node)
{
    Widget* page = FindWidget(node->GetString("windowId", ""));
    // A tab without a page is skipped, so tab indices count the tabs made, not the nodes. The
    // window cannot be its own page, since it would be resized as one.
    if (!page || page == this)
        return;
    const float rowY0 = GetHeight() - height;
    // Each tab starts after the ones before it: with a start margin of 4, a margin of 2 and widths
    // of 100, the third starts at 4 + 2 * 102 = 208.
    float x0 = startMargin;
    for (const Tab& tab : tabs)
        x0 += tab.button->GetWidth() + margin;
    Rect r(x0, 0.0f, x0 + width, 0.0f);
    // The page gets the height the row leaves. In a window 200 high with tabs of 24 at the top and
    // extends of 1, the page spans 0 to 176 and the button 176 to 199; selecting it makes that 175
    // to 200, overlapping the page's edge.
    if (tabAtTop) {
        page->SetBounds(0.0f, 0.0f, GetWidth(), rowY0);
        r.min.y = rowY0;
        r.max.y = rowY0 + height - extendTop;
    } else {
        page->SetBounds(0.0f, height, GetWidth(), GetHeight());
        r.min.y = extendBottom;
        r.max.y = height;
    }
    if (BorderDrawable* pageBorder = page->GetBorder())
        pageBorder->SetNoFocusFrame(true);

    auto* button = new ButtonWidget();
    AddChild(button, false);
    button->SetName(node->GetString("id", ""));
    button->Create(r.min.x, r.min.y, r.max.x, r.max.y);
    button->SetPassthruMouseEvent(IsPassthruMouseEvent());
    if (BorderDrawable* pageBorder = page->GetBorder()) {
        // The button gets its own copy of the page's border, because the attached side is set on
        // the copy and must not alter the page.
        auto* clone = static_cast<BorderDrawable*>(pageBorder->Clone());
        clone->SetNoFocusFrame(true);
        clone->SetAttached(tabAtTop ? "bottom" : "top");
        button->SetBorder(clone);
        clone->Release();
    }
    std::u16string text;
    ExpandStringVariables(&text, node->GetString("text", ""));
    auto* front = new TextDrawable(font, page->GetColor(), text, kTabTextAlign);
    button->SetFront(front);
    front->Release();
    button->SetBackground(normalTabBackground);
    // Cloned so that the button does not share the action with the definition tree.
    if (DataNode* tabAction = node->FindChild("action"))
        button->SetAction(tabAction->Clone());
    button->SetMargin(0.0f, extendBottom);
    tabs.push_back(Tab{button, page});
}

void TabbedWindowWidget::SelectTab(int n)
{
    if (n < 0 || n >= GetTabCount())
        return;
    // Undoes the growth of the last selection before any new growth. Selecting the current tab
    // again therefore shrinks and regrows it to the same size.
    if (const Tab* old = GetTab(selectedTab)) {
        Rect& b = old->button->GetBounds();
        old->button->SetBounds(b.min.x + extendLeft, b.min.y + extendBottom, b.max.x - extendRight, b.max.y - extendTop);
        SetLabelAlign(old->button, kTabTextAlign);
        old->page->SetState(kStateNormal);
    }
    for (int i = 0; i < GetTabCount(); ++i) {
        if (i == n)
            continue;
        tabs[i].button->SetBackground(normalTabBackground);
        tabs[i].button->SetColorRGBA(bgColor);
        tabs[i].button->SetGlowEnabled(true);
        tabs[i].page->SetVisible(false);
    }
    Tab& tab = tabs[n];
    const Rect b = tab.button->GetBounds();
    tab.button->SetBounds(b.min.x - extendLeft, b.min.y - extendBottom, b.max.x + extendRight, b.max.y + extendTop);
    tab.button->SetBackground(activeTabBackground);
    tab.button->SetColorRGBA(fgColor);
    tab.button->SetGlowEnabled(false);
    SetLabelAlign(tab.button, kSelectedTextAlign);
    WidgetDrawable* pageBackground = tab.page->GetBackground();
    // A tabbed background needs to know where the button meets the page. The strip is measured
    // from the already grown button, relative to the page's left edge, so this has to follow the
    // SetBounds above.
    if (pageBackground && pageBackground->GetKind() == WidgetDrawable::kTabbedImage) {
        const Rect& button = tab.button->GetBounds();
        const Rect& page = tab.page->GetBounds();
        const float x = button.min.x - page.min.x;
        const float y = tabAtTop ? page.Height() - extendBottom : page.min.y;
        static_cast<TabbedImageDrawable*>(pageBackground)
            ->SetTab(Rect(x, y, x + button.Width(), y + extendBottom), tabAtTop);
    }
    tab.page->SetVisible(true);
    tab.page->SetState(kStateOver);
    if (tab.page->IsWindow()) {
        auto* window = static_cast<WindowWidget*>(tab.page);
        window->Show();
        // A page with an anchor grid gets its entry widget made the active anchor, so keyboard
        // movement starts inside the page now shown.
        if (AnchorGrid* grid = window->GetAnchorGrid()) {
            WindowManager* manager = GetUiWindowManager();
            if (Widget* entry = grid->FindEntryWidget(AnchorGrid::kNoDirection); entry && manager)
                manager->SetActiveAnchor(entry, grid);
        }
    }
    // Stored last, because the code above still needs the previous index to restore the old tab.
    selectedTab = n;
}

void TabbedWindowWidget::SelectTabIfChanged(int n)
{
    // Skips the current tab, which SelectTab itself would show and activate again.
    if (n >= 0 && n < GetTabCount() && n != selectedTab)
        SelectTab(n);
}

void TabbedWindowWidget::ClickTab(int n)
{
    if (n < 0 || n >= GetTabCount() || n == selectedTab)
        return;
    // A tab with its own action only fires it here; the switch is then left to whoever handles
    // that action, such as HandleAction below.
    if (tabs[n].button->GetAction())
        tabs[n].button->FireAction();
    else
        SelectTab(n);
}

void TabbedWindowWidget::SetTabVisible(int n, bool shown)
{
    // Only the button is affected: the page, the selection and the places of the other tabs stay
    // as they are.
    if (n >= 0 && n < GetTabCount())
        tabs[n].button->SetVisible(shown);
}

bool TabbedWindowWidget::HandleAction(Widget* source, DataNode*)
{
    for (int i = 0; i < GetTabCount(); ++i) {
        // The selected tab is left alone, so clicking it again does not reset its page's active
        // anchor.
        if (source == tabs[i].button && i != selectedTab) {
            SelectTab(i);
            break;
        }
    }
    // Reported as not handled even after a switch, so a tab's message is never claimed here.
    return false;
}
