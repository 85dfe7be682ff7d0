# The garage stage (garage.vrt: a 20 x 20 m floor, three walls, the lamp housing and its light,
# the dealer's poster on the back wall, and the places of the staff, "driver01"-"05",
# "racing_girl01"-"04", "engineer01"-"05", "Staff01", and of the race room's cars,
# "Grid01"-"Grid12") and its lift (lift.vrt: a turntable 2.6 m across whose "center" is the
# turning axis and "grid01" the car's place).
# Metres, z up; the meshes are text exports. The lift's top is the plane z = 0, the plane its
# floor reflection mirrors in; the garage's floor lies 12 cm below it.
mesh
    src garage.vrt
mesh
    src lift.vrt
