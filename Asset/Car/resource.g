subDir
    src Sample
subDir
    src Decal
# The light hatchback's and the heavy estate's parts.
subDir
    src Compact
subDir
    src Tundra
# The wheels' smoke, dust and grit.
subDir
    src Effect
