// What waking a sleeping process costs the waker in CPU time, with the two on one processor or
// on two: a round trip through two pipes after a pause of 25 ms, a screen's tick, about as
// long as the X server sleeps between two pictures. On most machines both cost microseconds.
// On some virtual machines waking the other processor can cost the waker milliseconds, as the
// host does not report the time it takes as stolen; program_bench's figures under Xvfb then
// depend on where the X server happens to run.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool PinTo(pthread_t thread, int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    return pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}

void BM_WakeUp(benchmark::State &state)
{
    const bool across = state.range(0) != 0;
    constexpr auto pause = std::chrono::milliseconds(25);
    cpu_set_t previous;
    pthread_getaffinity_np(pthread_self(), sizeof previous, &previous);
    // Checked first: a responder that cannot pin itself ends, and writing to it would then
    // end this program.
    if (!CPU_ISSET(0, &previous) || !CPU_ISSET(1, &previous)) {
        state.SkipWithError("needs processors 0 and 1");
        return;
    }
    int ping[2], pong[2];
    if (pipe(ping) != 0 || pipe(pong) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    // The responder is a process of its own, as the X server is: a wake-up across processes
    // and processors can cost far more than one across threads.
    const pid_t responder = fork();
    if (responder == 0) {
        close(ping[1]);
        close(pong[0]);
        char c;
        if (PinTo(pthread_self(), across ? 1 : 0))
            while (read(ping[0], &c, 1) == 1)
                if (write(pong[1], &c, 1) != 1) break;
        _exit(0);
    }
    close(ping[0]);
    close(pong[1]);
    if (responder < 0 || !PinTo(pthread_self(), 0)) state.SkipWithError("cannot start or pin");

    // The CPU time counts everything of this process, the sleeps' own wake-ups too, which
    // cost the same either way; the wall time only the round trip.
    const double cpuBefore = ProcessCpuSeconds();
    double wall = 0;
    int64_t trips = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(pause);
        const auto wallBefore = std::chrono::steady_clock::now();
        char c = 1;
        if (write(ping[1], &c, 1) != 1 || read(pong[0], &c, 1) != 1) {
            state.SkipWithError("pipe failed");
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        ++trips;
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    close(ping[1]); // ends the responder
    close(pong[0]);
    if (responder > 0) waitpid(responder, nullptr, 0);
    pthread_setaffinity_np(pthread_self(), sizeof previous, &previous);
    if (trips > 0) {
        state.counters["cpu_us_per_trip"] = 1e6 * cpu / double(trips);
        state.counters["wall_us_per_trip"] = 1e6 * wall / double(trips);
    }
}

} // namespace

BENCHMARK(BM_WakeUp)->ArgName("across")->Arg(0)->Arg(1)->Iterations(200)->UseRealTime();
