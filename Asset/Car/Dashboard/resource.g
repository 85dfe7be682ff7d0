# The dashboards' dials, needles, markers, numbers and lamps, as text mesh exports written by
# cargen (tools/cargen/DashboardMeshes.h).
mesh
    src *.vrt
