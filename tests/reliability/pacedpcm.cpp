/*
 * Makes a PCM deliver at its nominal rate, whatever speed the real one reads at. start() sets the
 * time origin, dueFrames() derives from the clock how many frames are owed, and reads hand out no
 * more than that. A reader who falls more than BufferMs behind gets an overrun, which lasts until
 * prepare or drop. A periodic timer stands in for the real PCM's poll descriptors.
 */
#include "pacedpcm.h"
#include "processmeter.h"

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace reliability {

using wave::alsa::PcmState;

PacedPcm::PacedPcm(std::unique_ptr<wave::alsa::Pcm> real, uint32_t rate)
    : real_(std::move(real)), rate_(rate),
      timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    itimerspec period{};
    period.it_interval.tv_nsec = PeriodMs * 1000000L;
    // A zero first expiry would leave the timer disarmed.
    period.it_value = period.it_interval;
    timerfd_settime(timer_, 0, &period, nullptr);
}

PacedPcm::~PacedPcm()
{
    close();
}

std::vector<pollfd> PacedPcm::pollDescriptors()
{
    return {pollfd{timer_, POLLIN, 0}};
}

int PacedPcm::pollRevents(std::vector<pollfd> &fds, unsigned short &revents)
{
    uint64_t expirations = 0;
    // Reading resets the expiration count; otherwise the descriptor would stay readable and poll
    // would return at once.
    if (!fds.empty() && (fds[0].revents & POLLIN))
        (void)!::read(timer_, &expirations, sizeof expirations);
    revents = 0;
    if (state() == PcmState::Xrun)
        revents = POLLERR;
    else if (state() == PcmState::Running && dueFrames() >= rate_ * PeriodMs / 1000)
        revents = POLLIN;
    return 0;
}

int64_t PacedPcm::dueFrames() const
{
    // At 96000 Hz, 10000 µs after the start make 960 frames; with 480 delivered, 480 are due.
    // Counting from the start keeps rounding from adding up.
    return (MonotonicMicroseconds() - startedAt_) * rate_ / 1000000 - delivered_;
}

long PacedPcm::readFrames(void *buffer, unsigned long frames)
{
    const PcmState s = state();
    if (s == PcmState::Xrun) return -EPIPE;
    if (s != PcmState::Running) return real_->readFrames(buffer, frames);
    const int64_t due = dueFrames();
    // Also keeps a negative count from turning into a huge unsigned one below.
    if (due <= 0) return -EAGAIN;
    const long got = real_->readFrames(buffer, std::min<unsigned long>(frames, due));
    // After a short read the remainder stays due.
    if (got > 0) delivered_ += got;
    return got;
}

int PacedPcm::prepare()
{
    xrun_ = false;
    return real_->prepare();
}

int PacedPcm::start()
{
    const int r = real_->start();
    if (r == 0) {
        startedAt_ = MonotonicMicroseconds();
        delivered_ = 0;
    }
    return r;
}

int PacedPcm::drop()
{
    xrun_ = false;
    return real_->drop();
}

PcmState PacedPcm::state()
{
    const PcmState s = real_->state();
    // Asking for the state is what detects the overrun, and xrun_ holds it even if the real PCM
    // still reports running.
    if (s == PcmState::Running && dueFrames() > int64_t(rate_) * BufferMs / 1000) xrun_ = true;
    return xrun_ ? PcmState::Xrun : s;
}

int PacedPcm::close()
{
    // The destructor calls this again after an explicit close; the timer descriptor is closed only
    // once.
    if (timer_ >= 0) {
        ::close(timer_);
        timer_ = -1;
    }
    return real_->close();
}

} // namespace reliability
