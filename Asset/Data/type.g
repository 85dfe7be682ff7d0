# The data type schema: what the data files look like, read by the data editor (the debug scene's
# E window) and by the resource build's data command. Each top-level node names a type; its first child is
# the type expression, a node named by its kind (number, string, bool, file, data, void, enum,
# variant, idRef, dataRef, instance, map, struct, class) with the kind's keys: in brackets, or on
# lines of their own nested under the kind.
#
# Fields: "name" the key, "label" the text shown, "type", and "optional", "hidden", "readonly",
# "repeatable", "default", "units", "ui" ( string, slider, inline, displayAttr <key> ). The
# defaults here are the ones the game's readers use, and every field a reader can do without is
# optional: bringing a file into line with its type adds nothing the game reads differently.
string string
number number
bool bool
data data
void void
fraction number ( min 0, max 1 )
lapCount number ( min 1, max 99, int )
difficultyLevel number ( min 0, max 5, int )
metres number
color
    struct
        field ( name r, type fraction, default 0 )
        field ( name g, type fraction, default 0 )
        field ( name b, type fraction, default 0 )
        field ( name a, type fraction, optional, default 1 )
textureFile file ( texture )
meshFile file ( mesh )
skyName dataRef ( path sky )

# course.g: the courses by their catalogue names.
Courses
    map
        key string
        value Course
        label Courses
        keyLabel course
        default ( folder Course/NewCourse, icon icon.tex, maxLaps 3 )
Course
    struct
        field ( name difficulty, label "reward level", type difficultyLevel, optional, default 1, ui ( slider ) )
        field ( name folder, type string, optional )
        field ( name icon, type textureFile, optional )
        field ( name skyBox, type string, optional )
        field ( name luminanceMap, label "luminance map", type textureFile, optional )
        field ( name luminanceArea, label "luminance map's ground", type LuminanceArea, optional )
        field ( name maxLaps, label "laps", type lapCount, optional, default 1, ui ( slider ) )
        field ( name permitted, label "licence grades", type data, optional )
        field ( name sky, type DayNightSky, optional, ui ( inline ) )
        field ( name fog, type DayNightFog, optional, ui ( inline ) )
        field ( name pitStop, type data, optional )
        field ( name dynamicMesh, label "movable objects", type data, optional )
        field ( name drift, label "drift scoring", type void, optional )
        field ( name surface, label "drift surfaces", type data, optional )
        field ( name miniMap, type data, optional )
        field ( name openingCamera, type data, optional, hidden )
LuminanceArea
    struct
        field ( name left, type number )
        field ( name bottom, type number )
        field ( name right, type number )
        field ( name top, type number )
DayNightSky
    struct
        field ( name day, label "sky.day", type skyName, optional )
        field ( name night, label "sky.night", type skyName, optional )
DayNightFog
    struct
        field ( name day, type Fog, optional )
        field ( name night, type Fog, optional )
Fog
    struct
        field ( name start, label "start (of far)", type fraction, default 0, ui ( slider ) )
        field ( name end, label "end (of far)", type fraction, default 0, ui ( slider ) )
        field ( name density, type number, optional, default 1 )
        field ( name color, type color, optional )

# sound.g: the sounds by name ("sound.<name>").
SoundSpecs
    map
        key string
        value SoundSpec
        label Sounds
        keyLabel sound
        default ( looping false, assets ( Sound/Car/new.snd ) )
SoundSpec
    struct
        field ( name type, label "kind", type soundKind, optional, default 3d )
        field ( name volume, type fraction, optional, default 1, ui ( slider ) )
        field ( name looping, type bool, optional, default false )
        field ( name distance, label "fades over", type SoundDistance, optional, ui ( inline ) )
        field ( name assets, label "files", type data )
soundKind
    enum
        choice ( name 3d, label "3-D" )
        choice ( name 2d, label "2-D" )
SoundDistance
    struct
        field ( name min, type metres, units m, optional, default 10 )
        field ( name max, type metres, units m, optional, default 100 )
