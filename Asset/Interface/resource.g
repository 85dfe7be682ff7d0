subDir
    src Cursor
