expr { + { 1 * { 2 3 } } }
text "%{name} has %1!d! laps"
