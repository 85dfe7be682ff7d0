cars ( count 99999999
