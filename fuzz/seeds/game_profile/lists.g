name Tester
license beginner
money 4294967295
garageSlots 5
itemCounter 5
cars ( count 2, car ( itemId 9, carId 1 ), car ( itemId 3 ) )
parts ( count 3, part ( itemId 4 ) )
stateGroup ( license 0102, quest 7 )
bestLap ( class 0, course 1, times ( 50, 60, 70 ) )
