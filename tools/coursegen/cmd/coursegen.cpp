// coursegen: the generator of the built courses and their sky.
//
//     coursegen exports <repository root>   # Asset/Course/HarbourLoop/*.vrt, Asset/Sky/ClearNoon/*.vrt,
//                                             # Asset/Course/JumpField/*.vrt,
//                                             # Asset/Course/PineValley/*.vrt,
//                                             # Asset/Course/NightCity/*.vrt
//     coursegen textures <asset directory>  # Sky/ClearNoon/sky_*.png, clouds.tga,
//                                             # Course/HarbourLoop/icon.png, Snapshot.png,
//                                             # light.png, N_light.png,
//                                             # Course/JumpField/icon.png,
//                                             # Course/PineValley/icon.png, light.png, N_light.png,
//                                             # Course/NightCity/icon.png, light.png, N_light.png,
//                                             # Course/Common/*.tga (run by the build)
//
// The exports are committed; run the first form after changing the generator. Both forms write
// the same bytes on every run.

#include "core/FileSystem.h"
#include "core/Log.h"
#include "tools/coursegen/ClearNoonSky.h"
#include "tools/coursegen/HarbourLoop.h"
#include "tools/coursegen/JumpField.h"
#include "tools/coursegen/NightCity.h"
#include "tools/coursegen/PineValley.h"
#include "tools/coursegen/TracksidePictures.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Appends one component at a time and creates each level before the one below it, so {"Asset",
// "Course"} asks for root/Asset and then root/Asset/Course. Root itself is not created. Calls in
// one run share leading components, so this relies on MakeDirectory succeeding for a directory
// that already exists.
bool MakeDirectories(const std::string& root, std::initializer_list<const char*> components)
{
    std::string path = root;
    for (const char* component : components) {
        path += "/";
        path += component;
        if (!MakeDirectory(path.c_str()))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "exports") != 0 && std::strcmp(argv[1], "textures") != 0)) {
        std::fprintf(stderr, "usage: coursegen exports <repository root> | coursegen textures <asset directory>\n");
        return 2;
    }
    // Installed before any generator runs, so that what they log has somewhere to go;
    // RemoveLogHandlers below is its counterpart.
    AddLogHandler(new StderrLogHandler());
    const std::string root = argv[2];
    bool ok;
    if (std::strcmp(argv[1], "exports") == 0) {
        // The order matters: folders come before the writers that fill them, and && stops at the
        // first failure. Files written before that point stay on disk.
        ok = MakeDirectories(root, {"Asset", "Course", "HarbourLoop"}) &&
             MakeDirectories(root, {"Asset", "Sky", "ClearNoon"}) && MakeDirectories(root, {"Asset", "Sky", "HarbourNight"}) &&
             WriteHarbourLoop(root + "/Asset/Course/HarbourLoop") && WriteClearNoonSky(root + "/Asset/Sky/ClearNoon") &&
             WriteHarbourNightSky(root + "/Asset/Sky/HarbourNight");
        // Starting with "ok &&" carries an earlier failure through each later statement, so
        // nothing more is written and ok cannot turn true again.
        ok = ok && MakeDirectories(root, {"Asset", "Course", "JumpField"}) &&
             WriteJumpField(root + "/Asset/Course/JumpField");
        ok = ok && MakeDirectories(root, {"Asset", "Course", "PineValley"}) &&
             WritePineValley(root + "/Asset/Course/PineValley");
        ok = ok && MakeDirectories(root, {"Asset", "Course", "NightCity"}) &&
             WriteNightCity(root + "/Asset/Course/NightCity");
    } else {
        // Here root is already the asset directory, so the paths carry no "Asset" component.
        // DrawClearNoonTextures and DrawTracksidePictures receive root itself and choose their own
        // places below it.
        ok = MakeDirectories(root, {"Course", "HarbourLoop"}) && DrawClearNoonTextures(root) &&
             DrawHarbourLoopIcon(root + "/Course/HarbourLoop/icon.png") &&
             DrawHarbourLoopSnapshot(root + "/Course/HarbourLoop/Snapshot.png") &&
             DrawHarbourLoopLuminance(root + "/Course/HarbourLoop");
        ok = ok && MakeDirectories(root, {"Course", "JumpField"}) && DrawJumpFieldIcon(root + "/Course/JumpField/icon.png");
        ok = ok && MakeDirectories(root, {"Course", "PineValley"}) &&
             DrawPineValleyIcon(root + "/Course/PineValley/icon.png") &&
             DrawPineValleyLuminance(root + "/Course/PineValley");
        ok = ok && MakeDirectories(root, {"Course", "NightCity"}) &&
             DrawNightCityIcon(root + "/Course/NightCity/icon.png") &&
             DrawNightCityLuminance(root + "/Course/NightCity");
        ok = ok && DrawTracksidePictures(root);
    }
    // Nothing returns between adding the handler and this line, so it runs after a failure as well
    // as after success.
    RemoveLogHandlers();
    // A failed step gives 1, which a calling script can tell from the 2 of a wrong command line.
    return ok ? 0 : 1;
}
