names
    Admin
    운영자
chat
    BAD
