#pragma once
// GameCursors: the game's own mouse pointers, drawn procedurally at 32 x 32 pixels (a dark
// outline round a light fill, soft edges) and written as the files the cursor set loads from
// "<resource directory>/Interface/Cursor/":
//
//   "key.ani"       the normal pointer: an arrow with a small key; a highlight sweeps down the
//                   arrow now and then. Hot spot at the arrow's tip.
//   "vertical.ani"  up/down resize arrows that nudge outwards. Hot spot in the middle.
//   "move.ani"      four-way move arrows that nudge outwards. Hot spot in the middle.
//   "ibeam.cur"     the text I-beam. Hot spot in the middle.
//
// The build runs make_cursors, which calls MakeGameCursors on the run directory's "Resource".

#include "tools/cursors/CursorWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// One cursor as drawn: its frames, click point and, when animated, the jiffies of each frame.
struct GameCursor {
    static constexpr int kSize = 32;  // pixels on a side

    std::string fileName;               // under "Interface/Cursor/"; ".ani" when animated
    std::vector<CursorPicture> frames;  // one for a still cursor
    int hotspotX = 0;                   // pixels from the left
    int hotspotY = 0;                   // pixels from the top
    std::vector<std::uint32_t> rates;   // jiffies (1/60 s) of each frame; empty for a ".cur"
};

// The four cursors, in the order of the game's cursor kinds (key, vertical, move, I-beam).
std::vector<GameCursor> DrawGameCursors();

// The file of one cursor; false after a log line when it cannot be encoded.
bool EncodeGameCursor(const GameCursor& cursor, CursorBytes& file);

// Draws, encodes, reads each file back to check it, and writes the four files under
// "<resourceDirectory>/Interface/Cursor/" (creating the folders). False after a log line.
bool MakeGameCursors(const char* resourceDirectory);
