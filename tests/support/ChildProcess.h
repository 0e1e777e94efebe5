#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs action in a child process and gives its exit status, or 128 + the signal that ended it:
// for what must not touch the test process itself (a kill, a changed user, a limit, a signal).
inline int InChild(const std::function<int()>& action)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(action());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
