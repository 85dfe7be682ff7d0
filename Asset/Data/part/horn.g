# Horns as the tuning shop plays them ("part.horn.horn<id>"): the audio spec of each, by the
# horn's catalogue id.
horn01
    sound sampleHorn
