# The fixture course's positional sound.
fixture
    hum
        type 3d
        looping true
        assets
            Sound/hum.snd
