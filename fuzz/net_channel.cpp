// Packets from a channel server into the channel connection's dispatch, after an accepted
// channel login, with the game session listening through a scene that records what it hears.
//
// The harness plays the server: it answers the channel login in plain, then frames, numbers
// and enciphers the packets the input describes, so the input reaches the decoders instead of
// dying at the cipher or the sequence check (fuzz/net_connection.cpp covers the framing).
//
// Input: one byte of flags (bit 0: the session starts the time-attack best-run downloads
// first, so file offers and data meet a pending request; the race and seat messages reach the
// session's room and its listener like the rest), then records: a type byte (below
// 200: channel type 1000 + it; else a connection type 0..55), a u16 body length (cut to what
// is left) and the body. Every record is one write of the server and one network update.
// Runs in a scratch directory of its own: the downloads write under "save/".

#include "fuzz/ChannelFuzz.h"
#include "fuzz/ScratchFolder.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RaceMessages.h"
#include "net/RecordKinds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Counts what the session passes on, so every event's arguments are read.
class RecordingScene final : public SessionListener,
                             public ConnectionListener,
                             public GarageListener,
                             public RoomListener,
                             public RaceListener,
                             public ProgressListener,
                             public CommunityListener {
public:
    // Chat and community.
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override
    {
        Note(static_cast<std::uint32_t>(kind) + sender[0] + text[0]);
    }
    void OnRecv1143(const PlayerProfile& profile) override { Note(profile.name[0] + profile.licenseLevel); }
    void OnInvited(const char16_t* inviter, const ChannelRef& room) override { Note(inviter[0] + room.channel.roomId); }
    void OnCommunityChanged(int kind) override { Note(static_cast<std::uint32_t>(kind)); }
    void OnClubList(int pageSize, int page, int count, const ClubEntry* clubs) override
    {
        Note(static_cast<std::uint32_t>(pageSize + page));
        for (int n = 0; n < count; ++n)
            Note(clubs[n].clubName[0] + clubs[n].memberCount);
    }
    void OnPlayerInfo(const PlayerInfo& info) override { Note(info.name[0] + info.licenseLevel); }
    void OnCreatePlayerResult(const char16_t* name, bool accepted) override { Note(name[0] + accepted); }
    void OnQuestInfo(int group, int item, int state) override { Note(group + item + state); }
    void OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards) override
    {
        Note(key.group + static_cast<std::uint32_t>(count));
        for (int n = 0; n < count; ++n)
            Note(static_cast<std::uint32_t>(rewards[n].payload[0]));
    }
    void OnRecv1153(int category, const std::vector<LicenseRecord>& records) override
    {
        Note(static_cast<std::uint32_t>(category));
        for (const LicenseRecord& r : records)
            Note(r.missionId);
    }
    void OnRecv1138(std::uint32_t value, std::uint32_t smallValue) override { Note(value + smallValue); }
    void OnRestartRace() override { Note(1); }
    // The lobby and the room's seats.
    void OnRecv1005(std::uint32_t mode, std::uint32_t page, std::uint32_t pages, int count,
                    const ChannelInfo* entries) override
    {
        Note(mode + page + pages);
        for (int n = 0; n < count; ++n)
            Note(entries[n].roomId + entries[n].title[0]);
    }
    void OnRecv1107(int from, int to, const RoomSlot& slot) override
    {
        Note(static_cast<std::uint32_t>(from + to) + slot.carId + slot.name[0]);
    }
    void OnSlotCarChanged(int seat, const RoomSlot& slot) override
    {
        Note(static_cast<std::uint32_t>(seat) + slot.carId + slot.parts[44] + slot.decals[143].location);
    }
    void OnRecv1018(int seat, const std::uint32_t* latencies) override
    {
        Note(static_cast<std::uint32_t>(seat) + latencies[13]);
    }
    void OnChannelAccessChanged(bool isPrivate, const char16_t* password) override { Note(isPrivate + password[0]); }
    // The room and the race.
    void OnJoinChannelResult(std::uint8_t result, const ChannelInfo& room, int owner, int own, int value) override
    {
        Note(result + room.roomId + static_cast<std::uint32_t>(owner + own + value));
    }
    void OnUserJoinedChannel(int mode, int seat, const RoomSlot& slot) override
    {
        Note(static_cast<std::uint32_t>(mode + seat) + slot.port + slot.name[0]);
    }
    void OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records) override
    {
        Note(start + time);
        for (int n = 0; n < count; ++n)
            Note(records[n].first + records[n].name[0]);
    }
    void OnRaceEnding(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver, int lists,
                      const ByteList* entries) override
    {
        for (int n = 0; n < count; ++n)
            Note(static_cast<std::uint32_t>(results[n].slot + results[n].points) + levelUps[n]);
        for (int n = 0; n < lists; ++n)
            Note(entries[n].values[entries[n].count ? entries[n].count - 1 : 0]);
        Note(static_cast<std::uint32_t>(driver.level));
    }
    void OnCarStateUpdate(int seat, const CarSnapshot& state) override { Note(static_cast<std::uint32_t>(seat) + state.stamp); }
    void OnCarInput(int seat, int count, const CarControls* inputs) override
    {
        Note(static_cast<std::uint32_t>(seat));
        for (int n = 0; n < count; ++n)
            Note(inputs[n].time);
    }
    void OnJumpResult(const JumpResult& jump) override
    {
        // The distance's bits: any float the wire can carry, negative or huge, is read without a conversion.
        std::uint32_t bits;
        std::memcpy(&bits, &jump.distance, sizeof bits);
        Note(jump.seat + bits);
    }
    void OnServerLost() override { Note(2); }

    void Note(std::uint32_t value) { sum += value; }
    std::uint32_t sum = 0;
};

RecordingScene gScene;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& scratch = ScratchFolder("fuzz-net-channel");
    if (!scratch.empty() && chdir(scratch.c_str()) != 0)
        std::abort();
    StartNetwork();
    CreateGameSession(nullptr, 0);
    GetGameSession()->SetNullScene(&gScene);
    SetNetEvents(GetGameSession());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool downloads = (data[0] & 1) != 0;
    ChannelServer server;
    if (server.Open()) {
        GameSession* session = GetGameSession();
        if (downloads) {
            session->Room().SetGameMode(kGameModeTimeAttack);
            session->StartBestDownloads();
        }
        ForEachRecord(data + 1, size - 1, [&server](std::uint16_t type, const std::uint8_t* body, std::size_t length) {
            return server.Send(type, body, length);
        });
    }
    server.Close();
    return 0;
}
