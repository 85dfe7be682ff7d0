# Default driving controls. Each action lists its bindings by device kind (at most eight):
# buttons name a key or button of the device ("lcontrol+s" for a combination), axes an axis
# ("x" ... "pov3") or a pair of keys driving it up and down. A player's "input.g" older than
# this version is replaced by these defaults.
#
# Steering counts positive to the left (as the car's own steering angle does): Left drives the
# axis up, and a stick, pad or wheel pushed right (a positive x) is negated.
version 4
steer
    keyboard
        inc left
        dec right
    joystick
        axis x
        negate
        deadzone 0.05
    gamepad
        axis x
        negate
        deadzone 0.12
    wheel
        axis x
        negate
accel
    keyboard
        inc up
    joystick
        axis y
        negate
        clip pos
    gamepad
        axis rz
        scale pos
    wheel
        axis y
        scale pos
        negate
brake
    keyboard
        inc down
    joystick
        axis y
        clip pos
    gamepad
        axis z
        scale pos
    wheel
        axis rz
        scale pos
        negate
clutch
    wheel
        axis slider0
        scale pos
        negate
top
    keyboard
        inc up
    gamepad
        axis y
        negate
down
    keyboard
        inc down
    gamepad
        axis y
left
    keyboard
        inc left
    gamepad
        axis x
        negate
right
    keyboard
        inc right
    gamepad
        axis x
shiftUp
    keyboard
        button a
    gamepad
        button button5
    wheel
        button button4
shiftDown
    keyboard
        button z
    gamepad
        button button4
    wheel
        button button5
ebrake
    keyboard
        button space
    gamepad
        button button0
turbo
    keyboard
        button lshift
    gamepad
        button button1
menu
    keyboard
        button escape
    gamepad
        button button9
reset
    keyboard
        button r
    gamepad
        button button3
pause
    keyboard
        button pause
horn
    keyboard
        button h
reverse
    keyboard
        button back
chat1
    keyboard
        button f1
chat2
    keyboard
        button f2
chat3
    keyboard
        button f3
chat4
    keyboard
        button f4
chat5
    keyboard
        button f5
chat6
    keyboard
        button f6
chat7
    keyboard
        button f7
chat8
    keyboard
        button f8
nextCamera
    keyboard
        button c
    gamepad
        button button2
prevCamera
    keyboard
        button x
rearview
    keyboard
        button v
light
    keyboard
        button l
screenShot
    keyboard
        button sysrq
help
    keyboard
        button f9
cycleGhostCar
    keyboard
        button g
mirror
    keyboard
        button m
lookLeft
    keyboard
        button q
lookRight
    keyboard
        button e
nextTab
    keyboard
        button tab
prevTab
    keyboard
        button grave
checkPopup
    keyboard
        button space
selConfirm
    keyboard
        button return
    gamepad
        button button0
delete
    keyboard
        button delete
mainMenu
    keyboard
        button escape
    gamepad
        button button9
profile
    keyboard
        button p
carInfo
    keyboard
        button i
community
    keyboard
        button o
stat
    keyboard
        button s
quest
    keyboard
        button j
option
    keyboard
        button f10
chat
    keyboard
        button return
slashChat
    keyboard
        button slash
whisper
    keyboard
        button "lshift+w"
feedback
    aligning 2
    friction 2
    bumpy 2
    collision 3
    engineVibration 1
