// make_cursors: draws the game's own mouse cursors and writes them under a directory's
// "Interface/Cursor/" ("key.ani", "vertical.ani", "move.ani", "ibeam.cur"): the build writes them
// into the source asset tree, whose build script copies them into "Resource".
//
//     make_cursors build/Asset

#include "core/Log.h"
#include "tools/cursors/GameCursors.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset directory>\n", argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const bool ok = MakeGameCursors(argv[1]);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
