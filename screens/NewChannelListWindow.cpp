#include "screens/NewChannelListWindow.h"

#include "core/DataNode.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "engine/SceneManager.h"
#include "net/GameSession.h"
#include "screens/RoomRules.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <string>

void NewChannelListWindow::Create(float x0, float y0, float x1, float y1)
{
    WindowWidget::Create(x0, y0, x1, y1);
    if (UiContext* context = GetUiContext())
        context->AddUpdatedWidget(this);
}

void NewChannelListWindow::Show()
{
    WindowWidget::Show();
    RequestPage(0);
    FillList();
}

void NewChannelListWindow::RequestPage(std::uint32_t wanted)
{
    page = wanted;
    sinceRequest = 0;
    if (GameSession* session = GetGameSession())
        session->RequestChannelList(static_cast<std::uint8_t>(session->GetGameMode()), static_cast<std::uint16_t>(page));
}

void NewChannelListWindow::FillList()
{
    const GameSession* session = GetGameSession();
    auto* list = dynamic_cast<ListWidget*>(FindWidget("channelList"));
    if (!session || !list)
        return;
    const RoomModel& room = session->Room();
    listVersion = room.GetChannelListVersion();
    const int selectedId = list->GetSelectedIndex() >= 0 ? list->GetRowData(list->GetSelectedIndex()) : -1;
    list->Clear();
    int keep = -1;
    for (const ChannelInfo& entry : room.GetChannelList()) {
        std::u16string line = entry.title;
        line += u"   " + Utf8ToUtf16(std::to_string(entry.firstByte) + "/" + std::to_string(entry.playerLimit));
        const int row = list->AddItem(line.c_str());
        list->SetRowData(row, static_cast<int>(entry.roomId));
        if (static_cast<int>(entry.roomId) == selectedId)
            keep = row;
    }
    // The room chosen before stays chosen when it is still listed.
    if (keep >= 0)
        list->SelectRow(keep);
    if (auto* label = dynamic_cast<LabelWidget*>(FindWidget("pageLabel"))) {
        const std::uint32_t pages = room.GetChannelPageCount() == 0 ? 1 : room.GetChannelPageCount();
        const std::uint32_t shownPage = room.GetChannelPageCount() == 0 ? 1 : room.GetChannelPage() + 1;
        label->SetText(Utf8ToUtf16(std::to_string(shownPage) + "/" + std::to_string(pages)).c_str());
    }
}

void NewChannelListWindow::Update(std::uint32_t elapsedMs)
{
    WindowWidget::Update(elapsedMs);
    GameSession* session = GetGameSession();
    if (!session || !IsShown())
        return;
    if (session->IsInRoom()) {
        // Joined or created: the room window takes over.
        if (WindowManager* windows = GetSceneManager() ? GetSceneManager()->GetWindowManager() : nullptr) {
            windows->CloseWindow(this);
            windows->OpenWindowByName("newChannelWin");
        }
        return;
    }
    if (session->Room().GetChannelListVersion() != listVersion)
        FillList();
    sinceRequest += elapsedMs;
    if (sinceRequest >= kRefreshMs)
        RequestPage(page);
}

bool NewChannelListWindow::HandleAction(Widget* source, DataNode* action)
{
    GameSession* session = GetGameSession();
    if (!action || !session)
        return WindowWidget::HandleAction(source, action);
    const char* name = action->Name();
    if (std::strcmp(name, "refreshChannels") == 0) {
        RequestPage(page);
        return true;
    }
    if (std::strcmp(name, "prevPage") == 0) {
        if (page > 0)
            RequestPage(page - 1);
        return true;
    }
    if (std::strcmp(name, "nextPage") == 0) {
        if (page + 1 < session->Room().GetChannelPageCount())
            RequestPage(page + 1);
        return true;
    }
    if (std::strcmp(name, "joinChannel") == 0) {
        auto* list = dynamic_cast<ListWidget*>(FindWidget("channelList"));
        if (list && list->GetSelectedIndex() >= 0)
            session->JoinChannel(static_cast<std::uint32_t>(list->GetRowData(list->GetSelectedIndex())), u"", 2);
        return true;
    }
    if (std::strcmp(name, "quickCreate") == 0) {
        QuickCreate();
        return true;
    }
    return WindowWidget::HandleAction(source, action);
}

void NewChannelListWindow::QuickCreate()
{
    GameSession* session = GetGameSession();
    if (!session)
        return;
    ChannelSettings settings;
    std::u16string title = session->GetPlayerName() ? session->GetPlayerName() : u"";
    if (title.empty())
        title = LookupString("str_room_default_title");
    title.resize(std::min<std::size_t>(title.size(), kRoomTitleSize - 1));
    std::copy(title.begin(), title.end(), settings.title);
    settings.gameMode = session->GetGameMode();
    settings.playerLimit = 8;
    settings.courseId = 1;
    settings.laps = 1;
    settings.roomFlagC = 1;
    settings.wideRange = 1;
    session->CreateChannel(settings);
}
