#pragma once
// The lobby's channel list ("newChannelListWin"): a page of the race rooms of the current game
// mode, asked for when the window opens and every 5,000 ms while it is open, with paging, joining
// the selected room, making a room of one's own (the quick creation: the player's name, eight
// players, the first course) and a refresh. Once the session is in a room, the room window
// "newChannelWin" opens in its place.
//
// Children (by id): "channelList" (a list: one row a room, its data the room id), "pageLabel"
// ("page/pages"; a list of no pages shows "1/1"), "prevPageBtn", "nextPageBtn", "joinBtn",
// "createBtn", "refreshBtn". Actions: "prevPage", "nextPage", "joinChannel", "quickCreate",
// "refreshChannels".

#include "ui/WindowWidget.h"

#include <cstdint>

class ListWidget;

class NewChannelListWindow : public WindowWidget {
public:
    static constexpr std::uint32_t kRefreshMs = 5000;

    NewChannelListWindow() = default;

    void Create(float x0, float y0, float x1, float y1) override;
    void Show() override;
    bool HandleAction(Widget* source, DataNode* action) override;
    void Update(std::uint32_t elapsedMs) override;

    // The page asked for, and the list rebuilt from the session's last page.
    std::uint32_t GetPage() const { return page; }
    void FillList();
    // Makes a room of the player's own: the player's name, eight players, the first course.
    void QuickCreate();

    // What the garage scene tells the channel list; the list follows the session by itself.
    void OnCurrentCarChanged() {}
    void OnChannelListPage(std::uint32_t, std::uint32_t, std::uint32_t, int, const void*) {}
    void OnLobbyPlayers(int, const void*) {}
    ListWidget* GetLobbyPlayerList() { return nullptr; }

private:
    void RequestPage(std::uint32_t wanted);

    std::uint32_t page = 0;
    std::uint32_t sinceRequest = 0;
    std::uint32_t listVersion = ~0u;
};
