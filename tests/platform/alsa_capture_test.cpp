// The ALSA capture loop against a PCM with injected faults: overruns, suspend, a device that
// goes away, a descriptor that stays readable without data, and the order of closing; and how
// often the PCM wakes the program while the program collects it.
#include "platform/alsa/alsabackend.h"
#include "platform/alsa/alsacapture.h"
#include "wavetestsupport.h"

#include <QTest>
#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

using wave::alsa::Capture;
using wave::alsa::Pcm;
using wave::alsa::PcmState;

namespace {

// 16-bit stereo frames numbered from 0: left = n, right = -n.
class FakePcm : public Pcm
{
  public:
    FakePcm() : fd(eventfd(0, EFD_NONBLOCK)) {}
    ~FakePcm() override { close(); }

    // Makes the descriptor report readable (or not) until changed.
    void setReadable(bool on)
    {
        uint64_t v = 1;
        if (on)
            EXPECT_EQ(write(fd, &v, sizeof v), 8);
        else
            (void)!read(fd, &v, sizeof v);
    }

    std::vector<pollfd> pollDescriptors() override { return {pollfd{fd, POLLIN, 0}}; }
    int pollRevents(std::vector<pollfd> &fds, unsigned short &revents) override
    {
        revents = static_cast<unsigned short>(fds[0].revents & POLLIN) | extraRevents;
        return 0;
    }
    long readFrames(void *buffer, unsigned long frames) override
    {
        ++reads;
        if (!readErrors.empty()) {
            long err = readErrors.front();
            readErrors.pop_front();
            return err;
        }
        if (available == 0) return -EAGAIN;
        unsigned long n = std::min<unsigned long>(frames, available);
        auto *out = static_cast<int16_t *>(buffer);
        for (unsigned long i = 0; i < n; ++i, ++next) {
            out[2 * i] = static_cast<int16_t>(next);
            out[2 * i + 1] = static_cast<int16_t>(-next);
        }
        available -= n;
        return static_cast<long>(n);
    }
    int prepare() override
    {
        ++prepares;
        setReadable(false); // a freshly prepared PCM has nothing to report
        pcmState = PcmState::Prepared;
        return prepareResult;
    }
    int start() override
    {
        pcmState = PcmState::Running;
        return 0;
    }
    int drop() override
    {
        pcmState = PcmState::Setup;
        return 0;
    }
    int resume() override
    {
        ++resumes;
        if (resumeResults.empty()) return 0;
        int r = resumeResults.front();
        resumeResults.pop_front();
        return r;
    }
    PcmState state() override { return pcmState; }
    int close() override
    {
        if (fd < 0) return 0;
        if (onClose) onClose();
        ::close(fd);
        fd = -1;
        return 0;
    }
    std::string errorText(int err) override { return std::strerror(-err); }
    int setWakeSeldom(bool seldom) override
    {
        wakes.push_back(seldom);
        return wakeResult;
    }

    int fd;
    unsigned long available = 0;
    long next = 0;
    std::deque<long> readErrors;
    std::deque<int> resumeResults;
    int prepareResult = 0;
    unsigned short extraRevents = 0;
    PcmState pcmState = PcmState::Prepared;
    int reads = 0, prepares = 0, resumes = 0;
    std::vector<bool> wakes; // each change asked for, seldom or every period
    int wakeResult = 0;
    std::function<void()> onClose;
};

// Collects what the capture writes, into buffers of a fixed size.
class Sink : public wave::CaptureSink
{
  public:
    explicit Sink(size_t size, int buffers = 1000) : size_(size), buffers_(buffers) {}
    Space space() override
    {
        if (buffers_ == 0) return {nullptr, 0};
        current_.resize(size_);
        return {current_.data() + used_, size_ - used_};
    }
    void commit(size_t n) override
    {
        used_ += n;
        if (used_ == size_) flush();
    }
    void flush() override
    {
        data.append(current_.data(), used_);
        used_ = 0;
        --buffers_;
    }
    void addBuffers(int n) { buffers_ += n; }
    // Frame numbers of the left channel received so far, in order.
    std::vector<long> frames() const
    {
        std::vector<long> f;
        for (size_t i = 0; i + 4 <= data.size(); i += 4) {
            int16_t v;
            std::memcpy(&v, data.data() + i, 2);
            f.push_back(v);
        }
        return f;
    }
    std::string data;

  private:
    size_t size_;
    int buffers_;
    size_t used_ = 0;
    std::string current_;
};

std::vector<long> numbered(long from, long count)
{
    std::vector<long> v;
    for (long i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}

class AlsaCapture : public ::testing::Test
{
  protected:
    std::unique_ptr<FakePcm> owned = std::make_unique<FakePcm>();
    FakePcm &pcm = *owned;
    Sink sink{64};
    Capture capture{std::move(owned), "fake", 4, sink};
};

TEST_F(AlsaCapture, AfterAnOverrunReadingGoesOnAtOnce)
{
    // The prepared PCM's descriptor stays quiet: only an immediate read finds the new data.
    pcm.readErrors = {-EPIPE};
    pcm.available = 32;
    ASSERT_EQ(capture.start(), 0u);
    EXPECT_EQ(capture.overruns(), 1u);
    EXPECT_EQ(pcm.prepares, 1);
    EXPECT_EQ(pcm.pcmState, PcmState::Running);
    EXPECT_EQ(sink.frames(), numbered(0, 32));
    EXPECT_EQ(capture.watchedDescriptors(), 1);

    // An overrun reported by the descriptor is recovered the same way.
    pcm.pcmState = PcmState::Xrun;
    pcm.extraRevents = POLLERR;
    pcm.setReadable(true);
    pcm.available = 16;
    QCoreApplication::processEvents();
    pcm.extraRevents = 0;
    EXPECT_EQ(capture.overruns(), 2u);
    EXPECT_EQ(sink.frames(), numbered(0, 48));
}

TEST_F(AlsaCapture, ASuspendedDeviceIsResumedOnLaterTicksWithoutBlocking)
{
    pcm.readErrors = {-ESTRPIPE};
    pcm.resumeResults = {-EAGAIN, -EAGAIN, 0};
    pcm.available = 16;
    ASSERT_EQ(capture.start(), 0u); // returns although the device sleeps
    EXPECT_EQ(pcm.resumes, 0);
    EXPECT_EQ(capture.watchedDescriptors(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.data.empty(); }, 10000));
    EXPECT_EQ(pcm.resumes, 3);
    EXPECT_EQ(sink.frames(), numbered(0, 16));
    EXPECT_EQ(capture.watchedDescriptors(), 1);
}

TEST_F(AlsaCapture, ADeviceThatCannotResumeIsStartedAfresh)
{
    pcm.readErrors = {-ESTRPIPE};
    pcm.resumeResults = {-ENOSYS};
    pcm.available = 16;
    ASSERT_EQ(capture.start(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.data.empty(); }, 10000));
    EXPECT_EQ(pcm.prepares, 1);
    EXPECT_EQ(sink.frames(), numbered(0, 16));
}

TEST_F(AlsaCapture, ADescriptorReadableWithoutDataRestsInsteadOfSpinning)
{
    ASSERT_EQ(capture.start(), 0u);
    pcm.setReadable(true); // and it stays readable: no data ever comes
    while (pcm.reads < 4)
        QCoreApplication::processEvents();
    EXPECT_EQ(capture.watchedDescriptors(), 0);
    // After the rest it listens again and takes data that came meanwhile.
    pcm.available = 16;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sink.data.empty(); }, 10000));
    EXPECT_EQ(sink.frames(), numbered(0, 16));
}

TEST_F(AlsaCapture, WithoutRoomItStopsListeningAndLosesNothing)
{
    Sink small(64, 1);
    auto fake = std::make_unique<FakePcm>();
    FakePcm &p = *fake;
    Capture c(std::move(fake), "fake", 4, small);
    p.available = 40;
    ASSERT_EQ(c.start(), 0u);
    EXPECT_EQ(small.frames(), numbered(0, 16));
    EXPECT_EQ(c.watchedDescriptors(), 0); // a readable descriptor must not spin meanwhile
    small.addBuffers(2);
    c.bufferQueued();
    EXPECT_EQ(small.frames(), numbered(0, 32));
    EXPECT_EQ(c.watchedDescriptors(), 1);
}

TEST_F(AlsaCapture, CollectedItWakesSeldomUntilItsDescriptorWakesTheProgramAgain)
{
    ASSERT_EQ(capture.start(), 0u);
    EXPECT_TRUE(pcm.wakes.empty()); // started, it wakes every period
    pcm.available = 16;
    capture.collect(); // takes in what is there, with the descriptor quiet
    EXPECT_EQ(sink.frames(), numbered(0, 16));
    pcm.available = 16;
    capture.collect();
    EXPECT_EQ(sink.frames(), numbered(0, 32));
    EXPECT_EQ(pcm.wakes, std::vector<bool>{true});

    // Its descriptor wakes the program: the collecting clock stopped or fell behind.
    pcm.available = 16;
    pcm.setReadable(true);
    QCoreApplication::processEvents();
    pcm.setReadable(false);
    EXPECT_EQ(sink.frames(), numbered(0, 48));
    EXPECT_EQ(pcm.wakes, (std::vector<bool>{true, false}));
    capture.collect();
    EXPECT_EQ(pcm.wakes, (std::vector<bool>{true, false, true}));

    // Started again, it wakes every period until it is collected.
    ASSERT_EQ(capture.stop(), 0u);
    ASSERT_EQ(capture.start(), 0u);
    EXPECT_EQ(pcm.wakes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AlsaCapture, APcmThatMustWakeEveryPeriodIsCollectedAllTheSameAndAskedOnce)
{
    pcm.wakeResult = -ENOTSUP; // a sound server's
    ASSERT_EQ(capture.start(), 0u);
    for (int i = 0; i < 3; ++i) {
        pcm.available = 16;
        capture.collect();
    }
    EXPECT_EQ(sink.frames(), numbered(0, 48));
    EXPECT_EQ(pcm.wakes, std::vector<bool>{true});
}

struct GoneCase
{
    const char *what;
    long readError;         // returned by the read, or 0
    unsigned short revents; // reported by the descriptor, or 0
    PcmState state;
};

class AlsaCaptureGone : public AlsaCapture, public ::testing::WithParamInterface<GoneCase>
{
};

TEST_P(AlsaCaptureGone, StopsDeliveringWithoutSpinningAndReportsOnTheNextStart)
{
    const GoneCase &c = GetParam();
    ASSERT_EQ(capture.start(), 0u);
    if (c.readError) pcm.readErrors = {c.readError};
    pcm.extraRevents = c.revents;
    pcm.pcmState = c.state;
    pcm.available = 16;
    pcm.setReadable(true); // and it stays so, as a dead descriptor does
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(capture.watchedDescriptors(), 0);
    const int reads = pcm.reads;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(pcm.reads, reads);
    EXPECT_TRUE(sink.data.empty());

    EXPECT_EQ(capture.start(), MMSYSERR_NODRIVER);
    EXPECT_NE(ErrorText(MMSYSERR_NODRIVER).find("No such device"), std::string::npos)
        << ErrorText(MMSYSERR_NODRIVER);
    EXPECT_EQ(capture.stop(), 0u);
    EXPECT_EQ(capture.reset(), 0u);
    EXPECT_EQ(capture.close(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, AlsaCaptureGone,
                         ::testing::Values(GoneCase{"ReadNoDevice", -ENODEV, 0, PcmState::Running},
                                           GoneCase{"PollErrorDisconnected", 0, POLLERR,
                                                    PcmState::Disconnected},
                                           GoneCase{"PollInvalid", 0, POLLNVAL, PcmState::Running}),
                         [](const auto &info) { return info.param.what; });

TEST_F(AlsaCapture, NotifiersGoBeforeTheDescriptorIsClosed)
{
    int watchedAtClose = -1;
    pcm.onClose = [&] { watchedAtClose = capture.watchedDescriptors(); };
    ASSERT_EQ(capture.start(), 0u);
    ASSERT_EQ(capture.watchedDescriptors(), 1);
    ASSERT_EQ(capture.close(), 0u);
    EXPECT_EQ(watchedAtClose, 0);
    QCoreApplication::processEvents(); // nothing left polls the closed descriptor
}

// Through the wave-input layer: a reset returns the partly filled buffer with what it holds.
TEST(AlsaCaptureLayer, ResetReturnsPartlyFilledBuffers)
{
    FakePcm *pcm = nullptr;
    wave::InstallBackends({std::make_shared<wave::alsa::Backend>(
        std::vector<wave::alsa::DeviceEntry>{{"fake", "Fake card", 0xFFFFF}},
        std::vector<wave::alsa::DeviceEntry>{},
        [&](const std::string &, const WAVEFORMATEX &, std::unique_ptr<Pcm> &out) {
            auto p = std::make_unique<FakePcm>();
            pcm = p.get();
            out = std::move(p);
            return MMSYSERR_NOERROR;
        })});
    Collector collector;
    HWAVEIN device;
    WAVEFORMATEX format = StereoFormat(44100, 16);
    ASSERT_EQ(waveInOpen(&device, 0, &format, &collector, 0, CALLBACK_WINDOW), 0u);
    Ring ring(2, 64);
    ASSERT_EQ(ring.queueAll(device), 0u);
    pcm->available = 10;
    ASSERT_EQ(waveInStart(device), 0u);
    EXPECT_EQ(wave::Overruns(device), 0u);
    ASSERT_EQ(waveInReset(device), 0u);
    collector.deliver();
    ASSERT_EQ(collector.blocks.size(), 2u);
    EXPECT_EQ(collector.blocks[0].bytes.size(), 40u);
    EXPECT_EQ(collector.blocks[1].bytes.size(), 0u);
    ring.unprepareAll(device);
    EXPECT_EQ(waveInClose(device), 0u);
}

} // namespace
