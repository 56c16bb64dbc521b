#include "screen/savefolder.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <algorithm>

namespace {

// File system types of the kernel's own views and interfaces; none of them holds user files.
bool IsPseudoFileSystemType(const QByteArray &type)
{
    static const QByteArray types[] = {
        "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs", "devpts",
        "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",    "proc",
        "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs"};
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Also by place: in a container /dev is often a plain tmpfs, and root may write anywhere.
bool UnderKernelFolder(const QString &canonicalPath)
{
    static const QStringList roots = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                      QStringLiteral("/dev")};
    return std::any_of(roots.begin(), roots.end(), [&](const QString &root) {
        return canonicalPath == root || canonicalPath.startsWith(root + QLatin1Char('/'));
    });
}

} // namespace

QString SaveDialogFolder(const QString &rememberedName)
{
    const QFileInfo folder(QFileInfo(rememberedName).absolutePath());
    const QString canonical = folder.canonicalFilePath();
    const bool usable = folder.isDir() && folder.isWritable() && !UnderKernelFolder(canonical) &&
                        !IsPseudoFileSystemType(QStorageInfo(canonical).fileSystemType());
    return usable ? folder.absoluteFilePath() : QDir::homePath();
}
