# The chat macros a player starts with (F1..F8 in a race room), by number: the string-table key
# of each text. The server's or the player's own texts replace them.
chat
    1 str_chat_macro_1
    2 str_chat_macro_2
    3 str_chat_macro_3
    4 str_chat_macro_4
    5 str_chat_macro_5
    6 str_chat_macro_6
    7 str_chat_macro_7
    8 str_chat_macro_8
