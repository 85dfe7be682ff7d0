#pragma once
// UiBatch: the quads of the interface (widget images, colour plates, glyphs) gathered into one
// client-side vertex array and drawn with one glDrawArrays per run of equal state (flat colour,
// or one texture on unit 0), instead of a glBegin/glEnd and a dozen calls per quad. Drivers that
// rasterise on the CPU pay for every draw and every state change; a busy screen of windows then
// costs a few dozen draws a frame rather than thousands.
//
// Quads are gathered only between BeginUiBatch and EndUiBatch (the window manager opens a batch
// around its windows); outside one, callers draw at once as they always did. Inside one:
//
//     BeginUiBatch();
//     SetUiBatchState(1, texture);                 // the state of the quads that follow
//     AddUiBatchQuad(corners, texCoords, rgba, GetUiBatchModelview());
//     ...
//     FlushUiBatch();                              // before any other GL state change or draw
//     gl.Scissor(...);
//     ...
//     EndUiBatch();                                // draws what is left
//
// A quad's corners are taken through the modelview matrix current when it is added, so callers
// may push and pop their transforms between quads without a flush; the runs are drawn with an
// identity modelview, with the same corners, colours and texture coordinates. A quad joins the
// latest run of its state unless a run gathered after that one draws on a pixel of it (told by a
// grid of cells, not by the runs' bounds alone), so the quads that land on one pixel keep their
// order and every pixel comes out as it did when each quad was drawn on its own, while a list of
// rows (a plate, a label, an icon each) takes a draw a kind, not three a row, and the translucent
// panels of windows all over the screen share one draw, as does their text. Anything
// else that changes GL state inside a batch (scissor, blending, render targets, materials, lines
// drawn with glBegin) calls FlushUiBatch first. The flush also forgets the declared state: the
// next quad needs a SetUiBatchState of its own.
//
// The array is kept from frame to frame: once it has grown to a frame's quads, batching
// allocates nothing. Main thread only, with the GL context current.

// Opens a batch (batches nest; the outermost one counts).
void BeginUiBatch();
// Closes a batch; closing the outermost draws what was gathered.
void EndUiBatch();
// Whether quads are being gathered.
bool IsUiBatching();
// Draws everything gathered and forgets the declared state. Nothing happens outside a batch.
void FlushUiBatch();

// Declares the state of the quads that follow: textureUnits 0 (flat colour) or 1 (texture, a GL
// name; 0 = the white texture). False outside a batch, where the caller sets GL state itself.
bool SetUiBatchState(int textureUnits, unsigned texture);
// The current modelview matrix (column-major, as GL gives it), read from GL, for AddUiBatchQuad.
const float* GetUiBatchModelview();
// Adds one quad with corners xy (x, y pairs, in drawing order), texture coordinates uv (pairs,
// or null for a flat quad) and colour rgba, taken through modelview (null: the current one,
// read from GL). False when there is no
// batch or no declared state: the caller then draws the quad itself. A quad under a modelview
// that leaves the plane (depth or projection in it) is drawn on its own at once.
bool AddUiBatchQuad(const float xy[8], const float* uv, const float rgba[4], const float* modelview);

// The clip of the quads that follow: the box {x0, y0, x1, y1} in the quads' units (after their
// modelview) that the caller's scissor test, on while a box is set, keeps to; null: none. A
// change of clip needs no flush: each quad is cut to its box as it is added and the runs are
// drawn with the scissor test off (and on again after). A quad that cannot be cut exactly (turned,
// or textured unevenly) is drawn at once under the scissor. Outside a batch it changes nothing
// but what the next batch starts with.
void SetUiBatchClip(const float* box);

// Code that sets a scissor or a render target of its own for the quads it adds holds one of
// these meanwhile: the batch's clip is set aside and back when it ends.
class UiBatchClipPause {
public:
    UiBatchClipPause();
    ~UiBatchClipPause();
    UiBatchClipPause(const UiBatchClipPause&) = delete;
    UiBatchClipPause& operator=(const UiBatchClipPause&) = delete;

private:
    bool on;
    float box[4];
};

// Statistics of the batch since it was last asked (tests, benchmarks, the frame profile): the
// quads gathered, the draws that drew them, and the area those quads cover (in the quads' units
// after their modelview and clip: pixels at an interface scale of 1), overlaps counted as often
// as they are drawn, which is what the rasteriser fills and blends.
struct UiBatchCounts {
    long quads = 0;
    long draws = 0;
    double pixels = 0.0;
};
UiBatchCounts TakeUiBatchCounts();
