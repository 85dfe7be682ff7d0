# The shader programs, copied as they stand. A program added here is built without a line of its
# own.
file
    src *
