#include "game/CustomMusic.h"

#include "core/DataNode.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/EffectsRandom.h"

#include <cstring>

namespace {

struct Playlist {
    std::vector<std::string> names;  // list order
    std::size_t nextIndex = 0;       // next entry in list order
    std::string lastTrack;           // path returned last; empty at the start
};

Playlist& List()
{
    static Playlist list;
    return list;
}

std::string TrackPath(const std::string& name) { return JoinPath(kMusicFolder, name.c_str()); }

const char* NextInOrder(Playlist& list)
{
    while (!list.names.empty()) {
        if (list.nextIndex >= list.names.size())
            list.nextIndex = 0;
        std::string path = TrackPath(list.names[list.nextIndex]);
        if (FileExists(path.c_str())) {
            ++list.nextIndex;
            list.lastTrack = std::move(path);
            return list.lastTrack.c_str();
        }
        list.names.erase(list.names.begin() + static_cast<std::ptrdiff_t>(list.nextIndex));
    }
    return nullptr;
}

const char* NextAtRandom(Playlist& list)
{
    while (!list.names.empty()) {
        const int count = static_cast<int>(list.names.size());
        std::size_t r = static_cast<std::size_t>(EffectsRandom().RandomIntBelow(0, count));
        if (count >= 2 && TrackPath(list.names[r]) == list.lastTrack)
            r = (r + 1) % list.names.size();
        std::string path = TrackPath(list.names[r]);
        if (FileExists(path.c_str())) {
            list.lastTrack = std::move(path);
            return list.lastTrack.c_str();
        }
        list.names.erase(list.names.begin() + static_cast<std::ptrdiff_t>(r));
        if (list.nextIndex > r)
            --list.nextIndex;
    }
    return nullptr;
}

}  // namespace

bool IsPlainMusicName(const char* name)
{
    if (!name || name[0] == '\0')
        return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

const std::vector<std::string>& GetPlaylist() { return List().names; }

void ClearPlaylist()
{
    Playlist& list = List();
    list.names.clear();
    list.nextIndex = 0;
    list.lastTrack.clear();
}

bool AddTrack(const char* fileName)
{
    if (!IsPlainMusicName(fileName)) {
        LogError("CustomMusic: entry refused, not a plain file name; name=%s", fileName ? fileName : "");
        return false;
    }
    List().names.emplace_back(fileName);
    return true;
}

bool SavePlaylist(const char* folder, const char* fileName)
{
    if (!folder || !fileName) {
        LogError("A filename or folder is NULL");
        return false;
    }
    DataNode document("__none__");
    auto* node = new DataNode("playList");
    document.AppendChild(node);
    for (const std::string& name : List().names)
        node->AppendChild(new DataNode(name.c_str()));
    return document.SaveFile(JoinPath(folder, fileName).c_str());
}

bool LoadPlaylist(const char* folder, const char* fileName)
{
    ClearPlaylist();
    if (!folder || !fileName) {
        LogError("A filename or folder is NULL");
        return false;
    }
    const std::string path = JoinPath(folder, fileName);
    if (FileExists(path.c_str())) {
        DataNode document("__none__");
        DataTextReport report;
        const bool loaded = document.LoadFile(path.c_str(), &report);
        if (loaded && !report.damaged) {
            const DataNode* listed = document.FindChild("playList");
            if (!listed)
                return true;
            for (const DataNode* entry = listed->FirstChild(); entry; entry = entry->Next()) {
                if (!IsPlainMusicName(entry->Name())) {
                    LogError("CustomMusic: entry refused, not a plain file name; name=%s", entry->Name());
                    continue;
                }
                if (FileExists(JoinPath(folder, entry->Name()).c_str()))
                    List().names.emplace_back(entry->Name());
            }
            if (List().names.empty())
                SetOption(kOptionBackgroundMusic, 0);
            return true;
        }
        if (!report.damaged) {
            // There but unreadable: the player's file stays as it is.
            LogError("CustomMusic: playlist not readable; file=%s", path.c_str());
            return false;
        }
        const std::string kept = KeepDamagedFile(path.c_str());
        LogError("CustomMusic: unreadable playlist replaced by an empty one; file=%s reason=%s kept=%s", path.c_str(),
                 report.problem.c_str(), kept.c_str());
    } else if (!MakeDirectory(folder)) {
        return false;
    }
    return SavePlaylist(folder, fileName);
}

const char* NextTrack()
{
    Playlist& list = List();
    if (list.names.empty())
        return nullptr;
    switch (GetOption(kOptionBackgroundMusic)) {
    case 1: return NextAtRandom(list);
    case 2: return NextInOrder(list);
    default: return nullptr;
    }
}
