# Channel rules. carGrade: the least performance rating of each car grade, best grade first (a
# car whose rating reaches none of them is below every grade).
carGrade
    L1 400
    L2 300
    L3 250
    L4 200
    L5 150
    F 0
