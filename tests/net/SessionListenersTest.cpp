// The session's fan-out to the listening scene by domain: a scene hears exactly the domains it
// implements, the domains are found anew whenever another listener takes the role, and events
// of domains nobody listens to go nowhere without harm.

#include "core/ConfigValue.h"
#include "game/session/GameSession.h"
#include "game/session/SessionListeners.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoginFeed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Heard = std::vector<std::string>;

// One recorder per domain; each writes "<domain> <event>" into the scene's log.
struct ConnectionRecorder : ConnectionListener {
    explicit ConnectionRecorder(Heard& log) : heard(log) {}
    void OnConnected() override { heard.push_back("connection OnConnected"); }
    void OnServerLost() override { heard.push_back("connection OnServerLost"); }
    Heard& heard;
};

struct GarageRecorder : GarageListener {
    explicit GarageRecorder(Heard& log) : heard(log) {}
    void OnNewPlayer() override { heard.push_back("garage OnNewPlayer"); }
    void OnDayPassed() override { heard.push_back("garage OnDayPassed"); }
    Heard& heard;
};

struct RoomRecorder : RoomListener {
    explicit RoomRecorder(Heard& log) : heard(log) {}
    void OnTeamCountChanged(int teamCount) override
    {
        heard.push_back("room OnTeamCountChanged " + std::to_string(teamCount));
    }
    void OnTimer4() override { heard.push_back("room OnTimer4"); }
    Heard& heard;
};

struct RaceRecorder : RaceListener {
    explicit RaceRecorder(Heard& log) : heard(log) {}
    void OnEndRace() override { heard.push_back("race OnEndRace"); }
    void OnUploadFilesDone() override { heard.push_back("race OnUploadFilesDone"); }
    Heard& heard;
};

struct CommunityRecorder : CommunityListener {
    explicit CommunityRecorder(Heard& log) : heard(log) {}
    void OnSetChatMacrosOk() override { heard.push_back("community OnSetChatMacrosOk"); }
    Heard& heard;
};

struct ProgressRecorder : ProgressListener {
    explicit ProgressRecorder(Heard& log) : heard(log) {}
    void OnQuestInfo(int group, int, int) override { heard.push_back("progress OnQuestInfo " + std::to_string(group)); }
    Heard& heard;
};

// Scenes of several shapes, each listening to the domains it names.
struct RoomAndRaceScene : SessionListener, RoomRecorder, RaceRecorder {
    RoomAndRaceScene() : RoomRecorder(heard), RaceRecorder(heard) {}
    Heard heard;
};

struct GarageScene : SessionListener, ConnectionRecorder, GarageRecorder {
    GarageScene() : ConnectionRecorder(heard), GarageRecorder(heard) {}
    Heard heard;
};

struct EveryDomainScene : SessionListener,
                          ConnectionRecorder,
                          GarageRecorder,
                          RoomRecorder,
                          RaceRecorder,
                          CommunityRecorder,
                          ProgressRecorder {
    EveryDomainScene()
        : ConnectionRecorder(heard), GarageRecorder(heard), RoomRecorder(heard), RaceRecorder(heard),
          CommunityRecorder(heard), ProgressRecorder(heard)
    {
    }
    Heard heard;
};

struct DeafScene : SessionListener {};

class SessionListenersTest : public ::testing::Test {
protected:
    SessionListenersTest() : session(nullptr, 0) {}
    ~SessionListenersTest() override { ClearConfigValues(); }

    // One operation of every domain, in a fixed order.
    void TellEveryDomain()
    {
        LoginFeed(session).Connect();        // connection
        ChannelFeed(session).NewPlayer();               // garage
        ChannelFeed(session).TeamCount(2);       // room
        ChannelFeed(session).EndRace();                 // race
        ChannelFeed(session).SetChatMacrosOk();         // community
        ChannelFeed(session).QuestInfo(4, 1, 1);        // progress
        session.OnMidnight();                // garage
        session.OnTimer4();                  // room
    }

    LogCapture log;
    GameSession session;
};

TEST_F(SessionListenersTest, ASceneHearsExactlyTheDomainsItListensTo)
{
    RoomAndRaceScene roomAndRace;
    session.SetListener(&roomAndRace);
    TellEveryDomain();
    EXPECT_EQ(roomAndRace.heard, (Heard{"room OnTeamCountChanged 2", "race OnEndRace", "room OnTimer4"}));

    GarageScene garage;
    session.SetListener(&garage);
    TellEveryDomain();
    EXPECT_EQ(garage.heard, (Heard{"connection OnConnected", "garage OnNewPlayer", "garage OnDayPassed"}));
    // The scene that gave up the role hears nothing more.
    EXPECT_EQ(roomAndRace.heard.size(), 3u);

    EveryDomainScene every;
    session.SetListener(&every);
    TellEveryDomain();
    EXPECT_EQ(every.heard, (Heard{"connection OnConnected", "garage OnNewPlayer", "room OnTeamCountChanged 2",
                                  "race OnEndRace", "community OnSetChatMacrosOk", "progress OnQuestInfo 4",
                                  "garage OnDayPassed", "room OnTimer4"}));
}

TEST_F(SessionListenersTest, ASceneOfNoDomainAndNoSceneAtAllHearNothingAndNothingBreaks)
{
    DeafScene deaf;
    session.SetListener(&deaf);
    TellEveryDomain();
    session.SetListener(nullptr);
    EXPECT_EQ(session.GetListener(), nullptr);
    TellEveryDomain();
    // The session's own answers still happen when nobody listens: the offline upload is done at
    // once, and its event goes nowhere.
    session.StartOfflineRace();
    session.UploadFiles();
    EXPECT_FALSE(session.Room().IsInRoom());
}

TEST_F(SessionListenersTest, TheNullSceneListensWithItsOwnDomainsWhenTheSceneLeaves)
{
    GarageScene nullScene;
    RoomAndRaceScene room;
    session.SetNullScene(&nullScene);
    EXPECT_EQ(session.GetListener(), &nullScene);
    session.SetListener(&room);
    session.RemoveListener(&room);
    EXPECT_EQ(session.GetListener(), &nullScene);
    TellEveryDomain();
    EXPECT_TRUE(room.heard.empty());
    EXPECT_EQ(nullScene.heard, (Heard{"connection OnConnected", "garage OnNewPlayer", "garage OnDayPassed"}));

    // The null scene going away leaves nobody: no event reaches it any more.
    session.RemoveListener(&nullScene);
    EXPECT_EQ(session.GetListener(), nullptr);
    EXPECT_EQ(session.GetNullScene(), nullptr);
    nullScene.heard.clear();
    TellEveryDomain();
    EXPECT_TRUE(nullScene.heard.empty());
}

TEST_F(SessionListenersTest, TheFanOutAnswersEachDomainWithTheSceneOrAnEmptyListener)
{
    SessionListeners listeners;
    RoomAndRaceScene scene;
    // Before anybody listens every domain is an empty listener, never the scene.
    EXPECT_EQ(listeners.GetListener(), nullptr);
    listeners.SetListener(&scene);
    EXPECT_EQ(&listeners.Room(), static_cast<RoomListener*>(&scene));
    EXPECT_EQ(&listeners.Race(), static_cast<RaceListener*>(&scene));
    const ConnectionListener* emptyConnection = &listeners.Connection();
    const GarageListener* emptyGarage = &listeners.Garage();
    // The other domains stay the fan-out's own empty listeners.
    listeners.Garage().OnDayPassed();
    listeners.Community().OnRecv1043();
    listeners.Progress().OnRewards(1, 0, nullptr);
    EXPECT_TRUE(scene.heard.empty());
    listeners.RemoveListener(&scene);
    EXPECT_NE(&listeners.Room(), static_cast<RoomListener*>(&scene));
    EXPECT_EQ(&listeners.Connection(), emptyConnection);
    EXPECT_EQ(&listeners.Garage(), emptyGarage);
}

}  // namespace
