/*
 * Puts a fuzz input on disk, where code that takes a path can read it. A function-local static
 * makes the directory on the first call, and later inputs overwrite one file in it. Failure
 * aborts, as checks on a stale file would mean nothing.
 */
#include "fuzzfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QTemporaryDir &PrivateDir()
{
    // Destroyed at exit, which removes the directory with everything in it.
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tuvo-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary directory: %s\n",
                     qPrintable(dir.errorString()));
        std::abort();
    }
    return dir;
}

} // namespace

QString FuzzFilePath(const QString &name)
{
    return PrivateDir().filePath(name);
}

QString WriteFuzzIni(const uint8_t *data, size_t size)
{
    const QString path = FuzzFilePath(QStringLiteral("Tuvoc.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    // Leaving the function closes the file, so the caller reads complete contents.
    return path;
}
