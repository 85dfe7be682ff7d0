course
	1 tabbed
