// make_menu_music: writes the menu music "Sound/menu01.ogg" of the login scene and the garage, a
// short calm loop of our own (two bars of soft chords and an arpeggio), and with "license" the
// licence centre's "Sound/menu02.ogg" (the same loop over brighter chords), as Ogg Vorbis through
// libsndfile.
//
//     make_menu_music <asset directory>/Sound/menu01.ogg           (the resource build copies it)
//     make_menu_music <asset directory>/Sound/menu02.ogg license
//
// The loop is 4 seconds of 22,050 Hz stereo; every voice ends where it starts, so the loop
// has no click at its seam.

#include <sndfile.h>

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

}  // namespace

int main(int argc, char** argv)
{
    const bool license = argc == 3 && std::string(argv[2]) == "license";
    if (argc != 2 && !license) {
        std::fprintf(stderr, "usage: make_menu_music OUTPUT.ogg [license]\n");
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
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    const std::string temp = std::string(argv[1]) + ".tmp";
    SNDFILE* file = sf_open(temp.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "make_menu_music: cannot write %s: %s\n", temp.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (written != frames || std::rename(temp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_menu_music: cannot write %s\n", argv[1]);
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
