# Room mirrors any car can take ("part.roomMirror.<name>", named by id as the shop finds them):
# "mask" is the glass, where the race draws the view behind the car, "decoration" the frame drawn
# over it. Both meshes are modelled in screen heights, x in units of three quarters of the screen
# width, at the top of the screen.
roomMirror01
    mask Car/Sample/roomMirrorMask.nod
    decoration Car/Sample/roomMirrorFrame.nod
# A wide mirror for the shop: more of the road behind.
roomMirror02
    text $part_roomMirror02
    money 900
    cash 0
    mask Car/Sample/roomMirrorWideMask.nod
    decoration Car/Sample/roomMirrorWideFrame.nod
