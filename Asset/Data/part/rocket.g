# Rockets: a boost of a few seconds that any car can fire; "repeat" shots come in one purchase.
nitroShot
    text $part_nitroShot
    money 1500
    cash 0
    repeat 3
# The sample booster: 3 s of burn, ready 2 s after the start or a burn; the first phase pushes
# with torque x 400 for half a second, the second keeps a push of 1 for 200 ms.
sampleRocket
    text $part_sampleRocket
    money 2500
    cash 0
    repeat 3
    time 3000
    rechargeTime 2000
    torque 0.5
    rocket
        delay 500
        seconds 200
        gravity 1
    sound sampleRocket
    beginSound sampleRocketBegin
    endSound sampleRocketEnd
