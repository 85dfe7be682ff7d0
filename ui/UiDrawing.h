#pragma once
// The immediate-mode drawing the widgets and their drawables share: flat and textured quads and
// line loops in the current modelview space, in UI units (x right, y up), through the render
// device's UI state.
//
//     BeginUiDrawing(0);                              // flat colour
//     DrawUiQuad(x0, y0, x1, y1, rgba);
//     BeginUiDrawing(1);                              // one textured unit
//     BindUiTexture(texture->GetGlName());
//     DrawUiTexturedQuad(x0, y0, x1, y1, u, v, rgba);
//
// Without a render device (tools and tests that draw with no window) the device's state setup is
// skipped and textures are bound straight on the active unit. Main thread only.

// Prepares unlit UI drawing with 0 (flat colour) or 1 textured unit.
void BeginUiDrawing(int textureUnits);
// Binds a GL texture name as the 2-D texture of unit 0 (0 = the white texture).
void BindUiTexture(unsigned glName);
// One flat quad with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1), after BeginUiDrawing(0).
void DrawUiQuad(float x0, float y0, float x1, float y1, const float rgba[4]);
// One textured quad with the texture coordinates of its corners in the order lower-left,
// lower-right, upper-right, upper-left, after BeginUiDrawing(1) and BindUiTexture.
void DrawUiTexturedQuad(float x0, float y0, float x1, float y1, const float u[4], const float v[4],
                        const float rgba[4]);
// The size of one screen pixel in UI units, horizontally and vertically (1 without a device).
float UiPixelWidth();
float UiPixelHeight();
