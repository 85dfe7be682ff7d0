# A reminder whose item does not take the hour count.
str_playtime "Played %s hours."
str_long_playtime "Played %d%% of %d hours."
