#pragma once
// ui_demo: starts the engine on a run directory, shows one scene of the UI data by name for a few
// frames, optionally with scripted mouse, key and text input, and writes the last frame as a PNG.
//
//     ui_demo [--run-dir DIR] [--scene NAME] [--frames N] [--frame-ms MS] [--screenshot FILE.png]
//             [--width W] [--height H] [--mouse X,Y] [--click X,Y] [--right-click X,Y] [--key VK]
//             [--text UTF8] ... [--session HOST:PORT]
//
// The run directory holds "Resource/" as the build lays it out (build/run). The program that
// links this registers the game's window classes and scenes (RunUiDemo's registration); a window
// class of the scene's definition that nobody registered is shown as a plain window (each is
// named on the log), and a scene name nobody registered is shown as a plain scene. Positions are
// window pixels from the top-left corner, as in the screenshots (the demo turns them over into
// the toolkit's units, whose origin is at the lower left). The input options are played in the order
// given, one per frame from the second frame on, through the scene manager as the window
// procedure sends them: the pointer moves, clicks (press and release, of the left or the right
// button), a key goes down and up, the text's characters arrive. A key is a virtual-key number or one of "up", "down", "left",
// "right", "enter", "escape"; those six, when the scene does not take them, drive the anchor
// grids as the menu input does (move the active anchor, press it, back out), and the log names
// the active anchor after each. With --frame-ms each frame lasts at least that long, so that
// timed things (tooltips, movies) have their time. The last frame is read before the buffer
// swap. Exit status 0 when the scene was shown (and the picture written).
//
// --session runs the game session and the network under the scene, with the first server of
// the list ("Main Server") at the given login server (tools/testserver, for instance): the login
// scene then logs in for real, its windows following the server's answers frame by frame.

class SceneManager;

// Registers the game's classes with the scene manager (window classes and scenes); may be null.
using UiDemoRegistration = void (*)(SceneManager& sceneManager);

// Runs the demo with the command line; the process exit status.
int RunUiDemo(int argc, char** argv, UiDemoRegistration registerGame);
