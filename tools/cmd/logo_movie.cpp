// logo_movie qvg|sor DESTINATION.qvm [--avi SOURCE.avi]
// logo_movie qvg|sor --source SOURCE.avi
// Draws and scores one of the logo movies, encodes it into an AVI source (kept at SOURCE.avi
// when given, else in a private temporary directory) and converts that into DESTINATION.qvm.
// With --source only the AVI is written, for the resource build to convert.

#include "core/Log.h"
#include "tools/AviConverter.h"
#include "tools/LogoMovie.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    LogoKind kind;
    if (argc == 4 && std::strcmp(argv[2], "--source") == 0 && ParseLogoKind(argv[1], kind)) {
        AddLogHandler(new DebugLogHandler(LOG_WARNING));
        std::error_code error;
        const std::filesystem::path source(argv[3]);
        if (source.has_parent_path())
            std::filesystem::create_directories(source.parent_path(), error);
        const bool ok = MakeLogoAvi(kind, argv[3]);
        RemoveLogHandlers();
        return ok ? 0 : 1;
    }
    if ((argc != 3 && argc != 5) || !ParseLogoKind(argv[1], kind) || (argc == 5 && std::strcmp(argv[3], "--avi") != 0)) {
        std::fprintf(stderr, "usage: %s qvg|sor DESTINATION.qvm [--avi SOURCE.avi]\n       %s qvg|sor --source SOURCE.avi\n",
                     argv[0], argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    std::error_code error;
    std::filesystem::path directory;
    std::string avi;
    if (argc == 5) {
        avi = argv[4];
    } else {
        directory = std::filesystem::temp_directory_path(error) / ("logo-" + std::to_string(std::random_device()()));
        if (!std::filesystem::create_directory(directory, error)) {
            LogError("logo_movie: cannot create %s", directory.string().c_str());
            RemoveLogHandlers();
            return 1;
        }
        avi = (directory / (std::string(argv[1]) + ".avi")).string();
    }
    const std::filesystem::path destination(argv[2]);
    if (destination.has_parent_path())
        std::filesystem::create_directories(destination.parent_path(), error);
    bool ok = MakeLogoAvi(kind, avi.c_str());
    if (ok) {
        AviConverter converter;
        ok = converter.Convert(avi.c_str(), argv[2], -1, -1);
    }
    if (!directory.empty())
        std::filesystem::remove_all(directory, error);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
