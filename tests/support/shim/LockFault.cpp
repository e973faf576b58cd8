// A file system that cannot lock, as a network folder may be: loaded with
// LD_PRELOAD, this library makes flock() and open-file-description locks
// (fcntl F_OFD_SETLK/F_OFD_SETLKW) fail with the error number given in
// ZELQON_LOCK_FAULT_ERRNO. ZELQON_LOCK_FAULT_CALLS says which fail: "flock"
// for flock() only, anything else for both. Every other call, and the
// engine's own record locks, pass through unchanged.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

namespace {

int faultErrno()
{
    const char *e = std::getenv("ZELQON_LOCK_FAULT_ERRNO");
    return e ? std::atoi(e) : 0;
}

bool failsOfd()
{
    const char *calls = std::getenv("ZELQON_LOCK_FAULT_CALLS");
    return !calls || std::strcmp(calls, "flock") != 0;
}

using Fcntl = int (*)(int, int, ...);

int passOn(const char *name, int fd, int cmd, va_list ap)
{
    static Fcntl plain = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
    static Fcntl wide = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl64"));
    Fcntl next = std::strcmp(name, "fcntl64") == 0 && wide ? wide : plain;
    void *arg = va_arg(ap, void *);
    if ((cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW) && faultErrno() != 0 && failsOfd()) {
        errno = faultErrno();
        return -1;
    }
    return next(fd, cmd, arg);
}

} // namespace

extern "C" {

int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static Flock next = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    if (faultErrno() != 0 && (operation & (LOCK_SH | LOCK_EX))) {
        errno = faultErrno();
        return -1;
    }
    return next(fd, operation);
}

int fcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    const int rc = passOn("fcntl", fd, cmd, ap);
    va_end(ap);
    return rc;
}

int fcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    const int rc = passOn("fcntl64", fd, cmd, ap);
    va_end(ap);
    return rc;
}

} // extern "C"
