// resource_build: the resource build of a source tree, as the client runs it at start-up.
//
//     resource_build [--force] [--verbose] [--used-sources] SOURCE DEST
//
// --force rebuilds every output; --verbose logs every folder and every output found up to date;
// --used-sources prints the source files the scripts read, one a line, after the summary.
// Prints "built N, up to date N, failed N" and exits 1 when anything failed, 2 on a bad command
// line.

#include "core/Log.h"
#include "tools/resourcebuild/ResourceBuild.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: resource_build [--force] [--verbose] [--used-sources] SOURCE DEST\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    BuildOptions options;
    bool listSources = false;
    const char* roots[2] = {nullptr, nullptr};
    int rootCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0)
            options.forceAll = true;
        else if (std::strcmp(argv[i], "--verbose") == 0)
            options.verbose = true;
        else if (std::strcmp(argv[i], "--used-sources") == 0)
            listSources = true;
        else if (argv[i][0] == '-' || rootCount == 2)
            return Usage();
        else
            roots[rootCount++] = argv[i];
    }
    if (rootCount != 2)
        return Usage();

    AddLogHandler(new StderrLogHandler(options.verbose ? LOG_INFO : LOG_WARNING));
    AddResourceBuildCommands(options);
    std::set<std::string> used;
    const bool ok = RunResourceBuild(options, roots[0], roots[1], listSources ? &used : nullptr);
    std::printf("built %d, up to date %d, failed %d\n", options.summary.built, options.summary.upToDate,
                options.summary.failed);
    for (const std::string& path : used)
        std::printf("%s\n", path.c_str());
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
