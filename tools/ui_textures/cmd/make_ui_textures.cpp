// make_ui_textures: draws the interface's own pictures and writes them under a resource
// directory's "Interface/" ("frame.tex", "sample.tex"), or with --sources as TGA pictures
// ("frame.tga") under a source asset directory for the resource build
// ("Asset/Interface/resource.g" keeps their texture settings).
//
//     make_ui_textures build/run/Resource
//     make_ui_textures --sources build/Asset

#include "core/Log.h"
#include "tools/ui_textures/UiTextures.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool sources = argc == 3 && std::strcmp(argv[1], "--sources") == 0;
    if (argc != 2 && !sources) {
        std::fprintf(stderr, "usage: %s <resource directory> | %s --sources <asset directory>\n", argv[0], argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const bool ok = MakeUiTextures(argv[argc - 1], sources);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
