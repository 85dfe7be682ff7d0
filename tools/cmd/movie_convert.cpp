// movie_convert SOURCE.avi DESTINATION.qvm [FIRST END]
// Converts an AVI source into a .qvm movie, all frames or frames [FIRST, END) (-1 = no bound).

#include "core/Log.h"
#include "tools/AviConverter.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE.avi DESTINATION.qvm [FIRST END]\n", argv[0]);
        return 2;
    }
    AddLogHandler(new DebugLogHandler(LOG_INFO));
    const int first = argc == 5 ? std::atoi(argv[3]) : -1;
    const int end = argc == 5 ? std::atoi(argv[4]) : -1;
    AviConverter converter;
    return converter.Convert(argv[1], argv[2], first, end) ? 0 : 1;
}
