# Rims any car can take, from the wheel makers ("manufacturer"): the tuning shop lists them by
# maker. "meshBase" names the meshes (<base>_H.nod, <base>_L.nod) with their folder.
ardaneFive
    text $part_ardaneFive
    manufacturer ardane
    money 1800
    cash 0
    meshBase Car/Sample/rim
    diameter 16
velmoraSpoke
    text $part_velmoraSpoke
    manufacturer velmora
    money 2400
    cash 0
    meshBase Car/Sample/rim
    diameter 16
