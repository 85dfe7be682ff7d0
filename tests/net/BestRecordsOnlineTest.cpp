// The best laps of a room's course against the test server (a real process): laps driven in a
// room the server learned are kept by course and car, and the session's request brings back
// the three fastest to the listening scene.

#include "core/Clock.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives a real client session against a test server and checks what comes back for a best-records
// request. RecordsScene turns each callback into one line of text in events, and the fixture pumps
// the network until a line with a given start turns up. The test logs in, asks once before any
// lap, opens a room, picks a car, reports four laps and asks again. Each step waits for its answer
// or for the server's log line before the next one is taken.
class RecordsScene : public SessionListener, public ConnectionListener, public RoomListener {
public:
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnCreateChannelResult(std::uint32_t id) override { Add("OnCreateChannelResult " + std::to_string(id)); }
    void OnRecv1169(std::uint32_t value, int count, const RaceRecord* records) override
    {
        std::string line = "OnRecv1169 value=" + std::to_string(value) + " count=" + std::to_string(count) + " laps=";
        for (int n = 0; n < count; ++n) {
            std::string name;
            for (const char16_t* c = records[n].name; *c; ++c)
                name += static_cast<char>(*c);
            line += std::to_string(records[n].first) + ":" + std::to_string(records[n].second) + ":" + name + ";";
        }
        Add(line);
    }
    void Add(const std::string& line) { events.push_back(line); }
    bool Heard(const std::string& prefix) const
    {
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test.
        return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    std::vector<std::string> events;
};

class BestRecordsOnlineTest : public ::testing::Test {
protected:
    BestRecordsOnlineTest()
    {
        StartNetwork();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        // The session gets its scene before it is handed to the network as the receiver of events.
        session->SetListener(&scene);
        SetNetEvents(session);
    }
    ~BestRecordsOnlineTest() override
    {
        DestroyNetwork();
        // The network's pointer to the session is cleared before the session is destroyed, so it
        // never dangles.
        SetNetEvents(nullptr);
        DestroyGameSession();
    }
    bool PumpUntilHeard(const std::string& prefix, int ms = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Lines already in events count too, so an old answer ends the wait at once.
        while (!scene.Heard(prefix)) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            UpdateNetwork(GetMilliseconds());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Members are destroyed in reverse order after the destructor's body, so the scene and the log
    // outlive the session.
    LogCapture log;
    TestServer server;
    RecordsScene scene;
    GameSession* session = nullptr;
    std::function<void()> pump = [] { UpdateNetwork(GetMilliseconds()); };
};

TEST_F(BestRecordsOnlineTest, TheThreeFastestLapsOfTheRoomsCourseAndCarComeBack)
{
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(session->Login(server.LoginAddress(), "alice", "wonderland"));
    ASSERT_TRUE(PumpUntilHeard("OnLoginComplete")) << server.All() << log.All();

    // Nothing driven yet: an empty answer.
    session->RequestBestRecords();
    ASSERT_TRUE(PumpUntilHeard("OnRecv1169")) << server.All() << log.All();
    EXPECT_EQ(scene.events.back(), "OnRecv1169 value=0 count=0 laps=");

    // Alice's own room with her sample car (item 100, car 101) on course 1.
    ChannelSettings settings;
    settings.gameMode = 1;
    settings.playerLimit = 4;
    settings.courseId = 1;
    session->CreateChannel(settings);
    ASSERT_TRUE(PumpUntilHeard("OnCreateChannelResult 1")) << server.All() << log.All();
    session->SelectCar(100, 0);
    ASSERT_NE(server.Await("packet port=channel type=1066", pump), "") << server.All();
    ASSERT_EQ(session->GetSelectedCarId(), 101u);

    // The times arrive unsorted, so the answer's order must come from sorting; 64000 is the fourth
    // and drops out.
    const std::uint32_t laps[] = {63000, 61000, 64000, 62000};
    for (std::uint32_t time : laps) {
        session->ReportLap(1, time);
        ASSERT_NE(server.Await("packet port=channel type=1056 time=" + std::to_string(time), pump), "") << server.All();
    }
    // Without this the empty first answer would satisfy the wait for OnRecv1169 below.
    scene.events.clear();
    session->RequestBestRecords();
    EXPECT_NE(server.Await("packet port=channel type=1168 car=101 course=1", pump), "") << server.All();
    ASSERT_TRUE(PumpUntilHeard("OnRecv1169")) << server.All() << log.All();
    EXPECT_EQ(scene.events.back(), "OnRecv1169 value=3 count=3 laps=61000:101:Alice;62000:101:Alice;63000:101:Alice;");
}

}  // namespace
