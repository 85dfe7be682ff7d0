// The best-run downloads of a time attack with links in place. Each input runs in a run
// directory where links take every name a download may land on (the old scratch name
// "Transfer.tmp", the two runs' own names and their temporary names) and lead to someone else's
// file beside the run directory; in every other input the replay folder itself is a link to
// someone else's folder. The server's packets come from the input (records as in
// fuzz/ChannelFuzz.h) after the session asked for both runs. Whatever the server sends, the other
// file keeps its bytes, the other folder stays empty, and every link stays a link.
//
// Input: one byte of flags (bit 0: the replay folder is a link), then the records.

#include "core/FileSystem.h"
#include "fuzz/ChannelFuzz.h"
#include "fuzz/ScratchFolder.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RecordKinds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kTheirs = "someone else's bytes\n";

class Quiet final : public SessionListener {};
Quiet gScene;

fs::path gOutside;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names a download of the session's room may take in its replay folder.
std::vector<std::string> LandingNames(GameSession& session)
{
    const int mySlot = session.GetMySlot();
    const int carId = mySlot >= 0 && mySlot < kRoomSlotCount ? static_cast<int>(session.GetRoomSlots()[mySlot].carId) : 0;
    const int courseId = static_cast<int>(session.GetCourseId());
    char mine[kMaxPath];
    char cars[kMaxPath];
    session.MakeMyBestReplayPath(mine, sizeof mine, courseId, carId);
    session.MakeCarBestReplayPath(cars, sizeof cars, courseId, carId);
    return {mine, std::string(mine) + ".tmp", cars, std::string(cars) + ".tmp",
            std::string("save/") + session.Garage().GetReplayFolderName() + "/Transfer.tmp"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& scratch = ScratchFolder("fuzz-net-download");
    if (scratch.empty())
        std::abort();
    gOutside = fs::path(scratch) / "outside";
    fs::create_directories(gOutside / "folder");
    std::ofstream(gOutside / "file", std::ios::binary) << kTheirs;
    fs::create_directories(fs::path(scratch) / "run");
    if (chdir((fs::path(scratch) / "run").c_str()) != 0)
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
    const bool folderLink = (data[0] & 1) != 0;
    GameSession& session = *GetGameSession();
    std::error_code ignored;
    fs::remove_all("save", ignored);
    fs::create_directories("save");
    const fs::path folder = fs::path("save") / session.Garage().GetReplayFolderName();
    std::vector<fs::path> links;
    if (folderLink) {
        fs::create_directory_symlink(gOutside / "folder", folder);
        links.push_back(folder);
    } else {
        fs::create_directories(folder);
        for (const std::string& name : LandingNames(session)) {
            fs::create_symlink(gOutside / "file", name);
            links.emplace_back(name);
        }
    }

    ChannelServer server;
    if (server.Open()) {
        session.Room().SetGameMode(kGameModeTimeAttack);
        session.StartBestDownloads();
        ForEachRecord(data + 1, size - 1, [&server](std::uint16_t type, const std::uint8_t* body, std::size_t length) {
            return server.Send(type, body, length);
        });
    }
    server.Close();

    if (ReadAll(gOutside / "file") != kTheirs || !fs::is_empty(gOutside / "folder"))
        std::abort();
    for (const fs::path& link : links) {
        if (!fs::is_symlink(fs::symlink_status(link)))
            std::abort();
    }
    return 0;
}
