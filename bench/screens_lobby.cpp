// The lobby's windows over the game's own window definitions and English texts, on a GL table
// that only counts the calls, offline.
//
// ChannelPageArrives: a page of 8 rooms reaches the channel list's item grid, the chosen room
// followed to its place; aim 1 ms.
// RoomReadyToggle: a 12-seat room refreshed after one player's ready toggle (no car loads; the
// stage's loads are counted by tests/screens/RoomStageTest.cpp); aim 2 ms.
#include "bench/BenchText.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "game/session/OfflineAnswers.h"
#include "screens/ChannelListWidget.h"
#include "screens/NewChannelListWindow.h"
#include "screens/NewChannelWindow.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ClassFactory.h"
#include "ui/WidgetClasses.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LobbyBench {
public:
    LobbyBench()
    {
        fonts = std::make_unique<ui_test::FontResources>(".");
        fs::create_directories("Resource/Data/string");
        fs::copy_file(GameSourcePath("/Asset/Data/string/english.g"), "Resource/Data/string/english.g",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(GameSourcePath("/Asset/Data/id.g"), "Resource/Data/id.g", fs::copy_options::overwrite_existing);
        LoadStringTable("Data/string/english.g");
        IdCatalog::Clear();
        IdCatalog::Load("Data/id.g");
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "channelListWidget", &CreateInstance<Widget, ChannelListWidget>);
        ClassFactory::Register(map, "newChannelListWindow", &CreateInstance<Widget, NewChannelListWindow>);
        ClassFactory::Register(map, "newChannelWindow", &CreateInstance<Widget, NewChannelWindow>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = ReadBenchText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        GetGameSession()->Garage().SetPlayerName(u"Ann");
        list = Make<NewChannelListWindow>("newChannelListWindow", "newChannelListWin");
        room = Make<NewChannelWindow>("newChannelWindow", "newChannelWin");
    }
    ~LobbyBench()
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        IdCatalog::Clear();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
        fonts.reset();
    }
    template <class T>
    T* Make(const char* className, const char* id)
    {
        auto* window = new T();
        if (!hooks.GetWindowManager()->LoadTopLevelWindow(hooks.GetById(className, id), window)) {
            delete window;
            return nullptr;
        }
        window->SetVisible(true);
        return window;
    }
    // A page of rooms, turned by shift so that every room stands somewhere new.
    static std::vector<ChannelInfo> Page(int shift)
    {
        std::vector<ChannelInfo> rooms(8);
        for (int n = 0; n < 8; ++n) {
            ChannelInfo& room = rooms[static_cast<std::size_t>(n)];
            room.roomId = static_cast<std::uint32_t>(1 + (n + shift) % 8);
            room.firstFlag = 1;
            room.courseId = 1;
            room.playerLimit = 8;
            room.firstByte = static_cast<std::uint32_t>(1 + n % 7);
            room.laps = 3;
            room.privateRoom = static_cast<std::uint8_t>(n % 2);
            const std::u16string title = u"Room " + std::u16string(1, static_cast<char16_t>(u'A' + n));
            std::copy(title.begin(), title.end(), room.title);
        }
        return rooms;
    }

    ui_test::GlRecorder counting{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<ui_test::FontResources> fonts;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    NewChannelListWindow* list = nullptr;   // owned by the window manager
    NewChannelWindow* room = nullptr;
};

void ChannelPageArrives(benchmark::State& state)
{
    LobbyBench bench;
    ChannelListWidget* grid = bench.list ? bench.list->GetChannelList() : nullptr;
    if (!grid) {
        state.SkipWithError("no channel list");
        return;
    }
    const std::vector<ChannelInfo> pages[2] = {LobbyBench::Page(0), LobbyBench::Page(3)};
    // The pages reach the session as the channel connection's dispatch hands them on.
    NetEvents& wire = *GetGameSession();
    wire.OnChannelList(1, 0, 1, 8, pages[0].data());
    grid->Reset();
    grid->SelectItem(2);
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        wire.OnChannelList(1, 0, 1, 8, pages[turn].data());
        grid->RefreshById();
    }
    state.counters["selected"] = grid->GetSelectedIndex();
}
BENCHMARK(ChannelPageArrives)->Unit(benchmark::kMicrosecond);

void RoomReadyToggle(benchmark::State& state)
{
    LobbyBench bench;
    if (!bench.room) {
        state.SkipWithError("no room window");
        return;
    }
    GameSession* session = GetGameSession();
    // The room's messages reach the session as the channel connection's dispatch hands them on.
    NetEvents& wire = *session;
    ChannelInfo info;
    info.roomId = 5;
    info.playerLimit = 12;
    wire.OnJoinChannelResult(1, info, 0, 0, 0);
    for (int seat = 0; seat < 12; ++seat) {
        RoomSlot slot;
        slot.state = kSlotTaken;
        slot.name[0] = static_cast<char16_t>(u'A' + seat);
        slot.carId = 101;
        slot.ready = seat == 0 ? 1 : 0;
        OfflineAnswers::TakeSeat(*session, seat == 0 ? 1 : 0, seat, slot);
    }
    bench.room->Refresh();
    int ready = 0;
    for (auto _ : state) {
        ready ^= 1;
        wire.OnSeatReady(5, ready);
        bench.room->Refresh();
    }
}
BENCHMARK(RoomReadyToggle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
