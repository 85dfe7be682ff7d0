// Licence results, licence records, quest steps and met conditions against the test server (a
// real process): the session reports them on the channel, the server keeps the account's
// records and answers, and the session applies what comes back (medal digits, quest states,
// rewards) and tells the listening scene.

#include "core/Clock.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "core/PacketBuffer.h"
#include "net/ClientChannelConn.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class ProgressScene : public SessionListener, public ConnectionListener, public ProgressListener {
public:
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnQuestInfo(int group, int item, int state) override
    {
        Add("OnQuestInfo group=" + std::to_string(group) + " item=" + std::to_string(item) +
            " state=" + std::to_string(state));
    }
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord*) override
    {
        Add("OnQuestUpdate group=" + std::to_string(key.group) + " item=" + std::to_string(key.item) +
            " count=" + std::to_string(count));
    }
    void OnRecv1153(int category, const std::vector<LicenseRecord>& records) override
    {
        std::string line = "OnRecv1153 category=" + std::to_string(category) + " records=";
        for (const LicenseRecord& r : records)
            line += std::to_string(r.missionId) + ":" + std::to_string(r.time) + ";";
        Add(line);
    }
    void Add(const std::string& line) { events.push_back(line); }
    bool Heard(const std::string& line) const { return std::find(events.begin(), events.end(), line) != events.end(); }
    std::vector<std::string> events;
};

class ProgressOnlineTest : public ::testing::Test {
protected:
    ProgressOnlineTest()
    {
        // The state groups: 0 the licence medals, 1 a quest line.
        CreateResourceManager(TestSourcePath("/data/session"));
        IdCatalog::Load("Data/id.g");
        StartNetwork();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetListener(&scene);
        SetNetEvents(session);
    }
    ~ProgressOnlineTest() override
    {
        DestroyNetwork();
        SetNetEvents(nullptr);
        DestroyGameSession();
        DestroyResourceManager();
        IdCatalog::Clear();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { UpdateNetwork(GetMilliseconds()); }, ms, std::chrono::milliseconds(2));
    }
    bool PumpUntilHeard(const std::string& line) { return PumpUntil([&] { return scene.Heard(line); }); }
    // Alice logs in and her garage has arrived.
    void LogIn()
    {
        ASSERT_TRUE(server.IsRunning());
        ASSERT_TRUE(session->Login(server.LoginAddress(), "alice", "wonderland"));
        ASSERT_TRUE(PumpUntilHeard("OnLoginComplete")) << server.All() << log.All();
    }

    LogCapture log;
    TestServer server;
    ProgressScene scene;
    GameSession* session = nullptr;
    std::function<void()> pump = [] { UpdateNetwork(GetMilliseconds()); };
};

TEST_F(ProgressOnlineTest, LicenceResultsAreKeptByTheServerAndAnsweredWithTheMissionsRewards)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(server.Command("licencerewards count=1 kind=1 value=5000"));
    ASSERT_TRUE(server.Command("missions category=1 list=2,3"));
    const std::int64_t money = session->GetMoney();

    struct Run {
        const char* name;
        int medal;
        std::int32_t time;
        const char* report;     // the server's report of the result
        int rewards;            // the rewards its quest update carries
        std::int64_t paid;      // money the session has gained by then
        int digit;              // the mission's medal in state group 0 afterwards
    };
    const Run runs[] = {
        {"first gold", 3, 41000, "packet port=channel type=1145 mission=2 state=3 time=41000 best=yes", 1, 5000, 3},
        {"slower gold", 3, 45000, "packet port=channel type=1145 mission=2 state=3 time=45000 best=no", 0, 5000, 3},
        {"failed but fast", 0, 30000, "packet port=channel type=1145 mission=2 state=0 time=30000 best=no", 0, 5000, 3},
        {"faster silver", 2, 40000, "packet port=channel type=1145 mission=2 state=2 time=40000 best=yes", 0, 5000, 3},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        scene.events.clear();
        session->ReportLicenseResult(1, 2, run.medal, run.time);
        EXPECT_NE(server.Await(run.report, pump), "") << server.All();
        const std::string update = "OnQuestUpdate group=0 item=2 count=" + std::to_string(run.rewards);
        ASSERT_TRUE(PumpUntilHeard(update)) << server.All() << log.All();
        EXPECT_EQ(session->GetMoney(), money + run.paid);
        EXPECT_EQ(session->GetGroupState(0, 2), run.digit);
    }
    // The gold's rewards wait for the garage as the mission's.
    ASSERT_EQ(session->Progress().GetMissionRewards().size(), 1u);
    EXPECT_EQ(session->Progress().GetMissionRewards()[0].kind, 1);

    // A first result of another mission of the category, then the category's records: the server
    // answers with the best kept time of each of its missions, failed runs left out.
    scene.events.clear();
    session->ReportLicenseResult(1, 3, 1, 52000);
    ASSERT_TRUE(PumpUntilHeard("OnQuestUpdate group=0 item=3 count=1"));
    session->ReportLicenseResult(1, 7, 3, 10000);   // a mission of another category
    ASSERT_TRUE(PumpUntilHeard("OnQuestUpdate group=0 item=7 count=1"));
    session->RequestLicenseRecords(1);
    EXPECT_NE(server.Await("packet port=channel type=1152 category=1 count=2", pump), "") << server.All();
    ASSERT_TRUE(PumpUntilHeard("OnRecv1153 category=1 records=2:40000;3:52000;")) << server.All() << log.All();
    EXPECT_EQ(session->GetLicenseRecord(1, 2), 40000);
    EXPECT_EQ(session->GetLicenseRecord(1, 3), 52000);
    EXPECT_FALSE(session->Progress().NeedsLicenseRefresh(1));
    // With the records in, a faster run is a new record here and there.
    EXPECT_TRUE(session->ReportLicenseResult(1, 3, 2, 50000));
    EXPECT_NE(server.Await("packet port=channel type=1145 mission=3 state=2 time=50000 best=yes", pump), "");
    EXPECT_EQ(session->GetLicenseRecord(1, 3), 50000);
}

TEST_F(ProgressOnlineTest, AnUnansweredLicenceResultLeavesTheMedalLocalAndPaysNothing)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(server.Command("licencerewards count=1 kind=1 value=5000"));
    ASSERT_TRUE(server.Command("licenceanswer off"));
    const std::int64_t money = session->GetMoney();
    session->ReportLicenseResult(0, 1, 3, 20000);
    EXPECT_NE(server.Await("packet port=channel type=1145 mission=1 state=3 time=20000 best=yes", pump), "");
    // The stream keeps its order: once the records' answer is in, no quest update came before it.
    session->RequestLicenseRecords(0);
    ASSERT_TRUE(PumpUntilHeard("OnRecv1153 category=0 records=1:20000;")) << server.All() << log.All();
    for (const std::string& event : scene.events)
        EXPECT_EQ(event.rfind("OnQuestUpdate", 0), std::string::npos) << event;
    EXPECT_EQ(session->GetGroupState(0, 1), 3);
    EXPECT_EQ(session->GetMoney(), money);
    EXPECT_TRUE(session->Progress().GetMissionRewards().empty());
}

TEST_F(ProgressOnlineTest, AQuestStepLeadsToStateThreeAndPaysTheQuestsRewards)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(server.Command("questrewards count=2 kind=1 value=100"));
    const std::int64_t money = session->GetMoney();
    QuestKey key;
    key.group = 1;
    key.item = 4;
    session->ReportQuestStep(key, 2);
    EXPECT_NE(server.Await("packet port=channel type=1147 group=1 item=4 option=2", pump), "") << server.All();
    ASSERT_TRUE(PumpUntilHeard("OnQuestUpdate group=1 item=4 count=2")) << server.All() << log.All();
    // The state comes first, then the rewards.
    const std::vector<std::string> expected = {"OnQuestInfo group=1 item=4 state=3", "OnQuestUpdate group=1 item=4 count=2"};
    EXPECT_EQ(std::vector<std::string>(scene.events.end() - 2, scene.events.end()), expected);
    EXPECT_EQ(session->GetGroupState(1, 4), 3);
    EXPECT_EQ(session->GetMoney(), money + 100 + 101);
}

TEST_F(ProgressOnlineTest, MetConditionsAreReportedAndTheVerbsRefuseWhatTheyCannotSend)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(SendConditionDone(7));
    EXPECT_NE(server.Await("packet port=channel type=1058 condition=7", pump), "") << server.All();
    // The scripting verbs refuse what they cannot send.
    EXPECT_FALSE(server.Command("licencerewards count=1 kind=3"));
    EXPECT_FALSE(server.Command("questrewards count=300"));
    EXPECT_FALSE(server.Command("licenceanswer"));
    EXPECT_FALSE(server.Command("missions list=1"));
    EXPECT_FALSE(server.Command("missions category=1 list=1,x"));
    EXPECT_TRUE(server.Command("licenceanswer on"));
    // A licence result too short for its fields is a broken body: reported, and the stream closed.
    ASSERT_NE(GetChannelConnection(), nullptr);
    PacketBuffer& out = GetChannelConnection()->BeginSend(1145);
    out.WriteUint8(2);
    out.WriteUint8(3);
    ASSERT_TRUE(GetChannelConnection()->EndSend());
    EXPECT_NE(server.Await("bad port=channel reason=body type=1145", pump), "") << server.All();
    EXPECT_NE(server.Await("closed port=channel by=server", pump), "") << server.All();
}

}  // namespace
