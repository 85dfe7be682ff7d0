first
    difficulty 1
second
    difficulty 2
lucky
    random
