money 30000
cash 20
refund 0
paint
    red
