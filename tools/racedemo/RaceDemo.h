#pragma once
// race_demo: runs a quick race in the game's own scenes without a player: it starts the engine on
// a run directory, shows the debug scene, presses its "quick race" button (an offline race against
// AI cars on the first course), lets the computer drive the player's car too, and runs the race
// scene on a simulated clock until it is back at the garage. It writes one PNG per race state
// ("<prefix>_countdown.png", "<prefix>_racing.png", "<prefix>_finished.png",
// "<prefix>_results.png", ...) and copies the race's replay ("LastReplay.qvr") to a file.
//
//     race_demo [--run-dir DIR] [--laps N] [--ai N] [--frame-ms MS] [--pictures PREFIX]
//               [--replay FILE] [--play FILE [--play-seconds S]] [--width W] [--height H]
//               [--course NAME]   (a course's data name, "course.pineValley"; the first course else)
//               [--leave SEAT]    (that AI seat's driver leaves the race 10 s into its second lap,
//                                  as an online racer whose connection drops)
//               [--fuel-drain F]  (every car burns its fuel F times as fast, so a short race has
//                                  pit stops: "<prefix>_pit_box.png" and "_pit_box_above.png"
//                                  show the player's car two seconds into its stop)
//
// With --play FILE it watches that replay in the replay scene instead, for --play-seconds of
// replay time (20 by default), writing "<prefix>_replay_mid.png", "<prefix>_replay_edit.png" (Ctrl+E),
// "<prefix>_replay_nohud.png" (Caps Lock), "<prefix>_replay_options.png" and
// "<prefix>_replay_4x.png"; exit status 0 when it
// played.
//
// Each frame advances the clock by --frame-ms (40 by default) without waiting, so a race of
// minutes runs in seconds; only the frames written out are drawn. Needs an X display (Xvfb)
// for the GL device. Exit status 0 when the race came back to the garage.

class SceneManager;

using RaceDemoRegistration = void (*)(SceneManager& sceneManager);

int RunRaceDemo(int argc, char** argv, RaceDemoRegistration registerGame);
