# The hourly reminder's texts.
str_playtime "Played %d hour(s)."
str_long_playtime "Played %d hours: take a break."
