#pragma once
// CustomMusic: the player's own race music. Audio files the player puts into the folder "music"
// beside the program; the playlist is the ordered list of those the player ticked in the custom
// music window, kept in "music/music.g":
//
//   playList ( "a.ogg", "b.ogg" )
//
// The program loads it once beside the game session, the custom music window replaces and saves
// it, and the race asks for the next track whenever no music plays:
//
//   LoadPlaylist(kMusicFolder, kPlaylistFile);          // at start-up
//   if (const char* path = NextTrack()) PlayMusic(path, false);
//
// "backgroundMusic" chooses the order: 0 the game's own music (NextTrack gives null), 1 the
// playlist in random order (the global generator; never the same track twice in a row while
// two or more are listed), 2 in list order. Entries are plain file names in UTF-8: a name with a
// '/', a '\\', a ".." or an absolute path is dropped with one line, so no entry reaches outside
// the folder. Entries whose file has gone are dropped the first time they come up. Main thread
// only; the list lives for the whole run.

#include <string>
#include <vector>

constexpr char kMusicFolder[] = "music";
constexpr char kPlaylistFile[] = "music.g";

// The playlist in list order (file names, no folder).
const std::vector<std::string>& GetPlaylist();
// Replaces the playlist by the names of folder/fileName whose files exist. A missing file: the
// folder and an empty playlist file are made. A file that does not parse is kept as
// "<file>.bad" (one line) and an empty one written. A listing whose every file is missing sets
// "backgroundMusic" to 0. False for a null argument ("A filename or folder is NULL"), a folder
// that cannot be made, or a file that exists but cannot be read (left as it is).
bool LoadPlaylist(const char* folder, const char* fileName);
// Writes the playlist to folder/fileName through the safe writer.
bool SavePlaylist(const char* folder, const char* fileName);
// Empties the list and restarts both orders.
void ClearPlaylist();
// Appends a name; a name that is no plain file name is dropped with one line (false).
bool AddTrack(const char* fileName);
// The path of the next track to play ("music/<name>"), or null when "backgroundMusic" says the
// game's own music, or no listed file exists. Valid until the next call or clear.
const char* NextTrack();
// Whether a playlist entry may name a file: not empty, no folder separators, not "." or "..",
// not absolute.
bool IsPlainMusicName(const char* name);
