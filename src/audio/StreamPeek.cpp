// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamPeek.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray peekFile(int fd, qsizetype bytes)
{
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) {
        return {};
    }
    QByteArray start(bytes, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, start.data(), std::size_t(bytes), at);
    start.truncate(got > 0 ? qsizetype(got) : 0);
    return start;
}

// tee(2) copies a pipe's waiting bytes into another pipe without taking them from the
// first: the bytes are read from the copy, and the stream stays whole for its reader.
QByteArray peekPipe(int fd, qsizetype bytes)
{
    for (;;) {
        int waiting = 0;
        if (::ioctl(fd, FIONREAD, &waiting) != 0) {
            return {};
        }
        if (waiting >= bytes) {
            break;
        }
        pollfd event{fd, POLLIN, 0};
        const int ready = ::poll(&event, 1, -1);
        if (ready < 0 && errno != EINTR) {
            return {};
        }
        if ((event.revents & POLLHUP) != 0) {
            break; // the writer has closed: what is waiting is all there is
        }
        if (waiting > 0) {
            // poll reports a pipe readable as long as anything waits in it; the rest of the
            // bytes come with the writer's next write.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    int copy[2];
    if (::pipe2(copy, O_CLOEXEC) != 0) {
        return {};
    }
    QByteArray start;
    const ssize_t copied = ::tee(fd, copy[1], std::size_t(bytes), SPLICE_F_NONBLOCK);
    if (copied > 0) {
        start.resize(qsizetype(copied));
        qsizetype have = 0;
        while (have < start.size()) {
            const ssize_t got =
                ::read(copy[0], start.data() + have, std::size_t(start.size() - have));
            if (got <= 0) {
                break;
            }
            have += qsizetype(got);
        }
        start.truncate(have);
    }
    ::close(copy[0]);
    ::close(copy[1]);
    return start;
}

} // namespace

QByteArray PeekAhead(int fd, qsizetype bytes)
{
    struct stat status {};
    if (bytes <= 0 || ::fstat(fd, &status) != 0) {
        return {};
    }
    if (S_ISREG(status.st_mode)) {
        return peekFile(fd, bytes);
    }
    if (S_ISFIFO(status.st_mode)) {
        return peekPipe(fd, bytes);
    }
    return {};
}
