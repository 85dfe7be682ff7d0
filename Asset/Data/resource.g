# The data files the debug scene's editor changes in this source tree (its E window), built again
# at the next start when they are newer than their copies in Resource/Data.
data
    src course.g
data
    src sound.g
