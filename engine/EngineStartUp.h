#pragma once
// Engine start-up and shut-down: the fixed order in which the engine comes up on the device,
// and goes down again.
//
// The client calls EngineStartUp once, with the device it made, right after handing the device
// its display settings; EngineShutDown takes everything down in reverse. Start-up, in order:
// the device clock, the cursors, the display modes, the window and its GL context, the client's
// post-window hook, the capability check, multisampling, the data root with its type schema,
// the ID catalog ("Data/id.g"), the fonts of the data entry "font", the scene manager with the
// material and widget factory maps, the input devices, the material class "standard" and the
// built-in widget classes, the engine's shader programs, the icon-glow render targets, the
// screenshot counter, the frame profiler, the built-in textures "<white>" and "<lineGradation>".
// The icon-glow targets are made when a glow first asks for them.
//
// The audio is the one step the first frame does not wait for: its output is opened on a thread
// of its own from the capability check on, and FinishEngineStartUp takes it (silent when there
// is no output). The client calls that right after its first frame; whatever needs the sound
// before then (a logo movie opened before the first frame) calls it first. Shut-down takes the
// profiler down first.
//
//     gRenderDevice = new RenderDevice();
//     gRenderDevice->SetDisplaySettings(&settings);
//     SetEnginePostWindowHook(&ApplyRenderOptions);
//     if (!EngineStartUp(*gRenderDevice, u" Tarvenne", nullptr)) ... fail;
//     ...                               // the first frame
//     FinishEngineStartUp();
//     ...
//     EngineShutDown(*gRenderDevice);   // also after a start-up that failed half-way
//
// Main thread only.

#include <string>

class RenderDevice;

// A step the client runs right after the window exists (its render options); false aborts.
using EnginePostWindowHook = bool (*)();
void SetEnginePostWindowHook(EnginePostWindowHook hook);

// Brings the engine up on device; dataRootDirectory null means "Resource/Data". False, after
// the failing step has logged why, when a required step fails.
bool EngineStartUp(RenderDevice& device, const std::u16string& title, const char* dataRootDirectory);
// Starts the audio on the output opened ahead: "Failed to Init Audio!" and the game goes on
// silent when there is none. Once per start-up; later calls, and calls without a start-up, do
// nothing. Logs "EngineStartUp: audio; ms=<its wait and start> at_ms=<program clock>".
void FinishEngineStartUp();
// Takes down whatever EngineStartUp brought up, in reverse order; safe after a failed or
// partial start-up and when repeated.
void EngineShutDown(RenderDevice& device);
