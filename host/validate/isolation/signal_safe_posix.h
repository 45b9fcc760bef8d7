#pragma once

// The texts and /proc lists the forked supervisor and the handler of the
// signals that end this process build and read. Each makes only
// async-signal-safe calls and allocates nothing, which is why they do not
// use process_tree.h: the supervisor is forked from a process that may run
// threads, and the handler may have interrupted malloc.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>

namespace host::validate {

// Writes the text at p; where it ends.
inline char* put(char* p, const char* text) {
    while (*text) *p++ = *text++;
    return p;
}

// Writes the number at p in decimal; where it ends.
inline char* putNumber(char* p, unsigned long number) {
    char digits[24];
    int n = 0;
    for (unsigned long v = number; n == 0 || v > 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0) *p++ = digits[--n];
    return p;
}

// "/proc/<pid>/task/<pid>/children" of a single-threaded process.
inline void childrenPath(pid_t pid, char (&path)[64]) {
    const auto number = static_cast<unsigned long>(pid);
    char* p =
        put(putNumber(put(putNumber(put(path, "/proc/"), number), "/task/"), number), "/children");
    *p = '\0';
}

// Gives `each` every process number the list holds (a /proc children
// file), read from where it stands, while `each` says to go on.
template <typename Each>
inline void forEachListed(int list, Each each) {
    char text[4096];
    ssize_t got = 0;
    long pid = 0;
    bool inNumber = false;
    while ((got = ::read(list, text, sizeof text)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (text[i] >= '0' && text[i] <= '9') {
                pid = pid * 10 + (text[i] - '0');
                inNumber = true;
            } else if (inNumber) {
                if (!each(pid)) return;
                pid = 0;
                inNumber = false;
            }
        }
    }
    if (inNumber) each(pid);
}

// Kills each process the list holds.
inline void killListed(int list) {
    forEachListed(list, [](long pid) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        return true;
    });
}

}  // namespace host::validate
