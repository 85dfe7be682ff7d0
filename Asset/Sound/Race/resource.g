# The race's signal tones and contact knocks, which cargen writes beside this script at build time (16-bit mono
# WAVE): each is played once, so each is faded in and out.
sound
    src *.wav
