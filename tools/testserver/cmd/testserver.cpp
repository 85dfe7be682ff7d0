// testserver: the protocol test server (tools/testserver/TestServer.h says what it does and
// how it is scripted).
//
//     testserver [--login PORT] [--channel PORT] [--udp PORT] [--accounts FILE] [--seed N]
//
// Without --accounts it reads "testserver_accounts.g" beside the program.

#include "tools/testserver/TestServer.h"

#include "core/FileSystem.h"
#include "platform/NetSocket.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Accepts a whole decimal number from 0 to 65535. The end pointer must reach the terminator, so
// "80x" is refused, and a huge number fails the range test because strtol clamps it. On failure
// *port keeps its old value.
bool ReadPortArgument(const char* text, std::uint16_t* port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 65535)
        return false;
    *port = static_cast<std::uint16_t>(value);
    return true;
}

// Returns the exit status 2 so that main can return the call directly; a failed start gives 1
// instead.
int Usage()
{
    std::fprintf(stderr, "usage: testserver [--login PORT] [--channel PORT] [--udp PORT] [--accounts FILE] [--seed N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    TestServer::Options options;
    // Set before the loop so that a later --accounts replaces it.
    options.accountsFile = JoinPath(GetDirectoryName(argv[0]).c_str(), "testserver_accounts.g");
    for (int n = 1; n < argc; ++n) {
        const char* arg = argv[n];
        // Every option takes a value, so a last word without a partner ends in the usage text.
        const char* value = n + 1 < argc ? argv[n + 1] : nullptr;
        if (!value)
            return Usage();
        // Skips the value: with "--login 5000 --seed 7", n goes from 1 to 2 here, and the loop
        // moves it to 3.
        ++n;
        bool ok = true;
        if (std::strcmp(arg, "--login") == 0)
            ok = ReadPortArgument(value, &options.loginPort);
        else if (std::strcmp(arg, "--channel") == 0)
            ok = ReadPortArgument(value, &options.channelPort);
        else if (std::strcmp(arg, "--udp") == 0)
            ok = ReadPortArgument(value, &options.udpPort);
        else if (std::strcmp(arg, "--accounts") == 0)
            options.accountsFile = value;
        else if (std::strcmp(arg, "--seed") == 0)
            options.seed = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    // Runs only once all arguments are accepted, and before the server object exists.
    InitNetwork();
    TestServer server(options);
    if (!server.Start())
        return 1;
    return server.Run();
}
