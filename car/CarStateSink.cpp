/*
 * Keeps one process-wide callback and passes each snapshot to it while one is set.
 */
#include "car/CarStateSink.h"

#include "car/CarSnapshot.h"

namespace {

CarStateSink gSink;

}  // namespace

void SetCarStateSink(CarStateSink sink) { gSink = std::move(sink); }

void SendCarStateToPeers(const CarSnapshot& snapshot)
{
    if (gSink)
        gSink(snapshot);
}
