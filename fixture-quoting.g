#?(format 2, author "a b")

quoting
    "a b"
    "line one
     line two"
    deeper
        "three
         lines
         here"
    "ends in backslash\\"
    bare\path
    back\"slash
    "say \"hi\""
    "#"
    "#?x"
    "#'q'"
    "'single'"
    it's
    "comma,inside"
    "(paren"
    #hash
    key "value with blanks"
