#pragma once
// The presentation data the client builds once the game session exists: the course list with
// its first course loaded, the map of car decal kinds and the car particle tables.
//
//     InitPresentationData();     // start-up
//     FreePresentationData();     // shut-down
//
// The courses are the ID catalog's items of type "course", whose names are the courses' paths
// in the data root ("course.harbourLoop"). Main thread only.

#include "car/looks/CarDecal.h"
#include "course/Course.h"

#include <map>
#include <string>
#include <vector>

// Reads the car particle tables (car/looks/CarParticles.h: the kinds' looks and, per surface, the
// ratio each kind is thrown up with); the wheels' particles read them from there.
void InitCarParticleTables();

// Start-up: the course list, the decal factory map and the particle tables.
void InitPresentationData();
// Shut-down: frees the course list and the decal factory map.
void FreePresentationData();
CourseList* GetCourseList();
