#pragma once
// What the network tests against the test server share: a message body written the way the
// server writes it (BodyBuilder, sent as hexadecimal by the "send" command), and a fixture with
// a game session on a test data set, the network started, a test server running and a scene
// recording what the session tells it (SessionWireTest).
//
//     class Body : public BodyBuilder<Body> { ...the test's own records... };
//     class RaceTest : public SessionWireTest<RecordingScene> {
//     protected:
//         RaceTest() : SessionWireTest(TestSourcePath("/data/session")) {}
//     };
//     LogIn();                                     // alice, until OnLoginComplete
//     Send(1094, Body().U8(3).U8(1).U8(2).Hex());
//     Barrier();                                   // everything sent so far was dispatched
//
// The scene needs Has(line), true once it recorded that line.

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

template <class Derived>
class BodyBuilder {
public:
    Derived& U8(std::uint32_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return Self();
    }
    Derived& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    Derived& U32(std::uint32_t v) { return U16(v).U16(v >> 16); }
    // A wstr of the bytes of text, one unit each.
    Derived& Wide(const std::string& text)
    {
        U16(static_cast<std::uint32_t>(text.size()));
        for (char c : text)
            U16(static_cast<std::uint8_t>(c));
        return Self();
    }
    Derived& Narrow(const std::string& text)
    {
        U16(static_cast<std::uint32_t>(text.size()));
        for (char c : text)
            U8(static_cast<std::uint8_t>(c));
        return Self();
    }
    Derived& Zeros(int n)
    {
        bytes.insert(bytes.end(), static_cast<std::size_t>(n), 0);
        return Self();
    }
    std::string Hex() const
    {
        std::string out;
        char two[3];
        for (std::uint8_t b : bytes) {
            std::snprintf(two, sizeof two, "%02X", b);
            out += two;
        }
        return out;
    }
    std::vector<std::uint8_t> bytes;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// A body with nothing of its own.
class PlainBody : public BodyBuilder<PlainBody> {};

template <class Scene>
class SessionWireTest : public ::testing::Test {
protected:
    // The session reads its data from dataRoot (the resource root with its "Data" folder).
    explicit SessionWireTest(const std::string& dataRoot)
    {
        CreateResourceManager(dataRoot.c_str());
        IdCatalog::Load("Data/id.g");
        CreateDataRoot((dataRoot + "/Data").c_str());
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetNullScene(&scene);
    }
    ~SessionWireTest() override
    {
        DestroyGameSession();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
    }
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning());
        StartNetwork();
        SetNetEvents(session);
    }
    void TearDown() override
    {
        DestroyNetwork();
        SetNetEvents(nullptr);
    }

    // One network frame at the injected clock.
    void Frame() { UpdateNetwork(now); }
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { Frame(); }, ms, std::chrono::microseconds(200));
    }
    void LogIn()
    {
        ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return scene.Has("OnLoginComplete"); })) << log.All() << server.All();
    }
    // Everything the server sent before has been dispatched (its ping came back).
    void Barrier()
    {
        const std::string value = std::to_string(++barrier);
        ASSERT_TRUE(server.Command("send type=5 body=" + PlainBody().U32(barrier).Hex()));
        ASSERT_FALSE(server.Await("packet port=channel type=6 value=" + value, pump).empty()) << server.All();
    }
    // The server sends a message of type with the body (hexadecimal; "" none).
    void Send(int type, const std::string& hexBody)
    {
        ASSERT_TRUE(server.Command("send type=" + std::to_string(type) + (hexBody.empty() ? "" : " body=" + hexBody)));
    }

    LogCapture log;
    TestServer server;
    Scene scene;
    GameSession* session = nullptr;
    std::uint32_t now = 1000;
    std::uint32_t barrier = 0;
    TestServer::Pump pump = [this] { Frame(); };
};
