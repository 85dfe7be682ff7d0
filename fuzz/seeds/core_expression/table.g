# Lookup tables of the expression tests.
linear
    values ( 0, 10, 20, 30 )
linearClamped
    clamp
    values ( 0, 10, 20, 30 )
nearest
    filter nearest
    values ( 1, 2, 3 )
noValues
    filter linear
emptyValues
    values
badFilter
    filter cubic
    values ( 5, 6 )
nonLeaf
    values ( 1, 2 ( 3 ), 4 )
