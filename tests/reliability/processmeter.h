// What the tests measure of their own process: CPU time, resident memory, and how long the GUI
// thread was kept from its event loop. Wall-clock gaps are corrected by the time the thread
// spent waiting for a CPU (from the scheduler's statistics), so a machine busy with other work
// does not count against the program.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>

namespace reliability {

// Sanitizers make the program several times slower; bounds on CPU time allow for that.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizedBuild = true;
#else
inline constexpr bool SanitizedBuild = false;
#endif

// The monotonic clock in microseconds.
int64_t MonotonicMicroseconds();

// CPU time (user and system) of the whole process, in microseconds.
int64_t ProcessCpuMicroseconds();

// Resident memory of the process in kB (VmRSS).
int64_t ResidentKilobytes();

// Wall time of the calling thread less the time it waited on a run queue, in microseconds:
// the time it ran or slept, which is what the program itself is answerable for.
int64_t OwnMicroseconds();

// Share of one core used by the process between construction and share().
class CpuShare
{
  public:
    CpuShare();
    double share() const;
    double seconds() const;

  private:
    QElapsedTimer wall_;
    int64_t cpu_;
};

// Ticks a short timer on the GUI thread and keeps the longest gap between two ticks, measured
// in OwnMicroseconds: the longest time the event loop was blocked.
class LoopGapMeter : public QObject
{
  public:
    LoopGapMeter();
    int64_t longestGapMicroseconds() const { return longest_; }

  private:
    void tick();
    QTimer timer_;
    int64_t last_;
    int64_t longest_ = 0;
};

} // namespace reliability
