# Materials by dotted path ("material.course.road"): the standard class, its colours and
# textures, the render layer, and for the mesh build whether its meshes collide ("collidable",
# with the driving "surface"), are left out ("hidden"), cast the node's stencil shadow ("shadow")
# or are drawn in squares of so many metres ("piece"), which each view culls one by one: the
# ground that runs round a whole course is then drawn only where the view (the room mirror's
# narrow one above all) faces it, while the cars still drive on it as one collision mesh.
# "drawOrder" (0 unless given) places a material's draws among the others of its layer: lower
# first.
track
    # The markers of the course objects: gates (finish for checkpoints, pit for pit-lane gates),
    # sound locators and sound trigger lines.
    checkpoint
        class standard
        layer outside
        prt vertex
        diffuse ( color ( r 0.2, g 0.6, b 1.0, a 0.35 ) )
    finishpoint
        class standard
        layer outside
        prt vertex
        diffuse ( color ( r 1.0, g 0.85, b 0.1, a 0.35 ) )
    pitpoint
        class standard
        layer outside
        prt vertex
        diffuse ( color ( r 0.3, g 1.0, b 0.3, a 0.35 ) )
    soundlocator
        class standard
        layer outside
        prt vertex
        diffuse ( color ( r 1.0, g 0.3, b 1.0, a 0.25 ) )
    soundtrigger
        class standard
        layer outside
        prt vertex
        diffuse ( color ( r 1.0, g 0.3, b 0.2, a 0.35 ) )
    # The marks tyres leave on the road: the fresh head of a mark and its body.
    skidHead
        class standard
        layer decal
        prt vertex
        diffuse ( color ( r 0.05, g 0.05, b 0.05, a 0.6 ) )
    skidBody
        class standard
        layer decal
        prt vertex
        diffuse ( color ( r 0.05, g 0.05, b 0.05, a 0.45 ) )
course
    # Every lit surface of a course lies under the course's luminance map ("luminance"): white by
    # day, by night the lamps' pools of light on dark ground.
    # Driving surfaces: what the cars touch. The ground is drawn after what stands on it (cars,
    # walls, stands) and the grass after the road and kerbs laid over it, so that the hidden part
    # of each fails the depth test and is never shaded.
    road
        class standard
        luminance
        collidable
        piece 80
        drawOrder 1
        surface road
        diffuse ( color ( r 0.34, g 0.34, b 0.36 ) )
    kerbRed
        class standard
        luminance
        collidable
        piece 80
        drawOrder 1
        surface concrete
        diffuse ( color ( r 0.78, g 0.12, b 0.1 ) )
    kerbWhite
        class standard
        luminance
        collidable
        piece 80
        drawOrder 1
        surface concrete
        diffuse ( color ( r 0.92, g 0.92, b 0.9 ) )
    # The ground under the whole course.
    grass
        class standard
        luminance
        collidable
        piece 80
        drawOrder 2
        surface grass
        diffuse ( color ( r 0.26, g 0.5, b 0.2 ) )
    # The walls: after the boards and band on their faces, which stand off them by 2 cm, so that
    # far away, where the depth buffer no longer tells the two apart, the boards still show.
    barrier
        class standard
        luminance
        collidable
        piece 80
        drawOrder 1
        surface concrete
        diffuse ( color ( r 0.8, g 0.8, b 0.78 ) )
    pitLane
        class standard
        luminance
        collidable
        piece 80
        drawOrder 1
        surface concrete
        diffuse ( color ( r 0.5, g 0.5, b 0.52 ) )
    # Scenery: drawn, never touched.
    startLine
        class standard
        luminance
        layer decal
        diffuse ( color ( r 0.95, g 0.95, b 0.95 ) )
    building
        class standard
        luminance
        diffuse ( color ( r 0.72, g 0.66, b 0.58 ) )
    roof
        class standard
        luminance
        diffuse ( color ( r 0.42, g 0.45, b 0.5 ) )
    grandstand
        class standard
        luminance
        diffuse ( color ( r 0.6, g 0.62, b 0.66 ) )
    crowdA
        class standard
        luminance
        diffuse ( color ( r 0.7, g 0.3, b 0.25 ) )
    crowdB
        class standard
        luminance
        diffuse ( color ( r 0.25, g 0.35, b 0.65 ) )
    farGround
        class standard
        luminance
        diffuse ( color ( r 0.4, g 0.48, b 0.3 ) )
    water
        class standard
        luminance
        surface water
        diffuse ( color ( r 0.12, g 0.3, b 0.45 ) )
    crane
        class standard
        luminance
        diffuse ( color ( r 0.85, g 0.55, b 0.1 ) )
    gantry
        class standard
        luminance
        diffuse ( color ( r 0.42, g 0.43, b 0.46 ) )
        specular ( color ( r 0.4, g 0.4, b 0.4 ) )
        shininess 30
    # The trackside's dressing, drawn by coursegen (Course/Common/): the sponsors' boards and
    # the red and white band on the barriers, the grandstands' seats and crowds, the start
    # gantry's chequered banner and the start lights' board.
    boards
        class standard
        luminance
        piece 80
        diffuse ( texture ( map Course/Common/boards.tex ) )
    barrierStripe
        class standard
        luminance
        piece 80
        diffuse ( texture ( map Course/Common/stripes.tex ) )
    seatA
        class standard
        luminance
        diffuse ( color ( r 0.16, g 0.3, b 0.62 ) )
    seatB
        class standard
        luminance
        diffuse ( color ( r 0.78, g 0.8, b 0.84 ) )
    crowd
        class standard
        luminance
        diffuse ( texture ( map Course/Common/crowd.tex ) )
    gantryBanner
        class standard
        luminance
        diffuse ( texture ( map Course/Common/chequer.tex ) )
    lampHousing
        class standard
        luminance
        diffuse ( color ( r 0.05, g 0.05, b 0.06 ) )
    pitStop
        class standard
        luminance
        diffuse ( color ( r 1.0, g 0.8, b 0.1 ) )
    # Traffic cones (the licence tests' and the circuits' own), the tyre stacks beside the pit
    # lanes (rubber and white paint), and the stopping box painted on the road.
    cone
        class standard
        luminance
        diffuse ( color ( r 1.0, g 0.42, b 0.05 ) )
    coneBand
        class standard
        luminance
        diffuse ( color ( r 0.95, g 0.95, b 0.95 ) )
    coneFoot
        class standard
        luminance
        diffuse ( color ( r 0.12, g 0.12, b 0.12 ) )
    stopBox
        class standard
        luminance
        layer decal
        diffuse ( color ( r 1.0, g 0.86, b 0.2 ) )
    # The start lights glow whatever the sun does.
    lampRed
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 0.1, b 0.05 ) )
    lampYellow
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 0.8, b 0.1 ) )
    lampGreen
        class standard
        prt vertex
        diffuse ( color ( r 0.1, g 1.0, b 0.2 ) )
    miniMap
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 1.0, b 1.0 ) )
    # The pines round the second circuit.
    pine
        class standard
        luminance
        diffuse ( color ( r 0.12, g 0.3, b 0.14 ) )
sky
    clearNoon
        # The dome takes its colours from a cube map seen from the middle; the clouds are a
        # band of soft white in front of it.
        dome
            class standard
            layer skyOpaque
            emissive ( texture ( map Sky/ClearNoon/dome.tex, type cube ) )
        clouds
            class standard
            layer skyTransparent
            prt noShade
            diffuse ( texture ( map Sky/ClearNoon/clouds.tex ) )
    harbourNight
        # A moonless night over the harbour: deep blue, unlit, fading into the night's fog.
        dome
            class standard
            layer skyOpaque
            prt noShade
            diffuse ( color ( r 0.03, g 0.045, b 0.1 ) )
stage
    # The garage stage: a pale concrete floor, grey walls, the lamp glowing under its housing, the
    # lift's turntable in dark polished steel that mirrors the car. "reflection" is the static cube
    # map the cars' paint reflects.
    floor
        class standard
        diffuse ( color ( r 0.55, g 0.56, b 0.58 ) )
    wall
        class standard
        diffuse ( color ( r 0.32, g 0.34, b 0.38 ) )
    lamp
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 0.96, b 0.85 ) )
    # The lamp's sheet-metal box: only its underside glows, so that from the race room's camera
    # above the walls the lamp reads as a dark fitting, not a bright bar across the stage.
    lampHousing
        class standard
        diffuse ( color ( r 0.16, g 0.17, b 0.19 ) )
    lift
        class standard
        diffuse ( color ( r 0.18, g 0.19, b 0.21 ) )
        planarReflect .35
        shadow
    # The dealer's poster on the back wall: lit by itself, it shows the shown car's picture
    # ("carAdPoster" of the car shop's stage).
    poster
        class standard
        prt noShade
        diffuse ( texture ( map Common/white.tex ) )
    # The reward window's podium: its three steps in gold, silver and bronze.
    podiumGold
        class standard
        diffuse ( color ( r 0.86, g 0.68, b 0.22 ) )
    podiumSilver
        class standard
        diffuse ( color ( r 0.66, g 0.68, b 0.72 ) )
    podiumBronze
        class standard
        diffuse ( color ( r 0.62, g 0.40, b 0.22 ) )
    # The staff figures: dark trousers, a suit in the team's blue, skin.
    staffTrousers
        class standard
        diffuse ( color ( r 0.12, g 0.13, b 0.16 ) )
    staffSuit
        class standard
        diffuse ( color ( r 0.15, g 0.35, b 0.75 ) )
    staffSkin
        class standard
        diffuse ( color ( r 0.86, g 0.70, b 0.58 ) )
    # The race queens in the team's white and red, the engineers in orange overalls.
    queenTop
        class standard
        diffuse ( color ( r 0.92, g 0.92, b 0.94 ) )
    queenSkirt
        class standard
        diffuse ( color ( r 0.80, g 0.12, b 0.14 ) )
    queenHair
        class standard
        diffuse ( color ( r 0.22, g 0.13, b 0.08 ) )
    engineerOveralls
        class standard
        diffuse ( color ( r 0.93, g 0.48, b 0.10 ) )
    engineerCap
        class standard
        diffuse ( color ( r 0.14, g 0.16, b 0.20 ) )
    reflection
        class standard
        emissive ( texture ( map Sky/ClearNoon/sky.tex, type cube ) )
car
    # The dealer's cars. Materials whose names hold "body" take the car's paint; the lamps'
    # lit and brake meshes glow whatever the sun does. Paint, glass, chrome and rims shine with
    # the sun's highlight. The paint also mirrors its surroundings: the course's cube map
    # rendered at load, or the viewed car's own moving map, blended in by "reflect" (a paint
    # option's own "reflect" replaces it).
    body
        class standard
        diffuse ( color ( r 0.72, g 0.1, b 0.08 ) )
        specular ( color ( r 0.55, g 0.55, b 0.55 ) )
        shininess 48
        reflect .25
    bodyRoof
        class standard
        diffuse ( color ( r 0.62, g 0.08, b 0.06 ) )
        reflect .25
    glass
        class standard
        diffuse ( color ( r 0.05, g 0.07, b 0.1 ) )
        specular ( color ( r 0.8, g 0.8, b 0.8 ) )
        shininess 80
    trim
        class standard
        diffuse ( color ( r 0.07, g 0.07, b 0.08 ) )
        specular ( color ( r 0.15, g 0.15, b 0.15 ) )
        shininess 20
    chrome
        class standard
        diffuse ( color ( r 0.72, g 0.73, b 0.76 ) )
        specular ( color ( r 1.0, g 1.0, b 1.0 ) )
        shininess 90
    # The number plates' pale faces and the underside's dark.
    plate
        class standard
        diffuse ( color ( r 0.9, g 0.9, b 0.84 ) )
    underbody
        class standard
        diffuse ( color ( r 0.09, g 0.09, b 0.1 ) )
    # The body's coarse copy its stencil shadow is cast from: never drawn.
    shadowHull
        class standard
        hidden
        shadow
    tyre
        class standard
        diffuse ( color ( r 0.09, g 0.09, b 0.09 ) )
        specular ( color ( r 0.12, g 0.12, b 0.12 ) )
        shininess 12
    rim
        class standard
        diffuse ( color ( r 0.7, g 0.71, b 0.74 ) )
        specular ( color ( r 0.9, g 0.9, b 0.9 ) )
        shininess 60
    rimDark
        class standard
        diffuse ( color ( r 0.18, g 0.18, b 0.2 ) )
    # The low-detail rim: a disc the rim's pictures (the still one, the blurred ones of a
    # turning wheel) are put on.
    rimFace
        class standard
        diffuse ( texture ( map Car/Sample/rim_L.tex ) )
    disc
        class standard
        diffuse ( color ( r 0.45, g 0.45, b 0.47 ) )
    discHeated
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 0.35, b 0.05 ) )
    caliper
        class standard
        diffuse ( color ( r 0.85, g 0.7, b 0.1 ) )
    hub
        class standard
        diffuse ( color ( r 0.3, g 0.3, b 0.32 ) )
    headlight
        class standard
        diffuse ( color ( r 0.8, g 0.8, b 0.78 ) )
    # Each car's lamps show the lamps' pictures in its own texture (its "headlight" and
    # "taillight" rectangles), which the car composes when it loads.
    sampleLamp
        class standard
        diffuse ( texture ( map Car/Sample/sample.tex ) )
        specular ( color ( r 0.9, g 0.9, b 0.9 ) )
        shininess 80
    compactLamp
        class standard
        diffuse ( texture ( map Car/Compact/compact.tex ) )
        specular ( color ( r 0.9, g 0.9, b 0.9 ) )
        shininess 80
    tundraLamp
        class standard
        diffuse ( texture ( map Car/Tundra/tundra.tex ) )
        specular ( color ( r 0.9, g 0.9, b 0.9 ) )
        shininess 80
    headlightLit
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 0.97, b 0.8 ) )
    taillight
        class standard
        diffuse ( color ( r 0.35, g 0.04, b 0.04 ) )
    taillightLit
        class standard
        prt vertex
        diffuse ( color ( r 0.85, g 0.05, b 0.03 ) )
    taillightBrake
        class standard
        prt vertex
        diffuse ( color ( r 1.0, g 0.12, b 0.08 ) )
    muffler
        class standard
        diffuse ( color ( r 0.6, g 0.6, b 0.64 ) )
    toy
        class standard
        diffuse ( color ( r 1.0, g 0.85, b 0.2 ) )
    chain
        class standard
        diffuse ( color ( r 0.7, g 0.7, b 0.7 ) )
    driver
        class standard
        diffuse ( color ( r 0.15, g 0.25, b 0.6 ) )
    dashboard
        class standard
        diffuse ( color ( r 0.05, g 0.05, b 0.05 ) )
    # A placed decal: the car gives each placement its decal's picture (an empty location shows
    # the outline below).
    decal
        class standard
        layer decal
        diffuse ( texture ( map Car/Decal/_Adefault.tex ) )
    # The livery band of each car's texture over the body's sides: the number and sponsor
    # decals the car paints into its texture; clear elsewhere, so the paint shows (a texture
    # alone: its alpha is the drawn alpha).
    sampleLivery
        class standard
        layer decal
        diffuse ( texture ( map Car/Sample/sample.tex ) )
    compactLivery
        class standard
        layer decal
        diffuse ( texture ( map Car/Compact/compact.tex ) )
    tundraLivery
        class standard
        layer decal
        diffuse ( texture ( map Car/Tundra/tundra.tex ) )
    # The room mirror: its glass (the shop's preview draws it; the race draws the view behind
    # in its place) and the dark frame round it. Both are drawn flat over the screen, unlit.
    roomMirror
        class standard
        emissive ( color ( r 0.62, g 0.7, b 0.78 ) )
    roomMirrorFrame
        class standard
        emissive ( color ( r 0.1, g 0.1, b 0.11 ) )
    # The dashboards' meshes, drawn flat over the picture and unlit, in the colours the
    # dashboard's data gives its parts (the face, the bezel, the needle, the markers, the digits).
    dashboardInk
        class standard
        prt vertex
fx
    # What the wheels throw up (particle.g gives their sizes and colours over time): sprites whose
    # picture's alpha is their shape, tinted by the particle's colour and faded by its alpha; and
    # the soft shadow under a car.
    pebble
        class standard
        layer particle
        prt vertex
        diffuse ( texture ( map Car/Effect/grain.tex ), color ( r 0.45, g 0.42, b 0.38 ) )
    dust
        class standard
        layer particle
        prt vertex
        diffuse ( texture ( map Car/Effect/puff.tex ), color ( r 0.72, g 0.64, b 0.52, a 0.8 ) )
    smoke
        class standard
        layer particle
        prt vertex
        diffuse ( texture ( map Car/Effect/puff.tex ), color ( r 0.92, g 0.92, b 0.93, a 0.9 ) )
    grass
        class standard
        layer particle
        prt vertex
        diffuse ( texture ( map Car/Effect/grain.tex ), color ( r 0.25, g 0.45, b 0.15 ) )
    underShadow
        class standard
        layer decal
        prt vertex
        diffuse ( color ( r 0.0, g 0.0, b 0.0, a 0.5 ) )
