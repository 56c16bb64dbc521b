// The settings file under faults of the file system: a directory the program may not write
// into, a full disk, and saves killed at random points.
#include "platform/inifile.h"
#include "savedversions.h"
#include "support/withoutfileoverride.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("S");
const QString Key = QStringLiteral("k");

// The marker keeps a file that cannot be opened distinct from an empty one, so a lost settings
// file cannot pass for an unchanged one.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are listed too, so that a temporary file with a leading dot left by a save is
// noticed.
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The message of the save's error, or nothing when it succeeded.
std::optional<QString> SaveError(IniFile &ini)
{
    // Other exceptions pass through and fail the test that called.
    try {
        ini.UpdateFile();
        return std::nullopt;
    } catch (const EIniError &e) {
        return QString::fromStdString(e.what());
    }
}

// A failed save throws out of here, so a caller that goes on has its file written.
void SaveValue(const QString &path, const QString &value)
{
    IniFile ini(path, QLatin1Char('.'));
    ini.WriteString(Section, Key, value);
    ini.UpdateFile();
}

// Covers both replacing a file and creating one: "old" holds a settings file, "none" is empty. The
// first save must come before the chmod, which takes away the right to add, rename or delete
// entries in the directories.
TEST(IniFileFaults, UnwritableDirectoryKeepsTheOldFileAndTellsWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("none")));
    const QString existing = dir.filePath(QStringLiteral("old/Tuvoc.ini"));
    const QString missing = dir.filePath(QStringLiteral("none/Tuvoc.ini"));
    SaveValue(existing, QStringLiteral("old"));
    const QByteArray before = ReadBytes(existing);
    for (const char *sub : {"old", "none"})
        ASSERT_EQ(chmod(QFile::encodeName(dir.filePath(QString::fromLatin1(sub))), 0555), 0);
    {
        // Root ignores permission bits, so the saves would succeed without this guard. Its block
        // ends before the permissions are restored.
        const WithoutFileOverride guard;
        ASSERT_TRUE(guard.Effective()) << "cannot give up root's write override";
        for (const QString &path : {existing, missing}) {
            IniFile ini(path, QLatin1Char('.'));
            ini.WriteString(Section, Key, QStringLiteral("new"));
            const std::optional<QString> error = SaveError(ini);
            ASSERT_TRUE(error.has_value()) << path.toStdString();
            EXPECT_TRUE(error->contains(path)) << error->toStdString();
            EXPECT_TRUE(error->contains(QStringLiteral("Permission denied")))
                << error->toStdString();
        }
    }
    // QTemporaryDir must be able to delete the contents of these directories when the test ends.
    for (const char *sub : {"old", "none"})
        chmod(QFile::encodeName(dir.filePath(QString::fromLatin1(sub))), 0755);
    EXPECT_EQ(ReadBytes(existing), before);
    // The failed saves may leave no temporary file beside the old one, nor create anything in the
    // empty directory.
    EXPECT_EQ(Entries(dir.filePath(QStringLiteral("old"))), QStringList{"Tuvoc.ini"});
    EXPECT_EQ(Entries(dir.filePath(QStringLiteral("none"))), QStringList());
}

// A tmpfs of a few pages over a directory, in a mount namespace of this test process alone, so
// that nothing outside sees it and it goes away with the process whatever happens.
class SmallDisk
{
  public:
    explicit SmallDisk(const QString &dir) : dir_(QFile::encodeName(dir))
    {
        // This needs privileges the process may lack. A failure is kept in why_ rather than
        // thrown, so that the test can skip itself with the reason.
        if (unshare(CLONE_NEWNS) != 0) {
            why_ = QStringLiteral("unshare: %1").arg(qt_error_string(errno));
        } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   mount("tmpfs", dir_.constData(), "tmpfs", 0, "size=64k") != 0) {
            why_ = QStringLiteral("mount: %1").arg(qt_error_string(errno));
        } else {
            mounted_ = true;
        }
    }
    ~SmallDisk()
    {
        // Detaching works even while a file on the disk is still open. In the test the disk is
        // declared after the temporary directory, so it is unmounted before that directory is
        // removed.
        if (mounted_) umount2(dir_.constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const QString &Why() const { return why_; }

  private:
    QByteArray dir_;
    QString why_;
    bool mounted_ = false;
};

// Fills the disk with one file; the errno that ended the writing.
int Fill(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return errno;
    const QByteArray block(4096, 'f');
    int error = 0;
    // A short write does not end the loop; it goes on until a write fails outright, so the last
    // free bytes are used up too.
    while (error == 0)
        if (write(fd, block.constData(), size_t(block.size())) < 0) error = errno;
    close(fd);
    return error;
}

TEST(IniFileFaults, FullDiskKeepsTheOldFileAndTheChangesForTheNextSave)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    const SmallDisk small(disk);
    if (!small.Mounted())
        GTEST_SKIP() << "no private tmpfs here (" << small.Why().toStdString()
                     << "); inifile_test covers a full disk through a file size limit";

    const QString path = disk + QStringLiteral("/Tuvoc.ini");
    // The old file has to be there before the filler takes the remaining room.
    SaveValue(path, QStringLiteral("old"));
    const QByteArray before = ReadBytes(path);
    const QString filler = disk + QStringLiteral("/filler");
    ASSERT_EQ(Fill(filler), ENOSPC);

    IniFile ini(path, QLatin1Char('.'));
    // 20000 bytes need five pages of 4096, which the full disk cannot give but which fit easily
    // once the filler is gone.
    const QString big(20000, QLatin1Char('n'));
    ini.WriteString(Section, Key, big);
    const std::optional<QString> error = SaveError(ini);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(path)) << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral("No space left on device"))) << error->toStdString();
    EXPECT_EQ(ReadBytes(path), before);
    // The sort goes by character code, so the capital T comes before f. A third name would be a
    // leftover of the failed save.
    EXPECT_EQ(Entries(disk), (QStringList{"Tuvoc.ini", "filler"}));

    ASSERT_TRUE(QFile::remove(filler));
    // Nothing is written to ini again: the value must still be pending from the failed save.
    EXPECT_EQ(SaveError(ini), std::nullopt);
    EXPECT_EQ(ReadBytes(path), "[S]\nk=" + big.toLatin1() + '\n');
    EXPECT_EQ(Entries(disk), QStringList{"Tuvoc.ini"});
}

// The save loop program with its stdout on a pipe.
struct SaveLoop
{
    pid_t pid = -1;
    int output = -1;
};

SaveLoop StartSaveLoop(const QString &path)
{
    SaveLoop loop;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made as its stdout does not
    // inherit that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return loop;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const QByteArray file = QFile::encodeName(path);
    char *argv[] = {const_cast<char *>(TUVO_INI_SAVE_LOOP), const_cast<char *>(file.constData()),
                    nullptr};
    if (posix_spawn(&loop.pid, TUVO_INI_SAVE_LOOP, &actions, nullptr, argv, environ) != 0)
        loop.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, the child holds the last one, so its death ends the
    // pipe. Otherwise NextSave would block for ever on a dead program.
    close(fds[1]);
    loop.output = fds[0];
    return loop;
}

// Waits for the next save to complete; false when the program ended instead.
bool NextSave(const SaveLoop &loop)
{
    char c;
    ssize_t got;
    do {
        // The program writes its byte after UpdateFile returns, so one byte stands for one
        // finished save. A result of 0 is the end of the pipe; a read broken off by a signal is
        // repeated.
        got = read(loop.output, &c, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

// SIGKILL cannot be caught, so the program gets no chance to clean up. Waiting ensures it is gone
// before the caller looks at the file, and the status shows whether the signal or its own exit
// ended it.
int KillAndReap(SaveLoop &loop)
{
    kill(loop.pid, SIGKILL);
    int status = 0;
    waitpid(loop.pid, &status, 0);
    close(loop.output);
    return status;
}

TEST(IniFileFaults, KilledSavesLeaveTheOldOrTheNewFileWhole)
{
    using Clock = std::chrono::steady_clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    const QByteArray versions[2] = {SavedVersion(0), SavedVersion(1)};
    {
        // Starting from version 0 means that a correct file holds one of the two versions from the
        // outset.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(versions[0]), versions[0].size());
    }

    // The kills fall anywhere in the two saves that follow a first complete one.
    SaveLoop probe = StartSaveLoop(path);
    ASSERT_GT(probe.pid, 0);
    ASSERT_TRUE(NextSave(probe));
    // The clock starts after the first save, which leaves the program's start out of the average
    // over the next four.
    const Clock::time_point probeStart = Clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(NextSave(probe));
    const auto saveTime = (Clock::now() - probeStart) / 4;
    KillAndReap(probe);

    std::mt19937 random(20240607);
    // If a save takes 3 ms, the kill comes 0 to 6 ms after the first one. The fixed seed repeats
    // the random sequence, though the timing still varies from run to run.
    std::uniform_int_distribution<int64_t> delay(0, 2 * saveTime.count());
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    int kills = 0;
    int leftoverSeen = 0;
    while (kills < 300 && Clock::now() < deadline) {
        SaveLoop loop = StartSaveLoop(path);
        ASSERT_GT(loop.pid, 0);
        // This first complete save also has to clear what the previous kill left behind, which the
        // limit of one leftover below relies on.
        ASSERT_TRUE(NextSave(loop)) << "the save loop ended by itself";
        std::this_thread::sleep_for(Clock::duration(delay(random)));
        const int status = KillAndReap(loop);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++kills;

        const QByteArray now = ReadBytes(path);
        // Either version is right, since the kill may come before or after the change from one to
        // the other; a mixture or a cut-off file is not.
        ASSERT_TRUE(now == versions[0] || now == versions[1])
            << "after kill " << kills << " the file holds " << now.size() << " bytes";
        // The settings file itself is subtracted, so two entries mean one leftover, from the save
        // just killed.
        const int leftovers = int(Entries(dir.path()).size()) - 1;
        ASSERT_LE(leftovers, 1) << "temporary files pile up";
        leftoverSeen += leftovers;
    }
    RecordProperty("kills", kills);
    RecordProperty("leftovers", leftoverSeen);
    // Proof that kills hit saves in the middle and that the next save cleared up after them.
    EXPECT_GT(leftoverSeen, 0) << kills << " kills";
    // The last kill may have left a temporary file as well, and one ordinary save must remove it.
    SaveValue(path, QStringLiteral("last"));
    EXPECT_EQ(Entries(dir.path()), QStringList{"Tuvoc.ini"});
}

} // namespace
