# The servers the login screen offers, in order: a name to show and the login server's address
# ("host:port"). The first is the setting "defaultServer"'s default, so a first start has a
# selection. The local test server is the program tools/testserver in the run directory,
# started on these ports (README).
servers
    server
        name "Main Server"
        address 127.0.0.1:7000
