#pragma once
// The drawing the widgets and their drawables share: flat and textured quads in the current
// modelview space, in UI units (x right, y up), through the render device's UI state.
//
//     BeginUiQuads(0);                                // flat colour
//     DrawUiQuad(x0, y0, x1, y1, rgba);
//     BeginUiQuads(1, texture->GetGlName());          // one textured unit
//     DrawUiTexturedQuad(x0, y0, x1, y1, u, v, rgba);
//
// Inside the window manager's draw the quads after BeginUiQuads join the interface's batch
// (render/UiBatch.h) and are drawn together later, in order. Code that draws other things with
// GL (lines, triangles, materials) calls BeginUiDrawing instead: it draws the batch so far and
// sets the GL state at once, as it always did, and the quads drawn after it go to GL straight
// away, each on its own, until the next BeginUiQuads.
//
// Without a render device (tools and tests that draw with no window) the device's state setup is
// skipped and textures are bound straight on the active unit. Main thread only.

// Quads follow, flat (textureUnits 0) or with texture (a GL name, 0 = the white texture) on one
// unit. Outside a batch the same as BeginUiDrawing and BindUiTexture.
void BeginUiQuads(int textureUnits, unsigned texture = 0);
// Prepares unlit UI drawing with 0 (flat colour) or 1 textured unit in GL, now.
void BeginUiDrawing(int textureUnits);
// Binds a GL texture name as the 2-D texture of unit 0 (0 = the white texture), now.
void BindUiTexture(unsigned glName);
// One flat quad with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void DrawUiQuad(float x0, float y0, float x1, float y1, const float rgba[4]);
// One textured quad with the texture coordinates of its corners in the order lower-left,
// lower-right, upper-right, upper-left.
void DrawUiTexturedQuad(float x0, float y0, float x1, float y1, const float u[4], const float v[4],
                        const float rgba[4]);
// The size of one screen pixel in UI units, horizontally and vertically (1 without a device).
float UiPixelWidth();
float UiPixelHeight();
