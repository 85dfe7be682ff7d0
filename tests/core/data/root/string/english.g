str_hello "Hello"
