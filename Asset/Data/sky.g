# Skies the courses name by time of day: the resource folder and the meshes the sky is made of;
# a dynamic element turns at rotV degrees per second.
clearNoon
    folder Sky/ClearNoon
    composedOf
        dome
            mesh dome.nod
        clouds
            mesh clouds.nod
            dynamic
                rotV 0.5
overcast
    folder Sky/Overcast
    composedOf
        dome
            mesh dome.nod
harbourNight
    folder Sky/HarbourNight
    composedOf
        dome
            mesh dome.nod
cityNight
    folder Sky/CityNight
    composedOf
        dome
            mesh dome.nod
