# The sounds of the cars by spec name ("sound.<name>"): the files under Sound/Car/ (16-bit
# mono), whether they loop and, for 3d sounds, the distances they fade over. The engine loops'
# rates are what the pitch mapping assumes: 22050 Hz for the main loop, 44100 Hz for the low and
# high ones.
sampleEngine
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/engine.snd
sampleEngineLow
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/engineLow.snd
sampleEngineHigh
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/engineHigh.snd
sampleHorn
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/horn.snd
# Heard louder with speed and quieter in a slipstream.
ambientWind
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/wind.snd
gearShift
    looping false
    distance
        min 5
        max 150
    assets
        Sound/Car/gearShift.snd
backfire1
    looping false
    distance
        min 5
        max 150
    assets
        Sound/Car/backfire1.snd
backfire2
    looping false
    distance
        min 5
        max 150
    assets
        Sound/Car/backfire2.snd
backfire3
    looping false
    distance
        min 5
        max 150
    assets
        Sound/Car/backfire3.snd
# Tyres by driving surface: skid, slip and spin on road, grass and sand.
skid_road
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/skidRoad.snd
skid_grass
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/skidGrass.snd
skid_sand
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/skidSand.snd
slip_road
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/slipRoad.snd
slip_grass
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/slipGrass.snd
slip_sand
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/slipSand.snd
spin_road
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/spinRoad.snd
spin_grass
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/spinGrass.snd
spin_sand
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/spinSand.snd
# The sample booster: its burn (a loop), and the hiss at its start and end.
sampleRocket
    looping true
    distance
        min 5
        max 150
    assets
        Sound/Car/rocket.snd
sampleRocketBegin
    distance
        min 5
        max 150
    assets
        Sound/Car/rocketBegin.snd
sampleRocketEnd
    distance
        min 5
        max 150
    assets
        Sound/Car/rocketEnd.snd
# The race's signals, heard in 2-D: the countdown's seconds, the start, the fuel warning and the drift display's.
start
    type 2d
    assets
        Sound/Race/start.snd
countdown
    type 2d
    assets
        Sound/Race/countdown.snd
gasWarning
    type 2d
    assets
        Sound/Race/gasWarning.snd
# The end of a drift, well or badly.
driftSucceed
    type 2d
    assets
        Sound/Race/driftSucceed.snd
driftFailed
    type 2d
    assets
        Sound/Race/driftFailed.snd
# A car's contacts, heard where they happen: with the course, and weak and strong with another car.
cartoterrain
    distance
        min 5
        max 150
    assets
        Sound/Race/carToTerrain.snd
weakcartocar
    distance
        min 5
        max 150
    assets
        Sound/Race/weakCarToCar.snd
strongcartocar
    distance
        min 5
        max 150
    assets
        Sound/Race/strongCarToCar.snd
# The click of the menus' buttons (the button style's sound), heard in 2-D; kept with the race's
# signal tones.
click
    type 2d
    assets
        Sound/Race/click.snd
# The race room's start and ready press: the race's start tone, heard in 2-D.
startinroom
    type 2d
    assets
        Sound/Race/start.snd
# The shops' answers to a pick: a locked item, an item just unlocked, an item sold out.
lockedItem
    type 2d
    assets
        Sound/Race/driftFailed.snd
unlockedItem
    type 2d
    assets
        Sound/Race/driftSucceed.snd
soldOut
    type 2d
    assets
        Sound/Race/driftFailed.snd
