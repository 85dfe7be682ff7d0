# Dashboards any car can take ("part.dashboard.<name>", named by id as the shop finds them): the
# mesh in the car; their dials are "dashboard.<name>" (dashboard.g).
dashboard02
    text $part_dashboard02
    money 1200
    cash 0
    file Car/Sample/dashboard.nod
