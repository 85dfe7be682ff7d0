// Process entry of the game client.

#include "app/CrashHandler.h"
#include "core/Clock.h"
#include "core/Error.h"
#include "core/Log.h"

#include <ctime>

namespace {

constexpr int kBuildRevision = 10005;

CrashHandler crashHandler;

}  // namespace

int main()
{
    AddLogHandler(new DebugLogHandler(14));
    AddLogHandler(new FileLogHandler("error.log", 2));
    crashHandler.Install(nullptr);

    char started[32];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local);
    LogError("Client(r%d) is starting... %s", kBuildRevision, started);
    GetMilliseconds();

    int exitCode = 0;
    try {
        // Start-up, the main loop and shut-down join here as the application grows.
    } catch (const Error& error) {
        LogError("ERROR: %s", error.Message());
        exitCode = 1;
    }
    RemoveLogHandlers();
    return exitCode;
}
