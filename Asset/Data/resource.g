# The data files the debug scene's editor changes in this source tree (its E window), built again
# at the next start when they are newer than their copies in Resource/Data.
data
    src course.g
data
    src sound.g
# Every other file of this folder and the folders below it, copied as it stands (no other table
# names a schema type for the "data" command to fill in, and the run directory's copies read
# exactly as the sources do). A file added here is built without a line of its own.
file
    src **/*
