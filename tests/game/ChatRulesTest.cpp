// The chat's rules as start-up wires them into the session, over the game's own data: the word
// filter of "Data/abuse.g" masks the session's chat, the aliases of "Data/slashCommands.g"
// (English and Korean) resolve its commands, and the name checks refuse what the filter
// refuses. Offline, so every answer comes back as a chat line.

#include "RulesTestSupport.h"
#include "core/ConfigValue.h"
#include "game/AbuseFilter.h"
#include "game/SlashCommandTable.h"
#include "game/session/GameSession.h"
#include "net/ProtocolFields.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/TestPaths.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

std::uint32_t gNow = 100000;
std::uint32_t Now()
{
    return gNow;
}

class ChatScene : public SessionListener, public CommunityListener, public ConnectionListener {
public:
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override
    {
        lines.push_back(std::to_string(kind) + " " + Narrow(sender) + " " + Narrow(text));
    }
    void ShowMessage(const char16_t* text, int) override { lines.push_back("message " + Narrow(text)); }
    std::vector<std::string> lines;
};

class ChatRulesTest : public RulesDataTest {
protected:
    ChatRulesTest() : RulesDataTest(GameSourcePath("/Asset"))
    {
        EXPECT_TRUE(LoadStringTable("Data/string/english.g"));
        EXPECT_TRUE(gAbuseFilter.Load("Data/abuse.g"));
        SlashCommandTable::Clear();
        EXPECT_TRUE(SlashCommandTable::Load("Data/slashCommands.g"));
        SetNameFilter(&IsNameCleanHook);
        SetChatMasker(&MaskChatWords);
        SetSlashCommandResolver(&SlashCommandTable::FindCommand);
        SetChatClock(&Now);
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetListener(&scene);
        PlayerInfo info;
        std::memcpy(info.name, u"Ann", sizeof u"Ann");
        info.playerId = 7;
        ChannelFeed(*session).PlayerInfo(info);
        session->StartOfflineRace();
    }
    ~ChatRulesTest() override
    {
        DestroyGameSession();
        SetNameFilter(nullptr);
        SetChatMasker(nullptr);
        SetSlashCommandResolver(nullptr);
        SetChatClock(nullptr);
        SlashCommandTable::Clear();
        gAbuseFilter.Clear();
        ClearConfigValues();
    }

    ChatScene scene;
    GameSession* session = nullptr;
};

TEST_F(ChatRulesTest, TheShippedFilterMasksChatAndTheShippedAliasesRunCommands)
{
    session->SendChat(u"hello IDIOT");
    session->SendChat(u"/ALL you moron");
    session->SendChat(u"/\uC804\uCCB4 hi");         // Korean for "all"
    session->SendChat(u"/xyz now");
    session->SendChat(u"/friend Bob");
    session->SendChat(u"/friend Admin");           // a name word: refused by the name check
    session->SendChat(u"/mute bob");               // a friend already
    EXPECT_EQ(scene.lines, (std::vector<std::string>{
                               "1 Ann [Ann]: hello *****",
                               "1 Ann [Ann]: you *****",
                               "1 Ann [Ann]: hi",
                               "3 _qv_client_ Unknown command: /xyz",
                               "3 _qv_client_ The name contains a word that is not allowed.",
                               "message That player is your friend. Remove the friend first.",
                           }));
    EXPECT_TRUE(session->IsFriend(u"BOB"));
}

}  // namespace
