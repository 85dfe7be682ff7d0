#pragma once
// The scene tests that play online against the protocol test server (a real process,
// tests/support/TestServer.h) log carol in the same way: through the login server to the channel
// server, her name arrives, then the garage's lists, and her car (item 200, car 101) is chosen.
//
//     // Any fixture with a session, a server, a log and a pump:
//     LogInCarol(session, server, log, [&](const auto& done) { return PumpUntil(done); });
//     const std::uint32_t roomId = MakeServerRoom(server, "title=Party private=kiwi");
//
//     // The garage scene online:
//     class LobbyOnlineTest : public scene_test::OnlineGarageFixture {};
//     TEST_F(LobbyOnlineTest, ...) { NewGarageScene* garage = ShowCarolsGarage(); ... }

#include "core/ConfigValue.h"
#include "game/CarStatCache.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "tests/app/GarageSceneFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace scene_test {

// Pumps until done() holds; false when its time ran out first.
using PumpUntilFunction = std::function<bool(const std::function<bool()>&)>;

// carol's car: the item of her garage and the car it is.
constexpr std::uint32_t kCarolsCarItem = 200;
constexpr std::uint32_t kCarolsCar = 101;

// carol logged in and her own car chosen (the garage's lists come after the login: the car is
// chosen once they are here); every step that fails is a test failure with the server's reports.
inline void LogInCarol(GameSession* session, TestServer& server, const LogCapture& log, const PumpUntilFunction& pumpUntil)
{
    NetAddress address;
    EXPECT_TRUE(address.Parse(("127.0.0.1:" + std::to_string(server.LoginPort())).c_str()));
    EXPECT_TRUE(session->Login(address, "carol", "abcdefghijklmnopq"));
    EXPECT_TRUE(pumpUntil([] { return GetChannelConnection() != nullptr && GetLoginConnection() == nullptr; }))
        << server.All() << log.All();
    EXPECT_TRUE(pumpUntil([&] { return session->GetPlayerName() && session->GetPlayerName()[0] != 0; }))
        << server.All() << log.All();
    EXPECT_TRUE(pumpUntil([&] {
        session->SelectCar(kCarolsCarItem, 0);
        return session->GetSelectedCarId() == kCarolsCar;
    })) << server.All() << log.All();
}

// A room the server makes ("room " + words); its id, 0 when none was made.
inline std::uint32_t MakeServerRoom(TestServer& server, const std::string& words)
{
    EXPECT_TRUE(server.Command("room " + words));
    const std::string made = server.Await("room scripted");
    const std::size_t at = made.find("id=");
    EXPECT_NE(at, std::string::npos) << server.All();
    return at == std::string::npos ? 0 : std::uint32_t(std::stoul(made.substr(at + 3)));
}

// The garage scene on the network, with the test server and its sample accounts.
class OnlineGarageFixture : public GarageSceneFixture {
protected:
    OnlineGarageFixture()
    {
        SetCarStatCachePath("carStatCache.g");
        StartNetwork();
        SetNetEvents(session);
    }
    ~OnlineGarageFixture() override
    {
        DestroyNetwork();
        SetNetEvents(nullptr);
        SetCarStatCachePath(nullptr);
    }

    // One frame: the network, then the scene and its windows (until a scene switch is asked for,
    // which these tests do not carry out).
    void Frame()
    {
        now += 16;
        UpdateNetwork(now);
        if (manager->GetPendingScene().empty())
            manager->Update(now);
        manager->GetWindowManager()->Draw();
    }
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
    {
        return PumpUntilDone(done, [&] { Frame(); }, ms);
    }
    ScriptedProcess::Pump Pump()
    {
        return [this] { Frame(); };
    }

    // carol logged in, her garage open with her own car chosen.
    NewGarageScene* ShowCarolsGarage()
    {
        LogInCarol(session, server, log, [this](const std::function<bool()>& done) { return PumpUntil(done); });
        return Show();
    }

    TestServer server{{"--accounts", TestserverAccounts()}};
    std::uint32_t now = 1000;
};

}  // namespace scene_test
