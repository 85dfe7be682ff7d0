#pragma once
// TrackRoutes: the course's track points as the car controllers see them, the forward route and
// the reverse one.
//
// Each route is a list of points, each with its position, the road's forward direction there and
// the indexes of the points that follow it, and the index at which a car entering the course is
// put. The scene fills the record from its course (the gate sets of its CourseTrack) and hands it
// to every controller (CarController::SetTrack); the record must outlive them.
//
//   TrackRoutes routes;
//   routes.forward.points.push_back({position, direction, {1}});
//   routes.forward.startIndex = 0;
//   controller.SetTrack(&routes);

#include "core/Vector.h"

#include <vector>

struct TrackRoutePoint {
    Vector3 position;            // m, world
    Vector3 direction;           // the road's forward direction, unit length
    std::vector<int> nexts;      // indexes of the points that follow in the same route
};

struct TrackRoute {
    std::vector<TrackRoutePoint> points;
    int startIndex = -1;         // where a car entering the course is reset

    // The point at index, null outside the route.
    const TrackRoutePoint* Get(int index) const
    {
        return index >= 0 && index < int(points.size()) ? &points[index] : nullptr;
    }
};

struct TrackRoutes {
    TrackRoute forward;          // "trackpoint" points
    TrackRoute reverse;          // "rtrackpoint" points
};
