previous contents
