// licensedemo <mission name> <replay path>
// Records the demonstration of a licence mission ("license.none02") as the replay at path
// ("Resource/Replay/license_none02.qvr"): the mission's car driven through its objectives by the
// scripted pilot (tools/licensedemo/DemoRecording.h). Run in the run directory after the resource
// build; the course is loaded on an offscreen GL device (Mesa), the car on Bullet. Prints the
// medal and the time; exits 1 when the pilot did not pass with gold or nothing was written.

#include "tools/airecord/HeadlessData.h"
#include "tools/licensedemo/DemoRecording.h"

#include "game/ClientConditions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: licensedemo <mission name> <replay path>\n");
        return 2;
    }
    HeadlessData data("licensedemo");
    bool ok = data.Start() && LoadClientConditions();
    DemoRecording result;
    if (ok)
        ok = RecordLicenseDemonstration(argv[1], argv[2], result);
    if (ok)
        std::printf("%s: %s, gold in %.3f s\n", argv[2], argv[1], result.finishMs / 1000.0);
    ClearClientConditions();
    return ok ? 0 : 1;
}
