# A driver the catalogue names but no staff data describes: the staff's price digest cannot be
# made while it is loaded.
driver
    9 unpricedDriver
