/*
 * Adapts the sound engine to the capture interface, mostly by forwarding. Rates and bits go
 * through the engine's device object, which handles input and output as a pair, while the adapter
 * exposes the input half. Standard strings become QString on the way out.
 */
#include "instrument/enginecapture.h"

#include "platform/inifile.h"
#include "sound/Soundd5.h"

int TEngineCapture::InitSound()
{
    return engine_.InitSound();
}

int TEngineCapture::StartCapture(QObject *receiver)
{
    return engine_.StartCapture(receiver);
}

int TEngineCapture::StopCapture()
{
    return engine_.StopCapture();
}

QString TEngineCapture::CloseSound()
{
    // The close runs inside TrySave, whose text is returned: empty, or why the settings could not
    // be saved.
    return TrySave([this] { engine_.CloseSound(); });
}

QString TEngineCapture::MMErrorText(int code) const
{
    // The leading :: picks the global function; the plain name would find this member and call it
    // again without end.
    return ::MMErrorText(static_cast<MMRESULT>(code));
}

QString TEngineCapture::LostReason() const
{
    return QString::fromStdString(engine_.InLostReason());
}

QString TEngineCapture::QuietReason() const
{
    return QString::fromStdString(engine_.InQuietReason());
}

void TEngineCapture::Collect()
{
    engine_.Collect();
}

unsigned TEngineCapture::Overruns() const
{
    return engine_.InOverruns();
}

int32_t TEngineCapture::InSampleRate() const
{
    int in = 0, out = 0;
    engine_.Devices().GetSampleRates(in, out);
    return in;
}

void TEngineCapture::SetInSampleRate(int32_t rate)
{
    engine_.Devices().SetSampleRates(rate, 0);
}

int32_t TEngineCapture::InBits() const
{
    int in = 0, out = 0;
    engine_.Devices().GetBits(in, out);
    return in;
}

void TEngineCapture::SetInBits(int32_t bits)
{
    engine_.Devices().SetBits(bits, 0);
}

void TEngineCapture::SetAutoDCOffset(bool on)
{
    engine_.Devices().SetAutoDCOffset(on);
}

bool TEngineCapture::ConvertHistory(Tsamplemem &mem, int32_t &clips, double &period)
{
    int count = 0;
    double blockTime = 0;
    // On failure clips keeps the caller's value, but period is handed straight to the engine,
    // which may have written it.
    if (!engine_.ConvertHistory(&mem, count, period, blockTime)) return false;
    clips = count;
    return true;
}

bool TEngineCapture::ConvertChannels(Tsamplemem &first, Tsamplemem &second, int32_t &clips,
                                     double &period)
{
    int count = 0;
    if (!engine_.ConvertChannels(first, second, count, period)) return false;
    clips = count;
    return true;
}

void TEngineCapture::SetBlockListener(std::function<void(int32_t values)> listener)
{
    engine_.SetBlockListener(std::move(listener));
}
