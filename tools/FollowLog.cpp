// SPDX-License-Identifier: GPL-3.0-or-later
#include "FollowLog.h"

#include "loading/FileState.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

void tell(const QByteArray& path, const char* what)
{
    std::fprintf(stderr, "kelvory-csv: '%s' %s\n", path.constData(), what);
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

class Follower {
public:
    Follower(const QByteArray& logPath, int logFd, LogStream& logStream,
             const std::function<bool()>& ready)
        : path(logPath), fd(logFd), stream(logStream), rowsReady(ready)
    {
    }

    ~Follower()
    {
        for (const int descriptor : {fd, notifications, stopSignals}) {
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
    }

    int run()
    {
        sigset_t stopping;
        sigemptyset(&stopping);
        sigaddset(&stopping, SIGINT);
        sigaddset(&stopping, SIGTERM);
        sigprocmask(SIG_BLOCK, &stopping, nullptr);
        stopSignals = signalfd(-1, &stopping, SFD_CLOEXEC | SFD_NONBLOCK);
        notifications = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (notifications >= 0) {
            // The folder, so that a log replaced or created anew is seen too.
            inotify_add_watch(notifications, folderOf(path).constData(),
                              IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE |
                                  IN_MOVED_FROM | IN_ATTRIB);
        }
        for (;;) {
            if (!readAppended()) {
                return 1;
            }
            if (!checkTheLog()) {
                return 1;
            }
            if (!readAppended()) {
                return 1;
            }
            pollfd waits[2] = {{stopSignals, POLLIN, 0}, {notifications, POLLIN, 0}};
            const int ready = ::poll(waits, notifications >= 0 ? 2 : 1, FilePollMs);
            if (ready < 0 && errno != EINTR) {
                return fail(std::strerror(errno));
            }
            if (stopSignals >= 0 && (waits[0].revents & POLLIN)) {
                stream.finish();
                return rowsReady() ? 0 : 1;
            }
            if (notifications >= 0 && (waits[1].revents & POLLIN)) {
                char events[4096];
                while (::read(notifications, events, sizeof events) > 0) {
                }
            }
        }
    }

private:
    int fail(const char* reason)
    {
        std::fprintf(stderr, "kelvory-csv: cannot read '%s': %s\n", path.constData(), reason);
        return 1;
    }

    bool readAppended()
    {
        if (fd < 0) {
            return true;
        }
        char bytes[64 * 1024];
        for (;;) {
            const ssize_t read = ::read(fd, bytes, sizeof bytes);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read < 0) {
                fail(std::strerror(errno));
                return false;
            }
            if (read == 0) {
                return true;
            }
            offset += read;
            stream.feed(QByteArrayView(bytes, read));
            if (!rowsReady()) {
                return false;
            }
        }
    }

    // Notices a log that was truncated, replaced, removed or has come back.
    bool checkTheLog()
    {
        const FileState named = FileState::Of(QFile::decodeName(path));
        if (!named.Exists) {
            if (!waiting) {
                tell(path, "has disappeared; waiting for it");
                waiting = true;
            }
            return true;
        }
        const bool same = ReadOpenFileIdentity(fd) == named.Identity;
        if (same && named.SizeBytes >= offset) {
            return true;
        }
        if (same) {
            tell(path, "was truncated; reading it again from its start");
            if (::lseek(fd, 0, SEEK_SET) < 0) {
                fail(std::strerror(errno));
                return false;
            }
        } else {
            tell(path, waiting ? "has appeared; reading it from its start"
                               : "was replaced; reading it again from its start");
            const int reopened = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (reopened < 0) {
                return true; // gone again before it could be opened: the next look tells
            }
            if (fd >= 0) {
                ::close(fd);
            }
            fd = reopened;
        }
        waiting = false;
        offset = 0;
        stream.restart();
        return true;
    }

    QByteArray path;
    int fd;
    LogStream& stream;
    const std::function<bool()>& rowsReady;
    int notifications = -1;
    int stopSignals = -1;
    qint64 offset = 0;
    bool waiting = false;
};

} // namespace

int FollowLog(const QByteArray& path, int fd, LogStream& stream,
              const std::function<bool()>& rowsReady)
{
    Follower follower(path, fd, stream, rowsReady);
    return follower.run();
}
