#pragma once

#include "instrument/channelvolts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CaptureEngine;
class TCaptureRunner;
class TScopeControl;
class TSpectrumWorker;
class Tsamplemem;

// Hands the spectrum worker the gapless capture stream: each captured block, as it is taken
// in, converted as the acquisition converts it and turned into the volts of the automatic
// measurements (ShownChannelVolts). Another rate, another start of capture, another
// treatment of the channels or data the device lost begins a new stream, so nothing of the old
// one stays in a spectrum and no transform spans a gap. Runs on the GUI thread inside the intake of each block.
class TSpectrumFeed
{
  public:
    // Full-scale magnitude from which a block that clipped counts as clipped in a channel:
    // the clip count covers both inputs, this tells which of them reached full scale.
    static constexpr float ClipLevel = 0.98f;

    // restarted is called whenever a new stream begins.
    TSpectrumFeed(CaptureEngine &engine, const TCaptureRunner &runner,
                  const TScopeControl &control, TSpectrumWorker &worker,
                  std::function<void()> restarted);
    ~TSpectrumFeed();
    TSpectrumFeed(const TSpectrumFeed &) = delete;
    TSpectrumFeed &operator=(const TSpectrumFeed &) = delete;

    // Takes the blocks from the next one on, which begins a new stream.
    void Start();
    void Stop();
    bool Listening() const { return listening_; }

    // One captured block of that many values (both channels, interleaved).
    void TakeBlock(int32_t values);

  private:
    CaptureEngine &engine_;
    const TCaptureRunner &runner_;
    const TScopeControl &control_;
    TSpectrumWorker &worker_;
    std::function<void()> restarted_;
    std::unique_ptr<Tsamplemem> block_;
    std::array<std::vector<double>, 2> volts_;
    TShownChannels shown_;
    double rate_ = 0; // 0: the next block begins a stream
    unsigned starts_ = 0;
    unsigned overruns_ = 0;
    bool listening_ = false;
};
