// Process entry of the game client. No command line is read.

#include "app/Client.h"
#include "app/CrashHandler.h"
#include "app/ErrorBox.h"
#include "core/Clock.h"
#include "core/HeapTrim.h"

#include <cstdio>

namespace {

// Made before the process entry runs and destroyed after it; the client installs it.
CrashHandler gCrashHandler;

}  // namespace

int main()
{
    // Before any thread starts, so every thread shares the two arenas.
    TuneHeap();
    // Log records reach standard output as they are made, also when it is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    GetMilliseconds();
    SelectMessageLanguage();

    Client* client = new Client();
    SetClient(client);
    client->SetCrashHandler(&gCrashHandler);
    const int exitCode = client->Run();
    SetClient(nullptr);
    delete client;
    return exitCode;
}
