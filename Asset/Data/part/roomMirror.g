# Room mirrors any car can take ("part.roomMirror.<name>", named by id as the shop finds them):
# "mask" is the glass, where the race draws the view behind the car, "decoration" the frame drawn
# over it. Both meshes are modelled in screen heights, x in units of three quarters of the screen
# width, at the top of the screen.
roomMirror01
    text $part_roomMirror01
    money 300
    cash 0
    mask Car/Sample/roomMirrorMask.nod
    decoration Car/Sample/roomMirrorFrame.nod
# A wide mirror for the shop: more of the road behind.
roomMirror02
    text $part_roomMirror02
    money 900
    cash 0
    mask Car/Sample/roomMirrorWideMask.nod
    decoration Car/Sample/roomMirrorWideFrame.nod
# The light hatchback's narrow mirror and the heavy estate's wide, deep one, each car's own
# shape (Car/Compact/, Car/Tundra/, drawn by cargen); any car can take either.
roomMirror03
    text $part_roomMirror03
    money 500
    cash 0
    mask Car/Compact/roomMirrorMask.nod
    decoration Car/Compact/roomMirrorFrame.nod
roomMirror04
    text $part_roomMirror04
    money 1100
    cash 0
    mask Car/Tundra/roomMirrorMask.nod
    decoration Car/Tundra/roomMirrorFrame.nod
