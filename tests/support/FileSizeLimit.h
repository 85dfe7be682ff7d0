#pragma once
// A full disk for the writers' tests: while one lives, every write that would make a regular file
// of this process longer than the limit fails with EFBIG (the file size limit, RLIMIT_FSIZE, with
// its signal ignored), as writes on a full disk fail with ENOSPC. Files may still be created and
// renamed, so a writer meets the failure where it would on a full disk: at its writes.
//
//     { FileSizeLimit full;  EXPECT_FALSE(WriteFileReplacing("x", "new", 3)); }

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes = 0)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous{};
    void (*handler)(int) = SIG_DFL;
};
