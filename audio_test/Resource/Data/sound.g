
tone
    type 3d
    assets
        Sound/tone.snd
loop3d
    type 3d
    looping true
    assets
        Sound/long.snd
    distance
        min 10
        max 100
oneShot3d
    assets
        Sound/long.snd
oneShot2d
    type 2d
    assets
        Sound/long.snd
flat
    type 2d
    volume 0.5
    looping yes
    assets
        Sound/tone.snd
    distance
        min 3
        max 4
loud
    type 2d
    volume 3.0
    assets
        Sound/tone.snd
exact
    type 2d
    volume 2.0
    assets
        Sound/tone.snd
burst
    type 2d
    assets
        Sound/burst.snd
three
    type 2d
    assets
        Sound/a.snd
        Sound/b.snd
        Sound/c.snd
noAssets
    type 2d
    assets
missingFile
    assets
        Sound/none.snd
brokenFile
    assets
        Sound/broken.snd
