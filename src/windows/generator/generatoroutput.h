// The generator on an output device, without widgets: a ring of 10 ms buffers kept queued at
// the device, each filled from the generator again as it comes back done. Starting fades in;
// stopping fades out and closes the device only once the fade and the device's buffer of
// silence behind it have been handed over, so nothing is cut off with a click.
#pragma once

#include "platform/waveout.h"
#include "synthesis/generator.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TGeneratorOutput : public QObject
{
    Q_OBJECT

  public:
    static constexpr int BlockMs = 10;
    static constexpr int Blocks = 8;
    // How long a stop on the way out of the program may take at most.
    static constexpr int LastStopMs = 500;

    explicit TGeneratorOutput(QObject *parent = nullptr);
    ~TGeneratorOutput() override;

    // Opens output device `deviceId` and plays the settings; an empty text, or why it could
    // not (the device's own reason included). Playing already, it stops at once first.
    QString Start(unsigned deviceId, uint32_t rate, synthesis::SampleFormat words,
                  const synthesis::GeneratorSettings &settings);
    // New settings while playing: they sound at once (with their fades).
    void Set(const synthesis::GeneratorSettings &settings);
    // Fades out; Stopped() follows when the device is closed.
    void Stop();
    // On the way out of the program: fades out and closes before it returns, within
    // LastStopMs, without running the event loop (only the device's own calls).
    void StopNow();

    // The device is open (also while it fades out after a stop).
    bool Open() const { return device_ != nullptr; }
    // Underruns since the start, and why the device stopped playing by itself (empty while
    // it plays on).
    unsigned Underruns() const;
    QString LostReason() const;
    // The crest factor of a channel's multitone, 0 for other signals.
    double Crest(int channel) const;
    // A single sweep has ended on a channel.
    bool SweepEnded(int channel) const;

  signals:
    void Stopped();

  protected:
    bool event(QEvent *event) override;

  private:
    void refill(WAVEHDR *header);
    void close();

    HWAVEOUT device_ = nullptr;
    std::unique_ptr<synthesis::Generator> generator_;
    std::optional<synthesis::Quantizer> quantizer_;
    std::vector<std::vector<char>> data_;
    std::vector<WAVEHDR> headers_;
    size_t blockFrames_ = 0;
    size_t silentFrames_ = 0; // rendered since the generator fell silent after a stop
    size_t closeAfter_ = 0;   // silent frames after which the fade has been handed over
};
