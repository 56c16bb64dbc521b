/*
 * Lets capture code work against the CaptureEngine interface while a TSoundEngine does the work.
 * The adapter keeps nothing but a reference, so state such as the rate, the bits and the block
 * listener lives behind the engine, and two adapters on one engine would share it.
 */
#pragma once

#include "instrument/captureengine.h"

class TSoundEngine;

// The sound engine behind the capture operations of the instrument.
class TEngineCapture : public CaptureEngine
{
  public:
    explicit TEngineCapture(TSoundEngine &engine) : engine_(engine) {}

    int InitSound() override;
    int StartCapture(QObject *receiver) override;
    int StopCapture() override;
    QString CloseSound() override;
    QString MMErrorText(int code) const override;
    QString LostReason() const override;
    QString QuietReason() const override;
    unsigned Overruns() const override;
    void Collect() override;
    int32_t InSampleRate() const override;
    void SetInSampleRate(int32_t rate) override;
    int32_t InBits() const override;
    void SetInBits(int32_t bits) override;
    void SetAutoDCOffset(bool on) override;
    bool ConvertHistory(Tsamplemem &mem, int32_t &clips, double &period) override;
    bool ConvertChannels(Tsamplemem &first, Tsamplemem &second, int32_t &clips,
                         double &period) override;
    void SetBlockListener(std::function<void(int32_t values)> listener) override;

  private:
    // Not owned: the engine must outlive this object.
    TSoundEngine &engine_;
};
