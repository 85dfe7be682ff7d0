chat
    1 str_macro_hello
    2 str_macro_bye
    9 str_macro_bad
    3
