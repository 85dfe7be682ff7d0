// The playlist's reader over arbitrary "music/music.g" text: whatever the player's file holds,
// loading ends without a crash, a hang or a sanitizer report; every name kept is a plain file
// name of the folder, and the kept list survives a save and a second load unchanged.

#include "core/ConfigValue.h"
#include "core/OptionCatalogue.h"
#include "game/CustomMusic.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool prepared = false;
    if (!prepared) {
        // Two files the lists may name.
        fs::create_directories(kMusicFolder);
        std::ofstream(fs::path(kMusicFolder) / "a.ogg") << "a";
        std::ofstream(fs::path(kMusicFolder) / "b c.mp3") << "b";
        prepared = true;
    }
    std::ofstream(fs::path(kMusicFolder) / kPlaylistFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    LoadPlaylist(kMusicFolder, kPlaylistFile);
    const std::vector<std::string> first = GetPlaylist();
    for (const std::string& name : first) {
        if (!IsPlainMusicName(name.c_str()))
            std::abort();
    }
    SetOption(kOptionBackgroundMusic, 2);
    for (std::size_t i = 0; i < first.size() + 1; ++i)
        NextTrack();
    ClearPlaylist();
    for (const std::string& name : first)
        AddTrack(name.c_str());
    if (!SavePlaylist(kMusicFolder, kPlaylistFile))
        std::abort();
    LoadPlaylist(kMusicFolder, kPlaylistFile);
    if (GetPlaylist() != first)
        std::abort();
    ClearPlaylist();
    return 0;
}
