/*
 * Draws interface quads by one of two routes: into the batch while it is collecting, or straight
 * to immediate-mode GL. BeginUiQuads picks the state for the quads that follow, and each quad call
 * then asks again whether batching is on, so a begin call has to come first.
 */
#include "ui/UiDrawing.h"

#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"

void BeginUiQuads(int textureUnits, unsigned texture)
{
    // Once the batch has taken the state, GL is left alone here; otherwise it is set up at once.
    if (SetUiBatchState(textureUnits, texture))
        return;
    BeginUiDrawing(textureUnits);
    if (textureUnits > 0)
        BindUiTexture(texture);
}

void BeginUiDrawing(int textureUnits)
{
    // Quads collected so far belong to the old state, so they go out before it changes.
    FlushUiBatch();
    if (gRenderDevice)
        gRenderDevice->SetupUiDrawing(textureUnits);
}

void BindUiTexture(unsigned glName)
{
    FlushUiBatch();
    // Through the device's unit cache when it has units; a device without a context has none.
    if (gRenderDevice && gRenderDevice->GetTextureUnitCount() > 0)
        gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, glName);
    else
        gl.BindTexture(GL_TEXTURE_2D, glName);
}

void DrawUiQuad(float x0, float y0, float x1, float y1, const float rgba[4])
{
    if (IsUiBatching()) {
        const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        // A quad the batch turns down is drawn directly below instead of being lost.
        if (AddUiBatchQuad(corners, nullptr, rgba, nullptr))
            return;
    }
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.Begin(GL_QUADS);
    gl.Vertex2f(x0, y0);
    gl.Vertex2f(x1, y0);
    gl.Vertex2f(x1, y1);
    gl.Vertex2f(x0, y1);
    gl.End();
}

void DrawUiTexturedQuad(float x0, float y0, float x1, float y1, const float u[4], const float v[4],
                        const float rgba[4])
{
    if (IsUiBatching()) {
        const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        const float coordinates[8] = {u[0], v[0], u[1], v[1], u[2], v[2], u[3], v[3]};
        if (AddUiBatchQuad(corners, coordinates, rgba, nullptr))
            return;
    }
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(u[0], v[0]);
    gl.Vertex2f(x0, y0);
    gl.TexCoord2f(u[1], v[1]);
    gl.Vertex2f(x1, y0);
    gl.TexCoord2f(u[2], v[2]);
    gl.Vertex2f(x1, y1);
    gl.TexCoord2f(u[3], v[3]);
    gl.Vertex2f(x0, y1);
    gl.End();
}

float UiPixelWidth()
{
    return gRenderDevice ? gRenderDevice->GetUiScaleX() : 1.0f;
}

float UiPixelHeight()
{
    return gRenderDevice ? gRenderDevice->GetUiScaleY() : 1.0f;
}
