// SPDX-License-Identifier: GPL-3.0-or-later
#include "FollowLog.h"

#include "loading/FileState.h"
#include "loading/LogReader.h"
#include "loading/TextBytes.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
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
        sigset_t stopSet;
        sigemptyset(&stopSet);
        sigaddset(&stopSet, SIGINT);
        sigaddset(&stopSet, SIGTERM);
        sigprocmask(SIG_BLOCK, &stopSet, nullptr);
        stopSignals = signalfd(-1, &stopSet, SFD_CLOEXEC | SFD_NONBLOCK);
        notifications = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (notifications >= 0) {
            // The folder, so that a log replaced or created anew is seen too.
            inotify_add_watch(notifications, folderOf(path).constData(),
                              IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE |
                                  IN_MOVED_FROM | IN_ATTRIB);
        }
        if (!readPresent()) {
            return 1;
        }
        for (;;) {
            if (stopping || stopRequested()) {
                return stop();
            }
            if (!readAppended()) {
                return 1;
            }
            if (!checkTheLog()) {
                return 1;
            }
            if (!readAppended()) {
                return 1;
            }
            if (stopping) {
                return stop();
            }
            pollfd waits[2] = {{stopSignals, POLLIN, 0}, {notifications, POLLIN, 0}};
            const int ready = ::poll(waits, notifications >= 0 ? 2 : 1, FilePollMs);
            if (ready < 0 && errno != EINTR) {
                return fail(std::strerror(errno));
            }
            if (stopSignals >= 0 && (waits[0].revents & POLLIN)) {
                return stop();
            }
            if (notifications >= 0 && (waits[1].revents & POLLIN)) {
                char events[4096];
                while (::read(notifications, events, sizeof events) > 0) {
                }
            }
        }
    }

private:
    // At SIGINT or SIGTERM: what has been read of the current line is its last line.
    int stop()
    {
        while (stopRequested()) {
            // a second signal (timeout(1) signals the process group too) is no news
        }
        stream.finish();
        return rowsReady() ? 0 : 1;
    }

    bool stopRequested()
    {
        signalfd_siginfo info{};
        return stopSignals >= 0 && ::read(stopSignals, &info, sizeof info) == sizeof info;
    }

    // Reads up to limit bytes at the file position into bytes; -1 with the reason told
    // when the log cannot be read.
    ssize_t readSome(char* bytes, std::size_t limit)
    {
        for (;;) {
            const ssize_t read = ::read(fd, bytes, limit);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read < 0) {
                fail(std::strerror(errno));
            }
            return read;
        }
    }

    // The log as it is when reading it begins (at the start, and again after it was
    // truncated or replaced) is a whole file: one decision on its encoding, as the window
    // makes it. What is appended later is read line by line, as a stream.
    bool readPresent()
    {
        if (fd < 0) {
            return true;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || ::lseek(fd, 0, SEEK_SET) < 0) {
            fail(std::strerror(errno));
            return false;
        }
        const qint64 present = status.st_size;
        char bytes[64 * 1024];
        const ssize_t first = readSome(bytes, std::size_t(std::min<qint64>(present, 3)));
        if (first < 0) {
            return false;
        }
        const ByteOrderMark mark = DetectByteOrderMark(QByteArrayView(bytes, first));
        offset = mark.length;
        if (::lseek(fd, offset, SEEK_SET) < 0) {
            fail(std::strerror(errno));
            return false;
        }
        Utf8Check check;
        for (qint64 at = offset; mark.encoding == Encoding::Utf8 && at < present;) {
            const ssize_t read =
                readSome(bytes, std::size_t(std::min<qint64>(present - at, sizeof bytes)));
            if (read < 0) {
                return false;
            }
            if (read == 0 || !check.feed(QByteArrayView(bytes, read)) || stopRequested()) {
                break;
            }
            at += read;
        }
        stream.restartDecided(WholeLogDecoding(mark.encoding, check.valid()));
        if (::lseek(fd, offset, SEEK_SET) < 0) {
            fail(std::strerror(errno));
            return false;
        }
        while (offset < present) {
            const ssize_t read =
                readSome(bytes, std::size_t(std::min<qint64>(present - offset, sizeof bytes)));
            if (read < 0) {
                return false;
            }
            if (read == 0) {
                break; // truncated meanwhile: the next look at the log tells
            }
            offset += read;
            stream.feed(QByteArrayView(bytes, read));
            if (!rowsReady()) {
                return false;
            }
            if (stopRequested()) {
                stopping = true;
                break;
            }
        }
        stream.continueLineByLine();
        return true;
    }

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
        // A writer faster than the reader keeps this loop busy: a stop is looked for
        // after each piece.
        while (!stopping) {
            const ssize_t read = readSome(bytes, sizeof bytes);
            if (read < 0) {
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
            stopping = stopRequested();
        }
        return true;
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
        return readPresent();
    }

    QByteArray path;
    int fd;
    LogStream& stream;
    const std::function<bool()>& rowsReady;
    int notifications = -1;
    int stopSignals = -1;
    qint64 offset = 0;
    bool waiting = false;
    bool stopping = false; // a stop signal came while reading
};

} // namespace

int FollowLog(const QByteArray& path, int fd, LogStream& stream,
              const std::function<bool()>& rowsReady)
{
    Follower follower(path, fd, stream, rowsReady);
    return follower.run();
}
