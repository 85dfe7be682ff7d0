/*
 * Maps a small sorted set of waiting guides onto three buttons. SetGuides stores the set and its
 * size; a click goes through HandleAction and NoticePosition to a position in that set, and
 * ShowGuide sends the guide's name to the host as an action. shownCount picks the table row both
 * for showing the notices and for reading a click, so the two agree.
 */
#include "screens/garage/GuideNoticeWindow.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Text.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"
#include "game/session/SessionHelpers.h"
#include "ui/ButtonWidget.h"
#include "ui/UiContext.h"

#include <iterator>
#include <memory>
#include <string>

namespace {

// The guide each notice stands for, by the number of notices in use: a position among the
// waiting guides, -1 none.
constexpr int kNoticeTable[GuideNoticeWindow::kNotices + 1][GuideNoticeWindow::kNotices] = {
    {-1, -1, -1},
    {-1, 0, -1},
    {0, 1, -1},
    {0, 1, 2},
};

}  // namespace

GuideNoticeWindow::~GuideNoticeWindow()
{
    pendingGuides.clear();
}

void GuideNoticeWindow::Eval(DataNode* node)
{
    shownGuide = -1;
    shownCount = 0;
    WindowWidget::Eval(node);
    for (int n = 0; n < kNotices; ++n) {
        const std::string name = "notice" + std::to_string(n + 1);
        RequireChild(name.c_str(), notices[n]);
        notices[n]->SetVisible(false);
    }
    SetVisible(false);
}

int GuideNoticeWindow::NoticePosition(int count, int notice)
{
    if (count < 0 || count > kNotices || notice < 0 || notice >= kNotices)
        return -1;
    // With one guide the row is {-1, 0, -1}, so notice index 1 gives position 0; with two guides
    // the same notice gives position 1.
    return kNoticeTable[count][notice];
}

void GuideNoticeWindow::SetGuides(const std::vector<int>& ids)
{
    pendingGuides.clear();
    for (int id : ids) {
        if (id >= 0)
            pendingGuides.insert(id);
    }
    // The set has already dropped duplicates and sorted the rest: {7, -1, 3, 7, 9, 5} becomes 3,
    // 5, 7, 9, and this loop removes 9.
    while (static_cast<int>(pendingGuides.size()) > kNotices)
        pendingGuides.erase(std::prev(pendingGuides.end()));
    shownCount = static_cast<int>(pendingGuides.size());
    for (int n = 0; n < kNotices; ++n)
        notices[n]->SetVisible(NoticePosition(shownCount, n) >= 0);
    SetVisible(shownCount > 0);
}

bool GuideNoticeWindow::HandleAction(Widget* source, DataNode* action)
{
    if (!action || std::string(action->Name()) != "clicked")
        return false;
    for (int n = 0; n < kNotices; ++n) {
        if (source != notices[n])
            continue;
        const int position = NoticePosition(shownCount, n);
        if (position < 0)
            return false;
        // The click counts as handled even when ShowGuide finds the guide already seen and sends
        // nothing.
        ShowGuide(position);
        return true;
    }
    return false;
}

void GuideNoticeWindow::ShowGuide(int position)
{
    if (position < 0 || position >= static_cast<int>(pendingGuides.size()))
        return;
    // A std::set has no indexing, so the iterator is stepped forward; the range check above keeps
    // it short of the end.
    auto at = pendingGuides.begin();
    std::advance(at, position);
    const int id = *at;
    const char* name = IdCatalog::NameOf("guide", id);
    GarageModel* garage = GetGarageModel();
    // Tested at the click because the guide may have been read since SetGuides. The cast cannot
    // wrap, as SetGuides lets no negative id in.
    if (garage && garage->GetGuideState().Bits().Test(static_cast<std::uint32_t>(id)))
        return;
    shownGuide = id;
    // The action is destroyed when this function ends, so the host has to finish with it during
    // the call.
    auto action = std::make_unique<DataNode>("showGuideWin");
    action->AppendChild(new DataNode(name ? name : ""));
    // The current scene's handling (the scene manager is the toolkit's host).
    if (WidgetHost* host = GetUiContext() ? GetUiContext()->GetHost() : nullptr)
        host->DispatchAction(nullptr, action.get());
}
