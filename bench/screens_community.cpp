// The community window and the staff agency over the game's own window definitions and English
// texts, on a GL table that only counts the calls, offline.
//
// RefreshFriends: 50 friends listed, coloured and sorted; aim 1 ms.
// FillMembers: 50 club members seen by the owner; aim 3 ms.
// FillMail: 100 mails with their days left (the local time converted once per fill); aim 3 ms.
// RefreshAgency: the agency's list of 3 x 30 staff from the data; aim 5 ms.
#include "bench/BenchText.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/StringTable.h"
#include "game/session/GameSession.h"
#include "screens/community/CommunityWindow.h"
#include "screens/staff/AgencyListWindow.h"
#include "screens/staff/DriverWindow.h"
#include "screens/staff/NewAgencyShopWindow.h"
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

constexpr int kStaffPerType = 30;

// The game's texts and windows, a session offline, and staff data of 30 members a type.
class CommunityBench {
public:
    // Order matters here: the texts, ids and staff files must be on disk before the calls that
    // read them, and the window definitions and the session are in place before Make builds the
    // windows. The library may call a benchmark function several times while it settles on an
    // iteration count, so this whole set-up can run more than once per process; it stays outside
    // the timed loops.
    CommunityBench()
    {
        fonts = std::make_unique<ui_test::FontResources>(".");
        fs::create_directories("Resource/Data/string");
        // The copy goes below Resource/ while the loader is given the path without that prefix;
        // the id file follows the same pattern. Overwriting lets a repeated set-up succeed when
        // the file is already there.
        fs::copy_file(GameSourcePath("/Asset/Data/string/english.g"), "Resource/Data/string/english.g",
                      fs::copy_options::overwrite_existing);
        LoadStringTable("Data/string/english.g");
        // Both output streams close when this returns, so the catalogue and the data root read
        // complete files.
        WriteStaffData();
        IdCatalog::Clear();
        IdCatalog::Load("Data/agencyIds.g");
        CreateDataRoot("agencyData");
        RegisterWidgetClasses(map);
        ClassFactory::Register(map, "communityWindow", &CreateInstance<Widget, CommunityWindow>);
        ClassFactory::Register(map, "newAgencyShopWindow", &CreateInstance<Widget, NewAgencyShopWindow>);
        ClassFactory::Register(map, "agencyListWindow", &CreateInstance<Widget, AgencyListWindow>);
        ClassFactory::Register(map, "driverWindow", &CreateInstance<Widget, DriverWindow>);
        SetWidgetFactoryMap(&map);
        hooks.SetScreen(1024, 768);
        uiText = ReadBenchText(GameSourcePath("/Asset/Data/ui.g"));
        hooks.Load(uiText, "client");
        CreateGameSession(nullptr, 0);
        GetGameSession()->Offline().Start();
        GetGameSession()->Garage().SetPlayerName(u"Ann");
        community = Make<CommunityWindow>("communityWindow", "newCommunityWin");
        agency = Make<NewAgencyShopWindow>("newAgencyShopWindow", "newAgencyShopWin");
    }
    // Undoes the global state so that the next fixture starts afresh. The windows go first, while
    // the session, data and texts they were built over still exist. The factory pointer is reset
    // because it points at the member map, which dies with this object.
    ~CommunityBench()
    {
        hooks.GetWindowManager()->Clear();
        DestroyGameSession();
        DestroyDataRoot();
        IdCatalog::Clear();
        SetWidgetFactoryMap(nullptr);
        ClearStringTable();
        fonts.reset();
    }

    // Returns null when the definition does not load, and the window is then deleted here; on
    // success the window manager owns it. Callers must test the result before use.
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
    // Writes two files that must agree on names: the ids, numbered from 1 again under each type,
    // and one data block per name. For driver and n = 2 the id line is "2 driver2" and the block
    // driver2 costs 2000 money.
    static void WriteStaffData()
    {
        static const char* const kTypes[] = {"raceQueen", "driver", "engineer"};
        std::ofstream ids("Resource/Data/agencyIds.g");
        fs::create_directories("agencyData");
        std::ofstream staff("agencyData/staff.g");
        for (const char* type : kTypes) {
            ids << type << "\n";
            for (int n = 1; n <= kStaffPerType; ++n) {
                const std::string name = std::string(type) + std::to_string(n);
                ids << "    " << n << " " << name << "\n";
                staff << name << "\n    name " << name << "\n    period 7\n    price ( money " << 1000 * n
                      << ", cash 0 )\n    skills ( strength 3, stamina 4 )\n";
            }
        }
    }
    // A grade of 0 deals out grades 1 to 6 in turn; another value is given to every member.
    std::vector<CommunityMember> Members(int count, std::uint32_t grade)
    {
        std::vector<CommunityMember> members(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Steps of 37 modulo 100 give distinct names for up to 100 members, out of order so
            // that sorting has work to do: i = 0, 1, 2, 3 give Player100, Player137, Player174,
            // Player111.
            const std::string name = "Player" + std::to_string(100 + (i * 37) % 100);
            for (std::size_t c = 0; c < name.size(); ++c)
                members[static_cast<std::size_t>(i)].name[c] = static_cast<char16_t>(name[c]);
            members[static_cast<std::size_t>(i)].playerId = static_cast<std::uint32_t>(i + 1);
            members[static_cast<std::size_t>(i)].online = static_cast<std::uint32_t>(i % 3);
            members[static_cast<std::size_t>(i)].grade = grade ? grade : static_cast<std::uint32_t>(1 + i % 6);
        }
        return members;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ui_test::GlRecorder counting{ui_test::GlRecorder::Mode::Count};
    std::unique_ptr<ui_test::FontResources> fonts;
    WidgetFactoryMap map;
    ui_test::UiHooks hooks;
    std::string uiText;
    CommunityWindow* community = nullptr;   // owned by the window manager
    NewAgencyShopWindow* agency = nullptr;
};

void RefreshFriends(benchmark::State& state)
{
    CommunityBench bench;
    if (!bench.community) {
        state.SkipWithError("no community window");
        return;
    }
    const std::vector<CommunityMember> friends = bench.Members(50, 0);
    // As the channel connection's dispatch hands the list on.
    static_cast<NetEvents&>(*GetGameSession()).OnCommunityList(0, 50, friends.data());
    // The tab is chosen once, before the loop, so the timing covers the list refresh alone.
    bench.community->SetTab("friends");
    for (auto _ : state)
        bench.community->RefreshList(0);
}
BENCHMARK(RefreshFriends)->Unit(benchmark::kMicrosecond);

void FillMembers(benchmark::State& state)
{
    CommunityBench bench;
    if (!bench.community) {
        state.SkipWithError("no community window");
        return;
    }
    const std::vector<CommunityMember> members = bench.Members(50, 0);
    static_cast<NetEvents&>(*GetGameSession()).OnCommunityList(2, 50, members.data());
    // The 6 equals the highest grade that Members deals out.
    GetGameSession()->Community().SetClub(u"Racers", 6);
    bench.community->SetTab("club");
    for (auto _ : state)
        bench.community->FillClubMembers();
}
BENCHMARK(FillMembers)->Unit(benchmark::kMicrosecond);

void FillMail(benchmark::State& state)
{
    CommunityBench bench;
    if (!bench.community) {
        state.SkipWithError("no community window");
        return;
    }
    for (std::uint32_t n = 1; n <= 100; ++n) {
        MailItem mail;
        mail.mailId = n;
        // The day runs from 10 to 27 and so always has two digits, keeping the stamp at 14
        // characters: n = 17 gives 27, n = 18 gives 10.
        const std::string stamp = "202612" + std::to_string(10 + n % 18) + "120000";
        // The bound leaves the last element of timeStamp unwritten, as room for a terminator.
        for (std::size_t c = 0; c < stamp.size() && c + 1 < sizeof mail.timeStamp; ++c)
            mail.timeStamp[c] = stamp[c];
        mail.senderName[0] = u'B';
        mail.title[0] = u'T';
        GetGameSession()->Community().OnMail(mail);
    }
    for (auto _ : state)
        bench.community->FillMailList();
}
BENCHMARK(FillMail)->Unit(benchmark::kMicrosecond);

void RefreshAgency(benchmark::State& state)
{
    CommunityBench bench;
    // A list without its templates is reported as an error too, rather than timed.
    if (!bench.agency || !bench.agency->GetList()->HasTemplates()) {
        state.SkipWithError("no agency window");
        return;
    }
    for (auto _ : state)
        bench.agency->RefreshStaffList();
}
BENCHMARK(RefreshAgency)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
