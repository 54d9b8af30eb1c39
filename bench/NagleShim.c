/* Preloaded into a print benchmark to measure the library as it was before
 * it set TCP_NODELAY: the option is accepted and not applied, so Nagle's
 * algorithm stays on. Benchmarks only; nothing else links it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netinet/in.h>
#include <stddef.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

__attribute__((visibility("default"))) int setsockopt(int fd, int level, int name, const void* value, socklen_t size)
{
    static int (*real)(int, int, int, const void*, socklen_t);
    if (level == IPPROTO_TCP && name == TCP_NODELAY)
        return 0;
    if (real == NULL)
        real = (int (*)(int, int, int, const void*, socklen_t))dlsym(RTLD_NEXT, "setsockopt");
    return real(fd, level, name, value, size);
}
