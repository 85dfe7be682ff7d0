// make_menu_music: writes the menu music "Sound/menu01.ogg" of the login scene and the garage, a
// short calm loop of our own (two bars of soft chords and an arpeggio), and with "license" the
// licence centre's "Sound/menu02.ogg" (the same loop over brighter chords), as Ogg Vorbis through
// libsndfile. With "success" or "fail" it writes the licence test's end jingles instead
// ("Sound/license_success.ogg": a rising fanfare ending on a bright chord; "Sound/license_fail.ogg":
// a falling figure ending low), played once.
//
//     make_menu_music <asset directory>/Sound/menu01.ogg           (the resource build copies it)
//     make_menu_music <asset directory>/Sound/menu02.ogg license
//     make_menu_music <asset directory>/Sound/license_success.ogg success
//
// The loop is 4 seconds of 22,050 Hz stereo; every voice ends where it starts, so the loop
// has no click at its seam.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr int kChannels = 2;
constexpr double kSeconds = 4.0;
constexpr double kPi = 3.14159265358979323846;

// Frequency of a MIDI note, Hz.
double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Writes stereo samples as Ogg Vorbis at path (through path.tmp, renamed when whole).
int WriteOgg(const char* path, const std::vector<float>& samples, int frames)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    const std::string temp = std::string(path) + ".tmp";
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "make_menu_music: cannot write %s: %s\n", temp.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (written != frames || std::rename(temp.c_str(), path) != 0) {
        std::fprintf(stderr, "make_menu_music: cannot write %s\n", path);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

// A plucked tone of a MIDI note from start (s) at time t (s): a quick attack, then it dies away.
double Pluck(int note, double start, double t, double decay)
{
    const double u = t - start;
    if (u < 0.0)
        return 0.0;
    const double envelope = std::min(u / 0.01, 1.0) * std::exp(-u * decay);
    const double f = NoteHz(note);
    return envelope * (std::sin(2.0 * kPi * f * u) + 0.3 * std::sin(4.0 * kPi * f * u));
}

// The end jingles: success rises C E G C' and rings out on the major chord; failure falls G F E
// D# and ends on a low minor chord. About 2.5 s each, silent at both ends.
int MakeJingle(const char* path, bool success)
{
    constexpr double kJingleSeconds = 2.6;
    const int frames = static_cast<int>(kRate * kJingleSeconds);
    std::vector<float> samples(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    const int rising[4] = {72, 76, 79, 84};
    const int falling[4] = {67, 66, 65, 63};
    const int major[3] = {72, 76, 79};
    const int minor[3] = {48, 51, 55};
    const int (&melody)[4] = success ? rising : falling;
    const int (&chord)[3] = success ? major : minor;
    const double step = success ? 0.14 : 0.3;
    const double chordAt = 4.0 * step;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double left = 0.0;
        double right = 0.0;
        for (int n = 0; n < 4; ++n) {
            const double v = 0.16 * Pluck(melody[n], step * n, t, success ? 6.0 : 3.5);
            left += v * (n % 2 ? 0.7 : 1.0);
            right += v * (n % 2 ? 1.0 : 0.7);
        }
        for (int n = 0; n < 3; ++n) {
            const double v = 0.12 * Pluck(chord[n], chordAt, t, 1.6);
            left += v * (n == 0 ? 1.0 : 0.8);
            right += v * (n == 2 ? 1.0 : 0.8);
        }
        // A short fade at the end, so the jingle stops without a click.
        const double fade = std::min((kJingleSeconds - t) / 0.2, 1.0);
        samples[static_cast<std::size_t>(i) * 2] = static_cast<float>(left * fade);
        samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(right * fade);
    }
    return WriteOgg(path, samples, frames);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[2] : "";
    if (mode == "success" || mode == "fail")
        return MakeJingle(argv[1], mode == "success");
    const bool license = mode == "license";
    if (argc != 2 && !license) {
        std::fprintf(stderr, "usage: make_menu_music OUTPUT.ogg [license | success | fail]\n");
        return 2;
    }
    const int frames = static_cast<int>(kRate * kSeconds);
    std::vector<float> samples(static_cast<std::size_t>(frames) * kChannels, 0.0f);
    // Two chords, two seconds each (A minor, F major; for the licence centre D major, G major),
    // and an eighth-note arpeggio over them.
    const int menuChords[2][3] = {{57, 60, 64}, {53, 57, 60}};
    const int licenseChords[2][3] = {{62, 66, 69}, {55, 59, 62}};
    const int (&chords)[2][3] = license ? licenseChords : menuChords;
    const double beat = 0.25;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int bar = t < 2.0 ? 0 : 1;
        const double inBar = t - bar * 2.0;
        // The pad swells in and out within each bar, so the seams are silent.
        const double pad = std::sin(kPi * inBar / 2.0);
        double left = 0.0;
        double right = 0.0;
        for (int n = 0; n < 3; ++n) {
            const double v = 0.08 * pad * std::sin(2.0 * kPi * NoteHz(chords[bar][n]) * t);
            left += v * (n == 0 ? 1.0 : 0.7);
            right += v * (n == 2 ? 1.0 : 0.7);
        }
        const int step = static_cast<int>(inBar / beat);
        const double inStep = inBar - step * beat;
        const int note = chords[bar][step % 3] + 12;
        const double pluck = std::exp(-inStep * 9.0) * std::sin(kPi * inStep / beat);
        const double arp = 0.12 * pluck * std::sin(2.0 * kPi * NoteHz(note) * t);
        left += arp * (step % 2 ? 0.6 : 1.0);
        right += arp * (step % 2 ? 1.0 : 0.6);
        samples[static_cast<std::size_t>(i) * 2] = static_cast<float>(left);
        samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(right);
    }
    return WriteOgg(argv[1], samples, frames);
}
