#pragma once
// The car icon of a race room's seat: the car with its parts and decals drawn from the side on
// the render device into a 256 x 64 texture whose background is transparent black, so the seat
// card shows through round the car. Where no render target can be made (no framebuffer objects)
// the icon is the game's default one, "Interface/Icon/defaultCarIcon.tex", and the run says so
// once. The car and its scene live only while the icon is drawn.
//
//   Texture* icon = RenderCarIcon(carId, parts, decals);   // one reference, the caller's
//   ...  icon->Release();
//
// The room's seats take their icons through GameCarIconMaker (game/CarIconMaker.h). Main thread,
// with the GL context current and the physics SDK running.

#include "car/PartCounts.h"

#include <cstdint>
#include <string>

class Texture;

constexpr int kCarIconWidth = 256;    // pixels
constexpr int kCarIconHeight = 64;
constexpr const char* kDefaultCarIconPath = "Interface/Icon/defaultCarIcon.tex";

// The icon of car carId with these installed parts (null: the car's default parts) and decals
// (null: none). Null for car 0, or a car the catalogue cannot build (logged); the default icon
// when it cannot be drawn.
Texture* RenderCarIcon(std::uint32_t carId, const std::int32_t* parts, const std::uint32_t (*decals)[2]);

// Whether the default icon stood in for a drawn one since the run began (the log line's once).
bool CarIconFellBack();

// The picture file of a car from its data: its "icon" joined to the nearest "folder"; empty
// (logged) when the car or its node is unknown, empty without a log when it names no icon.
std::string CarIconPath(int carId);
