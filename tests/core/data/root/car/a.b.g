key dotted
