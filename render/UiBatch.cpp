#include "render/UiBatch.h"

#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "render/VertexFormat.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Whether two boxes {x0, y0, x1, y1} share a point (touching counts: a pixel on the edge may
// belong to either).
bool Overlap(const float a[4], const float b[4])
{
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

// The grid that tells which runs draw where, finer than a run's bounds: two runs of the same
// windows may each reach across the screen and still never share a pixel.
constexpr float kCellSize = 32.0f;   // units on a side
constexpr long kCellColumns = 32;    // cells a row and rows, before they wrap round
constexpr int kCellWords = int(kCellColumns * kCellColumns / 64);

// One corner as the arrays feed it: position, texture coordinates, colour.
struct UiVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};

// Quads of one state drawn with one call. While gathering, a run collects the quads that may
// join it; first is set when the runs are laid out for drawing.
struct Run {
    int textureUnits;
    unsigned texture;
    int first;   // vertex index in the laid-out array
    int count;   // vertices
    float box[4];  // x0, y0, x1, y1 round its quads
    std::uint64_t cells[kCellWords];  // the grid cells its quads touch (CellBit)
};

// A quad joins the latest run of its state unless a later run draws on a pixel of it; the runs
// looked back over are capped.
constexpr int kMaxRunsLookedBack = 32;

// A frame of a busy screen holds a few thousand quads; past this the gathered runs are drawn
// early rather than growing the array without end.
constexpr std::size_t kMaxVertices = 64 * 1024;

struct Batch {
    int depth = 0;
    bool declared = false;     // a state was declared since the last flush
    int textureUnits = 0;      // the declared state
    unsigned texture = 0;
    std::vector<UiVertex> vertices;   // four a quad, in the order they came
    std::vector<int> quadRuns;        // the run of each quad
    std::vector<UiVertex> laidOut;    // the vertices run by run, for drawing
    std::vector<Run> runs;
    float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool clipOn = false;       // the quads that follow are cut to clip
    float clip[4] = {};        // x0, y0, x1, y1 in the quads' units
    UiBatchCounts counts;
};

Batch gBatch;

// The grid cells a box covers, as bits: cells of kCellSize units, kCellColumns a row, wrapped
// round past kCellColumns in either direction. Wrapping only makes far quads look as if they
// overlapped, which costs a draw, never a wrong order.
template <class Visit>
void VisitCells(const float box[4], Visit&& visit)
{
    const auto cell = [](float value) {
        const float clamped = std::clamp(value / kCellSize, -1.0e6f, 1.0e6f);
        return static_cast<long>(std::floor(clamped));
    };
    const long x0 = cell(box[0]), x1 = cell(box[2]);
    const long y0 = cell(box[1]), y1 = cell(box[3]);
    const long columns = std::min<long>(x1 - x0 + 1, kCellColumns);
    const long rows = std::min<long>(y1 - y0 + 1, kCellColumns);
    for (long y = 0; y < rows; ++y) {
        const long row = ((y0 + y) % kCellColumns + kCellColumns) % kCellColumns;
        for (long x = 0; x < columns; ++x) {
            const long column = ((x0 + x) % kCellColumns + kCellColumns) % kCellColumns;
            if (!visit(int(row * kCellColumns + column)))
                return;
        }
    }
}

// Whether a later run draws on the box: its bounds first, then the cells of both.
bool RunReachesOver(const Run& run, const float box[4])
{
    if (!Overlap(run.box, box))
        return false;
    bool hit = false;
    VisitCells(box, [&](int bit) {
        hit = (run.cells[bit / 64] >> (bit % 64)) & 1u;
        return !hit;
    });
    return hit;
}

void MarkCells(Run& run, const float box[4])
{
    VisitCells(box, [&](int bit) {
        run.cells[bit / 64] |= std::uint64_t(1) << (bit % 64);
        return true;
    });
}

// Binds texture on unit 0 as a widget's quad binds it: through the device's unit cache when it
// has units (a device without a context has none), else straight on the active unit.
void BindQuadTexture(unsigned texture)
{
    if (gRenderDevice && gRenderDevice->GetTextureUnitCount() > 0)
        gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, texture);
    else
        gl.BindTexture(GL_TEXTURE_2D, texture);
}

// The GL state of UI drawing with textureUnits units and texture bound on unit 0, as the widgets
// set it when they draw a quad on its own.
void ApplyState(int textureUnits, unsigned texture)
{
    if (gRenderDevice)
        gRenderDevice->SetupUiDrawing(textureUnits);
    if (textureUnits > 0)
        BindQuadTexture(texture);
}

// Puts the quads in the order of their runs, each run's quads in the order they came.
void LayOutRuns(Batch& batch)
{
    int first = 0;
    for (Run& run : batch.runs) {
        run.first = first;
        first += run.count;
        run.count = 0;
    }
    batch.laidOut.resize(batch.vertices.size());
    for (std::size_t quad = 0; quad < batch.quadRuns.size(); ++quad) {
        Run& run = batch.runs[static_cast<std::size_t>(batch.quadRuns[quad])];
        for (int corner = 0; corner < 4; ++corner)
            batch.laidOut[static_cast<std::size_t>(run.first + run.count + corner)] = batch.vertices[quad * 4 + std::size_t(corner)];
        run.count += 4;
    }
}

// Draws the gathered runs and empties the arrays (their storage stays).
void DrawRuns()
{
    Batch& batch = gBatch;
    if (batch.runs.empty())
        return;
    LayOutRuns(batch);
    // The quads were cut to their clips as they came, each to its own (or to none): the scissor
    // the caller keeps for its own drawing, the latest clip, must not cut them again.
    const bool scissorOff = batch.clipOn;
    if (scissorOff)
        gl.Disable(GL_SCISSOR_TEST);
    // Mesh drawing may have left arrays on (pointing into its buffers) and its buffer bound:
    // the quads are read from client memory with only their own three arrays.
    VertexFormat::DisableArrays();
    if (gl.BindBufferARB)
        gl.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    const UiVertex* base = batch.laidOut.data();
    const GLsizei stride = sizeof(UiVertex);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, stride, &base->x);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.ColorPointer(4, GL_FLOAT, stride, &base->r);
    gl.TexCoordPointer(2, GL_FLOAT, stride, &base->u);
    bool texCoords = false;
    int appliedUnits = -1;          // the kind of the previous run
    bool texturedSetUp = false;     // a full set-up of one textured unit was made in this flush
    bool boundKnown = false;        // unit 0 holds boundTexture from this flush
    unsigned boundTexture = 0;
    // After the first full set-up of the UI state in this flush, a switch between flat and
    // textured runs only changes the unit's stage and, with shader programs, the program (the
    // plain one for flat runs); the program parameters stand (on llvmpipe each parameter write
    // makes the next draw store its state anew). In the fixed-function path the texture
    // environment, lighting and texture matrix stand once a textured unit has been set up.
    const bool device = gRenderDevice && gRenderDevice->GetTextureUnitCount() > 0;
    const bool shaders = device && gRenderDevice->UseShaders();
    for (const Run& run : batch.runs) {
        if (run.textureUnits != appliedUnits) {
            if (device && appliedUnits >= 0 && (shaders || run.textureUnits == 0 || texturedSetUp)) {
                gRenderDevice->SwitchUiStages(run.textureUnits);
            } else if (gRenderDevice) {
                gRenderDevice->SetupUiDrawing(run.textureUnits);
                texturedSetUp = texturedSetUp || run.textureUnits > 0;
            }
            // Flat drawing with shader programs samples the white texture on unit 0.
            if (run.textureUnits == 0 && shaders)
                boundKnown = false;
            appliedUnits = run.textureUnits;
        }
        // A texture bound earlier in this flush stays bound across flat runs.
        if (run.textureUnits > 0 && (!boundKnown || boundTexture != run.texture)) {
            BindQuadTexture(run.texture);
            boundKnown = true;
            boundTexture = run.texture;
        }
        // A flat quad leaves the current texture coordinates alone, as glBegin drawing did.
        const bool wantTexCoords = run.textureUnits > 0;
        if (wantTexCoords != texCoords) {
            wantTexCoords ? gl.EnableClientState(GL_TEXTURE_COORD_ARRAY)
                          : gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
            texCoords = wantTexCoords;
        }
        gl.DrawArrays(GL_QUADS, run.first, run.count);
        ++batch.counts.draws;
    }
    if (texCoords)
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.PopMatrix();
    if (scissorOff)
        gl.Enable(GL_SCISSOR_TEST);
    batch.vertices.clear();
    batch.quadRuns.clear();
    batch.runs.clear();
}

// Cuts the quad (four corners, their texture coordinates when textured) to the box {x0, y0, x1,
// y1}. Only a quad whose corners form a rectangle along the axes, with texture coordinates that
// follow it evenly (as a rectangle's do), can be cut here and still colour each pixel it keeps as
// the scissor would: false for any other. empty is set when nothing of the quad is left.
bool CutQuad(UiVertex corners[4], bool textured, const float box[4], bool& empty)
{
    empty = false;
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        x1 = std::max(x1, corners[i].x);
        y0 = std::min(y0, corners[i].y);
        y1 = std::max(y1, corners[i].y);
    }
    if (x0 >= box[0] && x1 <= box[2] && y0 >= box[1] && y1 <= box[3])
        return true;   // wholly inside: as it is
    if (x1 <= box[0] || x0 >= box[2] || y1 <= box[1] || y0 >= box[3] || !(x1 > x0) || !(y1 > y0)) {
        empty = true;
        return true;
    }
    // The corner at each of the rectangle's four places: (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    const UiVertex* at[4] = {};
    for (int i = 0; i < 4; ++i) {
        const bool left = corners[i].x == x0, right = corners[i].x == x1;
        const bool bottom = corners[i].y == y0, top = corners[i].y == y1;
        if (!(left || right) || !(bottom || top))
            return false;
        const int place = (right ? 1 : 0) + (top ? 2 : 0);
        if (at[place])
            return false;
        at[place] = &corners[i];
    }
    // Texture coordinates even over the rectangle: the two diagonals share their middle.
    constexpr float kEven = 1e-5f;
    if (textured && (std::fabs(at[0]->u + at[3]->u - at[1]->u - at[2]->u) > kEven ||
                     std::fabs(at[0]->v + at[3]->v - at[1]->v - at[2]->v) > kEven))
        return false;
    const float du[2] = {at[1]->u - at[0]->u, at[2]->u - at[0]->u};
    const float dv[2] = {at[1]->v - at[0]->v, at[2]->v - at[0]->v};
    const float u0 = at[0]->u, v0 = at[0]->v;
    for (int i = 0; i < 4; ++i) {
        UiVertex& corner = corners[i];
        corner.x = std::clamp(corner.x, box[0], box[2]);
        corner.y = std::clamp(corner.y, box[1], box[3]);
        if (textured) {
            const float s = (corner.x - x0) / (x1 - x0);
            const float t = (corner.y - y0) / (y1 - y0);
            corner.u = u0 + s * du[0] + t * du[1];
            corner.v = v0 + s * dv[0] + t * dv[1];
        }
    }
    return true;
}

// The area of a quad of four corners in drawing order (a plane polygon).
float QuadArea(const float x[4], const float y[4])
{
    float twice = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        twice += x[i] * y[j] - x[j] * y[i];
    }
    return std::fabs(twice) * 0.5f;
}

// The area of a quad drawn at once, taken through the current modelview (the clip's scissor
// is not applied: drawn at once, a quad counts whole).
float QuadAreaThrough(const float xy[8], const float* m)
{
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = m[0] * xy[i * 2] + m[4] * xy[i * 2 + 1] + m[12];
        y[i] = m[1] * xy[i * 2] + m[5] * xy[i * 2 + 1] + m[13];
    }
    return QuadArea(x, y);
}

// One quad at once with glBegin, in the declared state.
void DrawQuadNow(const float xy[8], const float* uv, const float rgba[4])
{
    gl.Color4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        if (uv)
            gl.TexCoord2f(uv[i * 2], uv[i * 2 + 1]);
        gl.Vertex2f(xy[i * 2], xy[i * 2 + 1]);
    }
    gl.End();
}

}  // namespace

void BeginUiBatch()
{
    ++gBatch.depth;
}

void EndUiBatch()
{
    if (gBatch.depth == 0)
        return;
    if (--gBatch.depth == 0) {
        DrawRuns();
        gBatch.declared = false;
    }
}

bool IsUiBatching()
{
    return gBatch.depth > 0;
}

void FlushUiBatch()
{
    if (gBatch.depth == 0)
        return;
    DrawRuns();
    gBatch.declared = false;
}

bool SetUiBatchState(int textureUnits, unsigned texture)
{
    Batch& batch = gBatch;
    if (batch.depth == 0)
        return false;
    batch.declared = true;
    batch.textureUnits = textureUnits > 0 ? 1 : 0;
    batch.texture = textureUnits > 0 ? texture : 0;
    return true;
}

const float* GetUiBatchModelview()
{
    gl.GetFloatv(GL_MODELVIEW_MATRIX, gBatch.modelview);
    return gBatch.modelview;
}

bool AddUiBatchQuad(const float xy[8], const float* uv, const float rgba[4], const float* modelview)
{
    Batch& batch = gBatch;
    if (batch.depth == 0 || !batch.declared)
        return false;
    const float* m = modelview ? modelview : GetUiBatchModelview();
    // Only a transform within the plane can be applied here and drawn with an identity matrix;
    // a textured quad without coordinates of its own reads the current ones.
    const bool planar = m[2] == 0.0f && m[6] == 0.0f && m[14] == 0.0f && m[3] == 0.0f && m[7] == 0.0f && m[15] == 1.0f;
    if ((batch.textureUnits > 0 && !uv) || !planar) {
        DrawRuns();
        ApplyState(batch.textureUnits, batch.texture);
        DrawQuadNow(xy, uv, rgba);
        if (planar)
            batch.counts.pixels += QuadAreaThrough(xy, m);
        return true;
    }
    if (batch.vertices.size() + 4 > kMaxVertices)
        DrawRuns();
    const bool textured = batch.textureUnits > 0;
    UiVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const float x = xy[i * 2], y = xy[i * 2 + 1];
        UiVertex& vertex = corners[i];
        vertex.x = m[0] * x + m[4] * y + m[12];
        vertex.y = m[1] * x + m[5] * y + m[13];
        vertex.u = textured ? uv[i * 2] : 0.0f;
        vertex.v = textured ? uv[i * 2 + 1] : 0.0f;
        vertex.r = rgba[0];
        vertex.g = rgba[1];
        vertex.b = rgba[2];
        vertex.a = rgba[3];
    }
    if (batch.clipOn) {
        bool empty = false;
        if (!CutQuad(corners, textured, batch.clip, empty)) {
            // A turned or unevenly textured quad: drawn now, under the caller's scissor.
            DrawRuns();
            ApplyState(batch.textureUnits, batch.texture);
            DrawQuadNow(xy, uv, rgba);
            batch.counts.pixels += QuadAreaThrough(xy, m);
            return true;
        }
        if (empty)
            return true;
    }
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (const UiVertex& vertex : corners) {
        box[0] = std::min(box[0], vertex.x);
        box[1] = std::min(box[1], vertex.y);
        box[2] = std::max(box[2], vertex.x);
        box[3] = std::max(box[3], vertex.y);
        batch.vertices.push_back(vertex);
    }
    // The latest run of the state, unless a later run draws on a pixel of the quad.
    int target = -1;
    const int last = static_cast<int>(batch.runs.size()) - 1;
    for (int r = last; r >= 0 && r > last - kMaxRunsLookedBack; --r) {
        const Run& run = batch.runs[static_cast<std::size_t>(r)];
        if (run.textureUnits == batch.textureUnits && run.texture == batch.texture) {
            target = r;
            break;
        }
        if (RunReachesOver(run, box))
            break;
    }
    if (target < 0) {
        Run fresh{batch.textureUnits, batch.texture, 0, 0, {box[0], box[1], box[2], box[3]}, {}};
        batch.runs.push_back(fresh);
        target = last + 1;
    }
    Run& run = batch.runs[static_cast<std::size_t>(target)];
    run.count += 4;
    run.box[0] = std::min(run.box[0], box[0]);
    run.box[1] = std::min(run.box[1], box[1]);
    run.box[2] = std::max(run.box[2], box[2]);
    run.box[3] = std::max(run.box[3], box[3]);
    MarkCells(run, box);
    batch.quadRuns.push_back(target);
    ++batch.counts.quads;
    const float x[4] = {corners[0].x, corners[1].x, corners[2].x, corners[3].x};
    const float y[4] = {corners[0].y, corners[1].y, corners[2].y, corners[3].y};
    batch.counts.pixels += QuadArea(x, y);
    return true;
}

void SetUiBatchClip(const float* box)
{
    Batch& batch = gBatch;
    batch.clipOn = box != nullptr;
    if (box)
        std::copy(box, box + 4, batch.clip);
}

UiBatchClipPause::UiBatchClipPause() : on(gBatch.clipOn)
{
    std::copy(gBatch.clip, gBatch.clip + 4, box);
    gBatch.clipOn = false;
}

UiBatchClipPause::~UiBatchClipPause()
{
    SetUiBatchClip(on ? box : nullptr);
}

UiBatchCounts TakeUiBatchCounts()
{
    const UiBatchCounts counts = gBatch.counts;
    gBatch.counts = UiBatchCounts{};
    return counts;
}
