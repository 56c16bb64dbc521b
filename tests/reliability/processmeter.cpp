/*
 * Takes clocks, CPU time and memory figures of the running process from the kernel and builds two
 * meters on them. OwnMicroseconds subtracts the calling thread's run-queue wait from the monotonic
 * clock, so two of its values compare only when taken on the same thread. LoopGapMeter depends on
 * that from its construction through each tick, while CpuShare sets process CPU time against wall
 * time.
 */
#include "processmeter.h"

#include <QFile>
#include <ctime>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace reliability {

namespace {

constexpr int GapTickMs = 5;

int64_t microseconds(const timeval &t)
{
    return int64_t(t.tv_sec) * 1000000 + t.tv_usec;
}

// Nanoseconds the calling thread has waited on a run queue (second field of schedstat).
int64_t runQueueWaitNanoseconds()
{
    // The schedstat directly under /proc/self would be the main thread's, so the kernel's thread
    // id picks the caller's.
    const long tid = syscall(SYS_gettid);
    QFile f(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    // An unreadable file counts as no wait, leaving OwnMicroseconds plain monotonic time.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

} // namespace

int64_t MonotonicMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

int64_t ProcessCpuMicroseconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return microseconds(u.ru_utime) + microseconds(u.ru_stime);
}

int64_t ResidentKilobytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int64_t OwnMicroseconds()
{
    return MonotonicMicroseconds() - runQueueWaitNanoseconds() / 1000;
}

CpuShare::CpuShare() : cpu_(ProcessCpuMicroseconds())
{
    wall_.start();
}

double CpuShare::share() const
{
    const double wall = double(wall_.nsecsElapsed()) / 1000.0;
    return wall > 0 ? double(ProcessCpuMicroseconds() - cpu_) / wall : 0;
}

double CpuShare::seconds() const
{
    return double(wall_.nsecsElapsed()) / 1e9;
}

LoopGapMeter::LoopGapMeter() : last_(OwnMicroseconds())
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(GapTickMs);
    connect(&timer_, &QTimer::timeout, this, &LoopGapMeter::tick);
    timer_.start();
}

void LoopGapMeter::tick()
{
    const int64_t now = OwnMicroseconds();
    // Includes the timer's own 5 ms interval, so an idle loop does not read 0.
    longest_ = std::max(longest_, now - last_);
    last_ = now;
}

} // namespace reliability
