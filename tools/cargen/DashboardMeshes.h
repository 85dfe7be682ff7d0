#pragma once
// The dashboards' meshes, drawn by the program like the cars they sit in: per dashboard a
// speedometer and a tachometer dial face ("<name>Speed.vrt", "<name>Tacho.vrt") carrying the
// locators the race reads ("center", "start", "end" of the scale's arc, "locDigit1".."locDigit3"
// for the speed, "locDigitG" for the gear, "locTCS", "locRed" for the lamps), and the parts every
// dashboard shares: the bezel, the needle, the scale's two markers, the scale's small and big
// numbers, the dot-matrix display's digits and gear letters, the traction lamp and the red-line
// lamp. All are flat in z = 0, modelled in screen heights (the dials about 0.2 across), facing
// +z, unlit, one colour a mesh (the material "material.car.dashboardInk": the colour each is drawn in).
//
//     WriteDashboardExports("Asset/Car/Dashboard");   // committed; the mesh build makes ".nod"
//
// Writes the same bytes on every run; false after a log line naming the file it could not write.

#include <string>

bool WriteDashboardExports(const std::string& folder);
