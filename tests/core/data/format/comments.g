# only comments here
# and nothing else
