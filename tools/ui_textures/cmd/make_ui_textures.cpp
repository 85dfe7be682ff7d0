// make_ui_textures: draws the interface's own pictures and writes them under a resource
// directory's "Interface/" ("frame.tex", "sample.tex").
//
//     make_ui_textures build/run/Resource

#include "core/Log.h"
#include "tools/ui_textures/UiTextures.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource directory>\n", argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const bool ok = MakeUiTextures(argv[1]);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
