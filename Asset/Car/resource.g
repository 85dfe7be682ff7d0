subDir
    src Sample
subDir
    src Decal
