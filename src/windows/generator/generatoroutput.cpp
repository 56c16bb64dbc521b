/*
 * Keeps a wave output device fed from a synthesis generator through a ring of buffers. Start opens
 * the device and queues each buffer once; after that a done event, or the polling loop in StopNow,
 * hands a finished buffer to refill, which renders the next block and queues it again. Stop only
 * tells the generator to fade, so the same cycle carries the fade and the silence behind it until
 * refill has counted enough silent frames and closes the device. A null device_ means closed, and
 * the loops test it because refill can close in the middle of them.
 */
#include "windows/generator/generatoroutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

uint16_t formatTag(synthesis::SampleFormat words)
{
    return words == synthesis::SampleFormat::Float32 ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
}

QString errorText(MMRESULT code)
{
    char text[256] = {};
    waveOutGetErrorTextA(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

TGeneratorOutput::TGeneratorOutput(QObject *parent) : QObject(parent)
{
}

TGeneratorOutput::~TGeneratorOutput()
{
    blockSignals(true); // whoever listens may be gone already
    StopNow();
}

QString TGeneratorOutput::Start(unsigned deviceId, uint32_t rate, synthesis::SampleFormat words,
                                const synthesis::GeneratorSettings &settings)
{
    StopNow();
    const uint16_t bits = uint16_t(synthesis::WordBits(words));
    // Bytes per frame of two channels: 2-byte samples give 4, so 48000 Hz makes 192000 bytes a
    // second in the format below.
    const uint16_t align = uint16_t(2 * synthesis::BytesPerSample(words));
    const WAVEFORMATEX format{formatTag(words), 2, rate, rate * align, align, bits, 0};
    if (MMRESULT r = waveOutOpen(&device_, deviceId, &format, this, 0, CALLBACK_WINDOW)) {
        device_ = nullptr;
        return errorText(r);
    }
    generator_ = std::make_unique<synthesis::Generator>(rate);
    generator_->set(settings);
    generator_->start();
    quantizer_.emplace(generator_->makeQuantizer(words));
    // 480 frames at 48000 Hz; a rate under 100 Hz would round down to 0, so one frame is the
    // least.
    blockFrames_ = std::max<size_t>(1, size_t(rate) * BlockMs / 1000);
    // After the fade, silence for all the device holds and the ring besides.
    closeAfter_ = wave::OutputLatencyFrames(device_) + Blocks * blockFrames_;
    silentFrames_ = 0;
    data_.assign(Blocks, std::vector<char>(blockFrames_ * align));
    headers_.assign(Blocks, WAVEHDR{});
    for (int b = 0; b < Blocks && device_; ++b) {
        headers_[b] = WAVEHDR{data_[b].data(), uint32_t(data_[b].size()), 0, uintptr_t(b), 0, 0,
                              nullptr, 0};
        waveOutPrepareHeader(device_, &headers_[b], sizeof(WAVEHDR));
        refill(&headers_[b]);
    }
    return {};
}

void TGeneratorOutput::Set(const synthesis::GeneratorSettings &settings)
{
    if (generator_ && generator_->started()) generator_->set(settings);
}

void TGeneratorOutput::Stop()
{
    if (generator_) generator_->stop();
}

void TGeneratorOutput::StopNow()
{
    if (!device_) return;
    generator_->stop();
    // Buffers that come back done are filled again at once: each write lets the device take
    // what it has room for, so the fade and the silence after it move on without the event
    // loop.
    QElapsedTimer elapsed;
    elapsed.start();
    while (device_ && elapsed.elapsed() < LastStopMs) {
        bool wrote = false;
        for (WAVEHDR &h : headers_)
            if (device_ && (h.dwFlags & WHDR_DONE)) {
                refill(&h);
                wrote = true;
            }
        if (!wrote) QThread::msleep(2);
    }
    // Does nothing when refill has closed already; after the time limit it drops what is still
    // queued.
    close();
}

void TGeneratorOutput::refill(WAVEHDR *header)
{
    // Cleared before the write, so that StopNow's scan passes over this buffer until the device
    // marks it done again.
    header->dwFlags &= ~WHDR_DONE;
    // With 3840 frames of ring and, say, 4800 of latency, closeAfter_ is 8640: 18 silent blocks of
    // 480 are written, and the next call closes instead.
    if (generator_->silent() && silentFrames_ >= closeAfter_) {
        close();
        return;
    }
    generator_->render(*quantizer_, header->lpData, blockFrames_);
    if (generator_->silent()) silentFrames_ += blockFrames_;
    waveOutWrite(device_, header, sizeof *header);
}

bool TGeneratorOutput::event(QEvent *event)
{
    if (event->type() != WaveOutDoneEvent::EventType) return QObject::event(event);
    auto *done = static_cast<WaveOutDoneEvent *>(event);
    if (done->device == device_ && (done->header->dwFlags & WHDR_DONE)) refill(done->header);
    return true;
}

void TGeneratorOutput::close()
{
    if (!device_) return;
    waveOutReset(device_);
    // The reset gives back the queued buffers; done events for them must not arrive once the
    // device is closed.
    QCoreApplication::removePostedEvents(this, WaveOutDoneEvent::EventType);
    for (WAVEHDR &h : headers_)
        waveOutUnprepareHeader(device_, &h, sizeof h);
    waveOutClose(device_);
    // Cleared before the signal, so that a listener already finds Open() false.
    device_ = nullptr;
    emit Stopped();
}

unsigned TGeneratorOutput::Underruns() const
{
    return device_ ? wave::Underruns(device_) : 0;
}

QString TGeneratorOutput::LostReason() const
{
    return device_ ? QString::fromStdString(wave::LostReason(device_)) : QString();
}

double TGeneratorOutput::Crest(int channel) const
{
    return generator_ ? generator_->crest(channel) : 0.0;
}

bool TGeneratorOutput::SweepEnded(int channel) const
{
    return generator_ && generator_->sweepEnded(channel);
}
