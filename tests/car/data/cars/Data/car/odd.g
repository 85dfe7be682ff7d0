# A car of the tests whose drive train is spelt as the screens show it ("4WD"), not as the data
# names it ("AWD").
folder Car/Kit
manufacturer tarvenne
nation norland
body
    mass 1200
    driveType 4WD
    engineLocation f
