#pragma once
// The recording of a course's AI reference line, made by the build: the sample car driven by a
// script round the course through RaceWorld (Bullet, no window), its states written every 100 ms
// as the replay the AI drivers read ("<course folder>/ai01.qvr", car/AiController.h).
//
// The script follows a smooth path through the gate centres: from pit box 1 out of the pit lane
// to the start line (lap 1), one lap that ends through the pit lane (lap 2), then whole laps on
// the main path up to lap 7 and the first metres of lap 8. The lap of every record is kept at
// byte 348 (CarStateRecord::eventCode): the AI takes laps 3 to 7 as its lines, everything up to
// lap 2 as the base line with the pit lane. The speed comes from the path's curvature, the pit
// lane slower; the same course gives the same bytes on every run.
//
//     ReferenceDrive drive;
//     if (!MakeReferenceDrive(track.GetTrackpoints(false), track.GetPitPosition(1), drive)) ...
//     ReferenceRecording result;
//     if (!RecordReferenceLine(*course, courseId, "Resource/Course/HarbourLoop/ai01.qvr", result)) ...

#include "core/Vector.h"

#include <string>
#include <vector>

class Course;
class TrackpointSet;

constexpr int kReferenceLaps = 7;            // whole laps recorded (and the replay's lap count)
constexpr int kReferenceFrameMs = 100;       // ms between two records
constexpr float kReferenceRunOut = 60.0f;    // m of lap 8 recorded after lap 7
constexpr float kDriveStep = 0.5f;           // m between two points of the path

// The path the script drives, as points every kDriveStep metres with the speed wanted there.
struct ReferenceDrive {
    std::vector<Vector3> points;
    std::vector<float> speeds;       // m/s
    std::vector<bool> pitLane;       // the point lies on the way through the pit lane
    std::vector<float> lapStarts;    // m along the path where laps 2, 3, ... begin (the start line)
    float end = 0.0f;                // m along the path where the recording stops
    float lapLength = 0.0f;          // m of one lap on the main path (lap 3)

    // The lap at a distance along the path: 1 before the first start line, then one more at each.
    int LapAt(float along) const;
    Vector3 PointAt(float along) const;
    float SpeedAt(float along) const;
    float Length() const { return points.empty() ? 0.0f : kDriveStep * float(points.size() - 1); }
};

// The path round the gates from the pit box (see above). False, after one log line, when the
// gates do not close into a lap, have no pit lane leaving and rejoining the main path, or the
// path cannot be made.
bool MakeReferenceDrive(const TrackpointSet& gates, const Vector3& pitBox, ReferenceDrive& drive);

// What a recording gave.
struct ReferenceRecording {
    int frames = 0;                  // records written
    std::vector<int> lapMs;          // by lap number: ms the lap took, 0 for a lap not whole
    float lapLength = 0.0f;          // m of a main-path lap
};

// Drives the sample car round course on the script and writes the replay to path (through
// ".tmp", renamed when whole). False, after one log line, when the race cannot start, the car
// leaves the path or does not get round in time, or the file cannot be written.
bool RecordReferenceLine(Course& course, int courseId, const std::string& path, ReferenceRecording& result);
