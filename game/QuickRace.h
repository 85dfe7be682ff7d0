#pragma once
// The quick race: an offline race against AI cars on the room's course (the first course unless
// the room's course button picked another), as the garage (and,
// until it has its button, the debug scene) starts it. It puts the session offline, seats the
// player in seat 0 with the selected car and its fitted parts (or, without a selected car, the
// first catalogued car with its default parts), sets game mode 3, the course and stage 0, seats
// the AI opponents (ChooseAiCar) and leaves the switch to "racing" to the caller.
//
//   if (SetupQuickRace()) ChangeScene("racing");       // or SetupTimeAttack()
//
// Main thread only.

#include "net/RecordKinds.h"

constexpr int kQuickRaceCourse = 1;
constexpr int kQuickRaceDefaultOpponents = 3;   // when the session names none

constexpr int kJumpContestCourse = 4;   // "course.jumpField"

// False (logged) without a session or without any car in the catalogue. courseId: the course to
// race (the offline room's, picked with its course button); one the data does not know is
// logged and the first course raced.
bool SetupQuickRace(int courseId = kQuickRaceCourse);
// The same seat on the same course alone, as a time attack (game mode 2) against the player's
// own best lap as the ghost.
bool SetupTimeAttack(int courseId = kQuickRaceCourse);
// The same seat and the AI opponents on the jump course: a jump contest, one car at a time.
bool SetupJumpContest();
