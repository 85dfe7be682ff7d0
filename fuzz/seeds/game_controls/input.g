version 3
steer { key "LEFT" }
throttle { key "UP" }
