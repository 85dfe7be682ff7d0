# The room's system lines, as the game's tables write them: one %s for the player's name.
str_join_channel "%s joined the room."
str_ch_owner_changed "%s runs the room now."
