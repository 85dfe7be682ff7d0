# Forbidden words. The first list is kept out of player names, club names and room titles; the
# second is masked with asterisks in chat. Matching ignores the case of A-Z.
names
    admin
    administrator
    gamemaster
    sorvanda
    운영자
    관리자
    운영팀
chat
    idiot
    moron
    stupid
    loser
    바보
    멍청이
    병신
    꺼져
