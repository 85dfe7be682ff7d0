/*
 * Queues single-pixel reads and answers them in one batch: Request fills waiting, and Serve
 * empties it, reads the pixels into answering and then calls the listeners back. A callback can
 * change both lists through Request and Cancel, so Serve holds no iterator or reference into them
 * while it calls out.
 */
#include "device/PixelReads.h"

#include "platform/Gl.h"

#include <algorithm>
#include <cstdint>

void PixelReads::Request(int x, int y, PixelReadListener* listener)
{
    if (!listener)
        return;
    // A repeated request keeps its place in the queue and only takes the new coordinates.
    for (Entry& entry : waiting) {
        if (entry.listener == listener) {
            entry.x = x;
            entry.y = y;
            return;
        }
    }
    Entry entry;
    entry.x = x;
    entry.y = y;
    entry.listener = listener;
    waiting.push_back(entry);
}

void PixelReads::Cancel(PixelReadListener* listener)
{
    const auto same = [listener](const Entry& entry) { return entry.listener == listener; };
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), same), waiting.end());
    answering.erase(std::remove_if(answering.begin(), answering.end(), same), answering.end());
}

bool PixelReads::IsWaiting(const PixelReadListener* listener) const
{
    return std::any_of(waiting.begin(), waiting.end(),
                       [listener](const Entry& entry) { return entry.listener == listener; });
}

void PixelReads::Serve(int width, int height)
{
    if (waiting.empty())
        return;
    // Every pixel is read before anyone is told: what a listener does may draw or change state.
    std::vector<Entry> read;
    // The swap empties waiting first, so entries skipped below are dropped, not retried.
    read.swap(waiting);
    std::vector<std::uint8_t> rgba;
    for (Entry& entry : read) {
        if (entry.x < 0 || entry.y < 0 || entry.x >= width || entry.y >= height)
            continue;
        if (!ReadFramebufferRgba(entry.x, entry.y, 1, 1, rgba) || rgba.size() < 3)
            continue;
        // Bytes become 0..1: 51 gives 0.2 and 255 gives 1.0.
        for (int i = 0; i < 3; ++i)
            entry.rgb[i] = static_cast<float>(rgba[static_cast<std::size_t>(i)]) / 255.0f;
        answering.push_back(entry);
    }
    // One at a time off the front, so a listener destroyed by another's answer is never told.
    while (!answering.empty()) {
        // Copied and erased before the call, since the listener may cancel and so alter answering.
        const Entry entry = answering.front();
        answering.erase(answering.begin());
        entry.listener->OnPixelRead(entry.x, entry.y, entry.rgb);
    }
}
