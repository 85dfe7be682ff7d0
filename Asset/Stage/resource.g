# The stages the garage's screens show a car on: one folder each.
subDir
    src Garage
subDir
    src Podium
subDir
    src Staff
