# The car's sounds, which cargen writes beside this script at build time (16-bit mono WAVE).
# The sounds played once are faded in and out; the rest loop (sound.g says which), so their ends
# stay as they are: faded, a loop would dip to silence at every turn.
sound
    src gearShift.wav
sound
    src backfire1.wav
sound
    src backfire2.wav
sound
    src backfire3.wav
sound
    src rocketBegin.wav
sound
    src rocketEnd.wav
sound
    src *.wav
    fade none
