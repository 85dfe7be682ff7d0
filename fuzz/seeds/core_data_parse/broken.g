good 1
bad )
after 2
