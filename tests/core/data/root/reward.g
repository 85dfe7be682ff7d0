refundRatio 0.75
points ( 10, 8, 6 )
