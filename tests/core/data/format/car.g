# Car data written by the editor
#? version 3

car
    name "Tarvenne GT"
    speed 120
    gears ( 3.2, 2.1, 1.5, 1.1, 0.9 )
    wheel
        radius 0.33
        width 0.21
    wheel
        radius 0.33
        width 0.21
    "" empty
    tags ( fast, "red car", light )
    nested ( a b, c ( d, e ), f )
# The engine block
# keeps two comment lines
engine
    torque # N m at peak
        400
    power
        300 # kW
    rpm ( 1000, 2000, 3000 )
bounds
    list ( item00, item01, item02, item03, item04, item05, item06, item07, item08, item09, item10, item11, item12, item13, item14, item15, item16xx )
ownLine
    a
    b
# document comment
