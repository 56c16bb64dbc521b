#include "platform/wholefile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Temporary files are named "<file name>.XXXXXX.tmp" and locked with flock while a save writes
// them. A killed save drops its lock, so an unlocked temporary file is a leftover.

namespace {

constexpr char kTempSuffix[] = ".tmp";
constexpr int kRandomChars = 6;

struct Target
{
    QByteArray dir;  // with trailing '/', or empty for the working directory
    QByteArray name; // the file name alone
};

Target SplitPath(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return {path.left(slash + 1), path.mid(slash + 1)};
}

bool IsTempName(const char *entry, const QByteArray &name)
{
    const size_t length = std::strlen(entry);
    const size_t suffix = sizeof kTempSuffix - 1;
    return length == size_t(name.size()) + 1 + kRandomChars + suffix &&
           std::strncmp(entry, name.constData(), size_t(name.size())) == 0 &&
           entry[name.size()] == '.' && std::strcmp(entry + length - suffix, kTempSuffix) == 0;
}

// Best effort: a leftover that cannot be removed now is tried again at the next save.
void RemoveLeftovers(const Target &target)
{
    DIR *dir = opendir(target.dir.isEmpty() ? "." : target.dir.constData());
    if (!dir) {
        return;
    }
    while (const dirent *entry = readdir(dir)) {
        if (!IsTempName(entry->d_name, target.name)) {
            continue;
        }
        const int fd =
            openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(dir), entry->d_name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const QByteArray &contents)
{
    const char *data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Creates and locks a new temporary file; retries when a concurrent clean-up removed it between
// its creation and the lock.
int CreateTemp(const Target &target, QByteArray &tempPath)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        tempPath = target.dir + target.name + '.' + QByteArray(kRandomChars, 'X') + kTempSuffix;
        const int fd = mkostemps(tempPath.data(), sizeof kTempSuffix - 1, O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        struct stat st;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            return fd;
        }
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

int ReadWholeFile(const QString &path, QByteArray &contents)
{
    contents.clear();
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    if (error == 0) {
        contents.reserve(qsizetype(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got == 0) {
                break;
            }
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                error = errno;
                contents.clear();
                break;
            }
            contents.append(buffer, got);
        }
    }
    close(fd);
    return error;
}

int WriteFileAtomically(const QString &path, const QByteArray &contents)
{
    QByteArray resolved = QFile::encodeName(path);
    if (char *real = realpath(resolved.constData(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    const Target target = SplitPath(resolved);

    struct stat old;
    const bool exists = stat(resolved.constData(), &old) == 0;
    // Replacing by rename would otherwise overwrite a file the user made read-only.
    if (exists && access(resolved.constData(), W_OK) != 0) {
        return errno;
    }

    RemoveLeftovers(target);
    QByteArray tempPath;
    const int fd = CreateTemp(target, tempPath);
    if (fd < 0) {
        return errno;
    }

    int error = 0;
    if (fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode()) != 0 || !WriteAll(fd, contents) ||
        fsync(fd) != 0 || rename(tempPath.constData(), resolved.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(tempPath.constData());
    }
    // The data is on the disk once fsync succeeded; close only drops the lock.
    close(fd);
    if (error != 0) {
        return error;
    }

    // Makes the rename itself durable; the new file is complete either way.
    const int dirFd = open(target.dir.isEmpty() ? "." : target.dir.constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}
