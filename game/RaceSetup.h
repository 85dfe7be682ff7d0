#pragma once
// The race's set-up from the room and the garage: who races on which seat with which car, parts,
// decals, grid place and team, the room's options, the game mode's rules and the installed
// driver's abilities. The race scene adds what is its own (its world, animations, recording,
// the computer's help) and starts the race with it.
//
//   RaceSimSetup setup;
//   if (!MakeRaceSetup(*session, course.get(), online, setup))
//       return false;   // refused and logged: back to the garage
//   setup.env = env;  ...  race->Start(setup);
//
// Main thread only.

#include "game/RaceSim.h"

class Course;
class GameSession;

// The session's course, laps, seats and rules into setup (course: the course raced, for its
// dual and jump blocks; null: neither). online: every seat but the player's is driven by its
// own player's game. The viewed seat is the player's own, an observer's the first taken seat.
// False, with one log line, for a race that would be hollow: the room's course is none the data
// knows, or the player (not a watcher) sits in no seat with a car.
bool MakeRaceSetup(const GameSession& session, Course* course, bool online, RaceSimSetup& setup);
// One racer per taken driver seat of the room, in seat order, appended to setup.racers.
void CreateRacers(const GameSession& session, const Course* course, bool online, RaceSimSetup& setup);
// The racer of one taken seat.
RaceSimRacer CreateRacer(const GameSession& session, const Course* course, bool online, int slot);
