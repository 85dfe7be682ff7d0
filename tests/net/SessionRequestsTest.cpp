// The session's requests, one row each: offline the request leaves the connections alone and
// the row's answer reaches the listening scene; online the request's message reaches the test
// server (a real process), which reports it with its fields. Each family of requests adds its
// rows here.

#include "core/Clock.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the events the requests answer with, one line each.
class RequestScene : public SessionListener, public ConnectionListener, public RaceListener {
public:
    void Quit() override { Add("Quit"); }
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnLapUpdate(int seat, int lap, std::uint32_t time) override
    {
        Add("OnLapUpdate seat=" + std::to_string(seat) + " lap=" + std::to_string(lap) + " time=" + std::to_string(time));
    }
    void OnUploadFilesDone() override { Add("OnUploadFilesDone"); }
    void OnRestartRace() override { Add("OnRestartRace"); }
    void OnRaceEnding(int count, const RaceReward* results, const bool*, const DriverInfo&, int, const ByteList*) override
    {
        std::string line = "OnRaceEnding count=" + std::to_string(count) + " seats=";
        for (int n = 0; n < count; ++n)
            line += (n ? "," : "") + std::to_string(results[n].slot);
        Add(line);
    }
    void Add(const std::string& line) { events.push_back(line); }
    std::vector<std::string> events;
};

struct RequestRow {
    const char* name;
    std::function<void(GameSession&)> call;
    const char* offlineEvent;   // the listener's line offline
    const char* onlineReport;   // the test server's report online (a pattern)
};

const int kSeats[] = {0, 1};

const std::vector<RequestRow>& Rows()
{
    static const std::vector<RequestRow> rows = {
        {"ReportLap", [](GameSession& s) { s.ReportLap(2, 65432); }, "OnLapUpdate seat=0 lap=2 time=65432",
         "packet port=channel type=1056 lap=2 time=65432"},
        {"EndRace", [](GameSession& s) { s.EndRace(2, kSeats, 300, Price()); },
         "OnRaceEnding count=2 seats=0,1", "packet port=channel type=1122 count=2 seats=0,1 drift=300"},
        {"UploadFiles", [](GameSession& s) { s.UploadFiles(); }, "OnUploadFilesDone",
         "packet port=channel type=1156"},
        {"StartBestDownloads",
         [](GameSession& s) {
             s.Room().SetGameMode(kGameModeTimeAttack);
             s.StartBestDownloads();
         },
         "OnRestartRace", "packet port=channel type=1154"},
        // Last: online it ends the session's connections.
        {"Logout", [](GameSession& s) { s.Logout(); }, "Quit", "packet port=channel type=1129"},
    };
    return rows;
}

class SessionRequestsTest : public ::testing::Test {
protected:
    SessionRequestsTest()
    {
        StartNetwork();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetListener(&scene);
        SetNetEvents(session);
    }
    ~SessionRequestsTest() override
    {
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { UpdateNetwork(GetMilliseconds()); }, ms, std::chrono::milliseconds(2));
    }

    LogCapture log;
    RequestScene scene;
    GameSession* session = nullptr;
};

TEST_F(SessionRequestsTest, OfflineEachRequestAnswersItselfAndLeavesTheConnectionsAlone)
{
    session->StartOfflineRace();
    for (const RequestRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        scene.events.clear();
        row.call(*session);
        EXPECT_EQ(scene.events, std::vector<std::string>{row.offlineEvent});
        EXPECT_EQ(GetLoginConnection(), nullptr);
        EXPECT_EQ(GetChannelConnection(), nullptr);
        EXPECT_TRUE(session->IsOffline());
    }
}

TEST_F(SessionRequestsTest, OnlineEachRequestSendsItsMessageWithItsFields)
{
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    auto pump = [] { UpdateNetwork(GetMilliseconds()); };
    // The login is the first request: the session goes online and calls the login server.
    ASSERT_TRUE(session->Login(server.LoginAddress(), "alice", "wonderland"));
    EXPECT_FALSE(session->IsOffline());
    EXPECT_STREQ(session->Garage().GetLoginId(), "alice");
    EXPECT_NE(server.Await("packet port=login type=2000 user=alice password=ok", pump), "") << server.All();
    ASSERT_TRUE(PumpUntil([&] { return !scene.events.empty() && scene.events.back() == "OnLoginComplete"; }))
        << server.All() << log.All();
    for (const RequestRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        scene.events.clear();
        row.call(*session);
        // The answer, if any, comes from the server, never from the session itself: nothing is
        // heard before the network is pumped (the test server may relay a lap back to its sender).
        for (const std::string& event : scene.events)
            EXPECT_NE(event, row.offlineEvent);
        EXPECT_NE(server.Await(row.onlineReport, pump), "") << server.All();
    }
}

}  // namespace
