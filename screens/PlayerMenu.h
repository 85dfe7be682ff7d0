#pragma once
// The pop-up menu of a player, as every list of players offers it (the lobby's players, a room's
// seats, the community's friends and club): the words it shares are handled here once, the
// window keeps its own words (kick, ban, invite, ...) and its log line for an unknown one.
//
//     if (!HandlePlayerMenuWord(word, name, community, host))
//         ... the window's own words ...
//
// Main thread only.

#include <string>

class CommunityModel;
class GarageHost;

// "playerInfo" asks for the player's profile, "whisper" starts a whisper to the player in the
// garage's chat, "addFriend" and "addMute" put the player on the friends or the mutes list.
// True when word was one of these, also when nothing could be done (no player, no community, no
// host); false, doing nothing, for any other word.
bool HandlePlayerMenuWord(const std::string& word, const char16_t* name, CommunityModel* community,
                          GarageHost* host);
