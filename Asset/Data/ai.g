# The AI players of offline races, by their catalogue names ("ai" in id.g): the display name (a
# string-table key), the driver figure, how hard each one drives (the share of the car's
# cornering and braking grip it dares to use, how closely it follows and squeezes), and the
# factors of its car (torque and grip are further scaled by the race and the quick race's
# difficulty).
setup
    # How hard the other cars of a race try by their distance behind the player (metres; negative
    # ahead): the skill factor is read off this curve, straight between its points.
    catchUpCurve
        point
            distance -200
            skill 0.9
        point
            distance -50
            skill 0.96
        point
            distance 0
            skill 1.0
        point
            distance 100
            skill 1.04
        point
            distance 300
            skill 1.08
    quickRace
        difficulty
            easy 0.92
            normal 1.0
            hard 1.06
aiKai
    name ai_name_kai
    driver driver1
    attemptLatG 0.95
    attemptLongG 0.9
    aggressive 0.7
    frontalArea 1.0
    friction 1.0
    torque 1.0
    tirewear 1.0
aiRin
    name ai_name_rin
    driver driver2
    attemptLatG 1.0
    attemptLongG 1.0
    aggressive 1.0
    frontalArea 0.95
    friction 1.02
    torque 1.3
    tirewear 1.2
aiJun
    name ai_name_jun
    driver driver1
    attemptLatG 0.9
    attemptLongG 0.88
    aggressive 0.6
    frontalArea 1.0
    friction 0.98
    torque 0.95
    tirewear 0.9
aiMara
    name ai_name_mara
    driver driver2
    attemptLatG 0.97
    attemptLongG 0.95
    aggressive 0.8
    frontalArea 1.0
    friction 1.0
    torque 1.05
    tirewear 1.0
aiTeo
    name ai_name_teo
    driver driver1
    attemptLatG 0.92
    attemptLongG 0.9
    aggressive 0.75
    frontalArea 1.02
    friction 0.99
    torque 1.0
    tirewear 1.05
aiLena
    name ai_name_lena
    driver driver2
    attemptLatG 1.02
    attemptLongG 1.0
    aggressive 1.1
    frontalArea 0.97
    friction 1.03
    torque 1.1
    tirewear 1.1
aiOskar
    name ai_name_oskar
    driver driver1
    attemptLatG 0.88
    attemptLongG 0.86
    aggressive 0.5
    frontalArea 1.05
    friction 0.97
    torque 0.92
    tirewear 0.9
aiYuna
    name ai_name_yuna
    driver driver2
    attemptLatG 0.98
    attemptLongG 0.96
    aggressive 0.9
    frontalArea 1.0
    friction 1.01
    torque 1.02
    tirewear 1.0
aiDario
    name ai_name_dario
    driver driver1
    attemptLatG 0.94
    attemptLongG 0.92
    aggressive 0.85
    frontalArea 0.98
    friction 1.0
    torque 1.0
    tirewear 1.0
aiSora
    name ai_name_sora
    driver driver2
    attemptLatG 1.04
    attemptLongG 1.02
    aggressive 1.2
    frontalArea 0.95
    friction 1.04
    torque 1.12
    tirewear 1.15
aiFinn
    name ai_name_finn
    driver driver1
    attemptLatG 0.9
    attemptLongG 0.9
    aggressive 0.65
    frontalArea 1.0
    friction 0.98
    torque 0.96
    tirewear 0.95
