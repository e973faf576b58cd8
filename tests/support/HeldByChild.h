#pragma once

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Another running program, played by a forked child: it does its work
// (taking a lock, say), sends its one-byte answer through a pipe and then
// waits, holding what it took, until it is ended. The object ends and reaps
// it on every path, so a failing check cannot leave it waiting and the run
// hanging; the child also dies with the test program.
class HeldByChild
{
public:
    template <typename Work>
    explicit HeldByChild(Work work)
    {
        if (::pipe(m_pipe) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(m_pipe[0]);
            const char answer = work();
            (void)!::write(m_pipe[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(m_pipe[1]);
        m_pipe[1] = -1;
    }
    ~HeldByChild()
    {
        end();
        if (m_pipe[0] >= 0)
            ::close(m_pipe[0]);
    }
    HeldByChild(const HeldByChild &) = delete;
    HeldByChild &operator=(const HeldByChild &) = delete;

    // The child's answer, once it has given it; 0 when it ended without one.
    char answer()
    {
        char c = 0;
        if (m_pid <= 0 || ::read(m_pipe[0], &c, 1) != 1)
            return 0;
        return c;
    }

    // Ends the child now, as a kill would end the program it plays.
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    int m_pipe[2] = {-1, -1};
    pid_t m_pid = -1;
};
