subDir
    src Sample
