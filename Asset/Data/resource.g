# The data tables: every file of this folder and the folders below it, copied as it stands (no
# table names a schema type for the "data" command to fill in, and the run directory's copies
# read exactly as the sources do). A file added here is built without a line of its own.
file
    src **/*
