# The servers the login screen offers, in order: a name to show and the login server's address
# ("host:port"). The local test server is the program tools/testserver in the run directory,
# started on these ports (README).
servers
    server
        name "Local test server"
        address 127.0.0.1:7000
