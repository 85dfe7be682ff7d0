#pragma once
// LogoMovie: the game's two start-up logo movies, drawn and scored by the program itself.
//
// "qvg" draws the QVG wordmark in gold stroke by stroke inside a turning ring on deep blue, with
// a rising whoosh and a chime; "sor" slides the SOR wordmark in silver up through a turning
// diamond on crimson stripes, over a low boom and a metallic ping. Both are 320 x 240 at 25
// frames a second with 44.1 kHz 16-bit stereo PCM. MakeLogoAvi encodes one into an AVI source
// (XviD video, PCM audio) for the movie converter.
//
//     MakeLogoAvi(LogoKind::Qvg, "qvg.avi");
//     AviConverter().Convert("qvg.avi", "Resource/Media/qvg.qvm", -1, -1);

#include <cstdint>
#include <vector>

enum class LogoKind { Qvg, Sor };

struct LogoShape {
    int width = 320;
    int height = 240;
    int framesPerSecond = 25;
    int frames = 60;
    int sampleRate = 44100;
};

// Frame index of frames drawn into bgr (width x height x 3, rows top-down).
void RenderLogoFrame(LogoKind kind, const LogoShape& shape, int frame, unsigned char* bgr);
// The whole sound track: interleaved stereo samples, as long as the picture.
std::vector<std::int16_t> SynthesizeLogoSound(LogoKind kind, const LogoShape& shape);
// Renders, scores and encodes the movie into an AVI at path; false after a log line.
bool MakeLogoAvi(LogoKind kind, const char* path, const LogoShape& shape = LogoShape());
// "qvg" or "sor" to a kind; false for any other name.
bool ParseLogoKind(const char* name, LogoKind& kind);
