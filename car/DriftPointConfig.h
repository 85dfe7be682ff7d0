#pragma once
// DriftPointConfig: the drift scoring of one car, its settings and its running count.
//
// A car drifts while it slides forwards at a body slip angle above minAngle, with enough speed
// and enough of it sideways (both as shares of its estimated top speed). After minTime of
// drifting it scores pointPerSec, raised by its speed and its slip angle; a drift's points join
// the total only when the drift ends. The settings come from "carphysics.driftPoint" in the
// data root (angles in degrees and rates in percent there).
//
//   DriftPointConfig drift;                  // defaults, then the data
//   ... each step: drift.Update(simulator, 5);
//   hud.Show(drift.totalPoints + drift.currentPoints);

#include <cstdint>

class CarSimulator;

struct DriftPointConfig {
    // The defaults, then the keys of "carphysics.driftPoint" where the data root has them.
    DriftPointConfig();

    // One step of stepMs: the drift goes on, starts or ends; nothing without a simulator.
    void Update(const CarSimulator* simulator, int stepMs);
    bool IsDrifting() const { return drifting; }

    std::int32_t minTime = 500;      // ms of drifting before points accrue
    float minAngle = 0.0f;           // rad of body slip
    float pointPerSec = 1000.0f;
    float minSideVelRate = 0.0f;     // least sideways speed, share of the estimated top speed
    float minVelRate = 0.0f;         // least speed, share of the estimated top speed
    float pointByAngle = 0.01f;      // extra share of points per degree of slip
    float pointByVel = 0.01f;        // extra share of points per m/s
    std::uint8_t enabled = 1;
    std::int32_t driftTime = 0;      // ms of the drift under way
    float totalPoints = 0.0f;        // of every finished drift
    float currentPoints = 0.0f;      // of the drift under way

private:
    bool drifting = false;           // the last update's verdict
};
