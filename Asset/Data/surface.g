# The ground under the tyres, one section per surface name (the surface values of the course
# meshes: 0 unknown .. 9 sand). friction: grip factor (1.0 the tyre's full grip); bumpWidth and
# bumpHeight: metres between the surface's bumps and their height (every surface a wheel can
# stand on needs a bumpWidth above 0); resistive: newtons of drag per newton of wheel load,
# reached at resistiveVel metres per second and above.
unknown
    friction 1.0
    bumpWidth 10
    bumpHeight 0
road
    friction 1.0
    bumpWidth 10
    bumpHeight 0
grass
    friction 0.7
    bumpWidth 3
    bumpHeight 0.02
    resistive 0.3
    resistiveVel 5
gravel
    friction 0.6
    bumpWidth 2
    bumpHeight 0.03
    resistive 0.2
    resistiveVel 5
concrete
    friction 0.95
    bumpWidth 8
    bumpHeight 0.005
water
    friction 0.3
    bumpWidth 4
    bumpHeight 0.01
    resistive 0.6
    resistiveVel 3
ice
    friction 0.15
    bumpWidth 10
    bumpHeight 0
snow
    friction 0.35
    bumpWidth 3
    bumpHeight 0.02
    resistive 0.15
    resistiveVel 5
mud
    friction 0.4
    bumpWidth 2
    bumpHeight 0.04
    resistive 0.5
    resistiveVel 4
sand
    friction 0.5
    bumpWidth 2
    bumpHeight 0.03
    resistive 0.6
    resistiveVel 5
