name Racer
license tutorial
money 1000
garageSlots 3
staffs ( count 1, staff ( name Racer, staffType 1, staffId 1, itemId 1, expirations 0, isInstalled true, permanence true ) )
drivers
    count 1
    driver ( driverId 1, level 1, experience 0, strength 10, concentration 12, stamina 10, condition 10, spirit 8, intelligence 9, attraction 5 )
