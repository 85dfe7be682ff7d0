/*
 * Maps a shared menu word to one call on the community model or the garage host, and tells the
 * caller whether the word was one of its own.
 */
#include "screens/PlayerMenu.h"

#include "game/session/CommunityModel.h"
#include "screens/GarageHost.h"

namespace {

// The community lists a player menu adds to (CommunityModel::EditCommunityList).
constexpr int kFriendsList = 0;
constexpr int kMutesList = 1;
constexpr int kAddToList = 0;

}  // namespace

bool HandlePlayerMenuWord(const std::string& word, const char16_t* name, CommunityModel* community,
                          GarageHost* host)
{
    if (word == "playerInfo") {
        if (community && name)
            community->RequestPlayerProfile(name);
    } else if (word == "whisper") {
        if (host)
            host->StartWhisper(name);
    } else if (word == "addFriend" || word == "addMute") {
        // Both words share this branch, as they differ just in the list they name.
        if (community && name)
            community->EditCommunityList(word == "addFriend" ? kFriendsList : kMutesList, kAddToList, name);
    } else {
        return false;
    }
    return true;
}
