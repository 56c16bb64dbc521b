#include "sound/Soundd5.h"

#include "platform/clock.h"
#include "platform/inifile.h"
#include "platform/locale.h"
#include "sound/conversion.h"
#include "sound/samplemem1.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>

namespace {
constexpr int OutOfMemory = 3;
constexpr unsigned HeaderSize = sizeof(WAVEHDR);
} // namespace

bool Tdummy::event(QEvent *e)
{
    if (e->type() != WaveInDataEvent::EventType) return QObject::event(e);
    FEngine.BlockDone(static_cast<WaveInDataEvent *>(e)->header);
    return true;
}

TSoundEngine::TSoundEngine() : FDummy(*this)
{
}

TSoundEngine::~TSoundEngine()
{
    ShutDevice();
    CloseUnclosed();
}

// ---- format tests

bool TSoundEngine::FormatSupported(uint32_t rate, int bits)
{
    return TryInFormat(MakeFormat(rate, bits)) == MMSYSERR_NOERROR;
}

MMRESULT TSoundEngine::TryInFormat(const WAVEFORMATEX &format)
{
    HWAVEIN device = nullptr;
    const MMRESULT code =
        waveInOpen(&device, FDevices.InDevice(), &format, &FDummy, 0, CALLBACK_WINDOW);
    if (code == MMSYSERR_NOERROR && waveInClose(device) != MMSYSERR_NOERROR)
        FUnclosed.push_back(device);
    return code;
}

// ---- memory and the ring

int TSoundEngine::InitSound()
{
    timeBeginPeriod(1);
    ReleaseMemory();
    FHistory = TCaptureHistory::Create();
    if (!FHistory) return OutOfMemory;
    LoadSoundSettings();
    return AllocInBuffers(FBuffers.IBUFFERS, FBuffers.ISINWAVERAM2) == 0 ? 0 : OutOfMemory;
}

void TSoundEngine::GetInBuffers(int &count, int &size) const
{
    count = FBuffers.IBUFFERS;
    size = FBuffers.ISINWAVERAM2;
}

void TSoundEngine::SetInBuffers(int count, int size)
{
    // A start that failed at the buffer steps left them queued at the open device.
    ShutDevice();
    DropNotices();
    FreeInBuffers(FBuffers.IBUFFERS);
    FBuffers.IBUFFERS = count;
    FBuffers.ISINWAVERAM2 = size;
    AllocInBuffers(count, size);
    SaveSoundSettings();
}

int TSoundEngine::AllocInBuffers(int count, int size)
{
    return FRing.Alloc(count, uint32_t(size));
}

void TSoundEngine::FreeInBuffers(int count)
{
    FRing.Free(count);
}

void TSoundEngine::PrepareInHeader(int i)
{
    FRing.Prepare(i, uint32_t(FBuffers.ISINWAVERAM2));
}

int TSoundEngine::RingCount() const
{
    return std::min(FBuffers.IBUFFERS, TInputRing::MaxBuffers);
}

void TSoundEngine::ReleaseMemory()
{
    // The ring's buffers may still be queued at a device or named by pending notices.
    ShutDevice();
    DropNotices();
    FHistory.reset();
    FreeInBuffers(TInputRing::MaxBuffers);
}

// ---- the stream

int TSoundEngine::StartCapture(QObject *target)
{
    FTarget = target;
    int rate = 0;
    int outRate = 0;
    FDevices.GetSampleRates(rate, outRate);
    return OpenCapture(uint32_t(rate));
}

void TSoundEngine::DropNotices()
{
    QCoreApplication::removePostedEvents(&FDummy, WaveInDataEvent::EventType);
}

int TSoundEngine::OpenCapture(uint32_t rate)
{
    if (FInRunning || FInOpened || !FHistory) return 0;
    // A device that refused to close may still hold the one about to be opened.
    CloseUnclosed();
    FDevices.SetInFormat(FDevices.InDevice(), QString(), rate, false, 0, 0);
    const DeviceParams *in = FDevices.SelectedIn();
    const WAVEFORMATEX format = in ? in->Format : WAVEFORMATEX{};
    MMRESULT code = TryInFormat(format);
    if (code != MMSYSERR_NOERROR) return int(code);
    code = waveInOpen(&FDevice, FDevices.InDevice(), &format, &FDummy, 0, CALLBACK_WINDOW);
    if (code != MMSYSERR_NOERROR) {
        FDevice = nullptr;
        return int(code);
    }
    FInOpened = true;
    FRingIndex = 0;
    for (int i = 0; i < RingCount(); ++i) {
        WAVEHDR *header = FRing.Header(i);
        if (!header) return OutOfMemory;
        PrepareInHeader(i);
        code = waveInPrepareHeader(FDevice, header, HeaderSize);
        if (code == MMSYSERR_NOERROR) code = waveInAddBuffer(FDevice, header, HeaderSize);
        if (code != MMSYSERR_NOERROR) return int(code);
    }
    code = waveInStart(FDevice);
    if (code != MMSYSERR_NOERROR) return int(code);
    FInRunning = true;
    return 0;
}

int TSoundEngine::StopCapture()
{
    FInRunning = false; // blocks that the reset returns are not queued again
    if (!FDevice) return 0;
    const MMRESULT resetCode = waveInReset(FDevice);
    waveInStop(FDevice);
    for (int i = 0; i < RingCount(); ++i)
        if (WAVEHDR *header = FRing.Header(i)) waveInUnprepareHeader(FDevice, header, HeaderSize);
    return CloseDevice(resetCode);
}

void TSoundEngine::ShutDevice()
{
    if (!FDevice) return;
    // Reset also a device that is open but not running: a failed start may have left buffers
    // queued, and they must come back before the ring can go.
    CloseDevice(waveInReset(FDevice));
}

int TSoundEngine::CloseDevice(MMRESULT resetCode)
{
    // The reset has returned every buffer, failed or not, so the ring is the engine's again;
    // a device that cannot be closed must not keep the engine from opening another.
    const MMRESULT closeCode = waveInClose(FDevice);
    if (closeCode != MMSYSERR_NOERROR) FUnclosed.push_back(FDevice);
    FDevice = nullptr;
    FInOpened = false;
    FInRunning = false;
    return int(resetCode != MMSYSERR_NOERROR ? resetCode : closeCode);
}

void TSoundEngine::CloseUnclosed()
{
    std::erase_if(FUnclosed, [](HWAVEIN device) { return waveInClose(device) == 0; });
}

void TSoundEngine::CloseSound()
{
    std::exception_ptr saveError;
    try {
        SaveSoundSettings();
    } catch (const EIniError &) {
        saveError = std::current_exception();
    }
    ShutDevice();
    DrainMessages();
    ReleaseMemory();
    if (saveError) std::rethrow_exception(saveError);
}

void TSoundEngine::DrainMessages()
{
    const unsigned in = FDevices.InDevice();
    if (in < MaxDevices && FDevices.InFormats[in] != 0)
        QCoreApplication::sendPostedEvents(&FDummy, WaveInDataEvent::EventType);
}

// ---- intake

void TSoundEngine::BlockDone(WAVEHDR *header)
{
    FLastBlockTime = double(timeGetTime());
    TakeInBlock(header);
    // Sent, not posted: this already runs in the event loop, and a posted notice would cost
    // the program another turn of it for every block.
    if (FTarget) {
        TCaptureDoneEvent done(FLastBlockTime, FRingIndex);
        QCoreApplication::sendEvent(FTarget, &done);
    }
}

void TSoundEngine::Collect()
{
    if (!FDevice || !FInRunning) return;
    wave::Collect(FDevice);
}

void TSoundEngine::TakeInBlock(WAVEHDR *header)
{
    if (!header) {
        header = FRing.Header(FRingIndex);
        if (++FRingIndex >= RingCount()) FRingIndex = 0;
        if (!header) return;
    }
    const uint32_t k = header->dwBytesRecorded;
    if (FDevice) waveInUnprepareHeader(FDevice, header, HeaderSize);
    if (FHistory) {
        FHistory->Append(reinterpret_cast<const std::uint8_t *>(header->lpData), k);
        if (const DeviceParams *in = FDevices.SelectedIn(); FBlockListener && in && k > 0)
            FBlockListener(int(std::min<std::size_t>(k, TCaptureHistory::Size) /
                               std::size_t(SampleBytes(in->Format.wBitsPerSample))));
    }
    // A buffer that cannot be queued again simply leaves the ring.
    if (FInRunning && waveInPrepareHeader(FDevice, header, HeaderSize) == MMSYSERR_NOERROR)
        waveInAddBuffer(FDevice, header, HeaderSize);
}

// ---- conversion

namespace {

TConversionParams ConversionParams(const DeviceParams &in)
{
    TConversionParams p;
    p.Bits = in.Format.wBitsPerSample;
    p.Swap = in.Swap;
    p.PhaseL = in.PhaseL;
    p.PhaseR = in.PhaseR;
    p.DCOffsetL = in.DCOffsetL;
    p.DCOffsetR = in.DCOffsetR;
    p.DCOffsetAuto = in.DCOffsetAuto;
    return p;
}

} // namespace

float *TSoundEngine::ConvertHistory(Tsamplemem *memory, int &clips, double &period,
                                    double &blockTime) const
{
    const DeviceParams *in = FDevices.SelectedIn();
    if (!memory || !in) return nullptr;
    blockTime = FLastBlockTime;
    period = 1.0 / double(in->Format.nSamplesPerSec);
    if (!FHistory) return nullptr;
    clips = ConvertSamples(FHistory->Data(), ConversionParams(*in), *memory);
    return memory->Data();
}

bool TSoundEngine::ConvertChannels(Tsamplemem &first, Tsamplemem &second, int &clips,
                                   double &period) const
{
    const DeviceParams *in = FDevices.SelectedIn();
    if (!in) return false;
    period = 1.0 / double(in->Format.nSamplesPerSec);
    if (!FHistory) return false;
    clips = ConvertSamples(FHistory->Data(), ConversionParams(*in), first, second);
    return true;
}

// ---- settings

void TSoundEngine::LoadSoundSettings()
{
    const IniFile ini(FIniPath, DecimalSeparator());
    ReadSoundSection(ini, DeviceName, FBuffers, FDevices);
}

bool TSoundEngine::RescanDevices()
{
    if (FDevice) return true;
    SaveSoundSettings();
    const unsigned in = FDevices.InDevice();
    const std::string source = wave::ServerSource(in);
    const QString inName = DeviceName('I', in);
    const QString outName = DeviceName('O', FDevices.OutDevice());
    if (!wave::RescanDevices()) return true;
    // A server's source by its server name: its description may have changed.
    const int newIn = source.empty() ? DeviceIndex('I', inName) : wave::InputDeviceOfSource(source);
    FDevices.SelectInDevice(unsigned(std::max(newIn, 0)));
    FDevices.SelectOutDevice(unsigned(std::max(DeviceIndex('O', outName), 0)));
    FDevices.EnumerateDevices();
    LoadSoundSettings();
    return newIn >= 0;
}

void TSoundEngine::SaveSoundSettings()
{
    IniFile ini(FIniPath, DecimalSeparator());
    WriteSoundSection(ini, DeviceName, FBuffers, FDevices);
    ini.UpdateFile();
}
