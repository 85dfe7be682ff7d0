laps 5
