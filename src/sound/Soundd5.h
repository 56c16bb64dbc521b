#pragma once
// The sound engine: the device records, the capture stream with its ring of input buffers,
// the intake of completed blocks into the capture history, their conversion into samples and
// the engine's section of the settings file. Everything runs on the GUI thread.
//
// Status codes: 0 success, 3 memory that cannot be obtained, otherwise the wave layer's code;
// MMErrorText turns one into text.
#include "sound/capturehistory.h"
#include "sound/deviceparams.h"
#include "sound/inputring.h"
#include "sound/soundsettings.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Tsamplemem;
class TSoundEngine;

inline constexpr unsigned WM_USER = 0x400;
inline constexpr unsigned WM_CAPTUREDONE = WM_USER + 19;

// Sent to the target of StartCapture after each block has been taken into the history.
class TCaptureDoneEvent : public QEvent
{
  public:
    static constexpr QEvent::Type EventType =
        static_cast<QEvent::Type>(QEvent::User + WM_CAPTUREDONE);
    TCaptureDoneEvent(double blockTime, int ringIndex)
        : QEvent(EventType), BlockTime(blockTime), RingIndex(ringIndex)
    {
    }
    const double BlockTime; // arrival time of the block in ms (timeGetTime)
    const int RingIndex;    // 0 in normal operation, never -1
};

// The hidden receiver of the wave device's completion notices; hands each block to the engine.
class Tdummy : public QObject
{
  public:
    explicit Tdummy(TSoundEngine &engine) : FEngine(engine) {}

  protected:
    bool event(QEvent *e) override;

  private:
    TSoundEngine &FEngine;
};

class TSoundEngine
{
  public:
    TSoundEngine();
    ~TSoundEngine(); // closes a device still open, without saving
    TSoundEngine(const TSoundEngine &) = delete;
    TSoundEngine &operator=(const TSoundEngine &) = delete;

    // The settings file that holds section "SDSOUND"; set before the first InitSound.
    void SetSettingsFile(const QString &iniPath) { FIniPath = iniPath; }

    // Device records, the selection and their accessors.
    TDeviceTable &Devices() { return FDevices; }
    const TDeviceTable &Devices() const { return FDevices; }

    // True when the selected input device opens with this stereo PCM format (capture stopped).
    bool FormatSupported(uint32_t rate, int bits);
    // Opens the selected input device with the format and closes it at once; the open's code.
    MMRESULT TryInFormat(const WAVEFORMATEX &format);

    // A new zero-filled history, the settings section and the ring; 0 or 3.
    int InitSound();
    // Opens and starts the selected input device at its rate; target receives TCaptureDoneEvent.
    int StartCapture(QObject *target);
    // 0, or the code of the reset or close that failed; the engine is closed either way.
    int StopCapture();
    // Saves the section, shuts the device, lets its last blocks in and releases the memory.
    // A failed save (EIniError) is thrown after everything else is done.
    void CloseSound();

    void GetInBuffers(int &count, int &size) const;
    // Stores count and size as they are, makes a new ring and saves the section (may throw
    // EIniError). Only while the capture is stopped.
    void SetInBuffers(int count, int size);
    int AllocInBuffers(int count, int size);
    void FreeInBuffers(int count);
    void PrepareInHeader(int i);
    int OpenCapture(uint32_t rate);
    // Dispatches the completion notices still pending, so the intake sees them before release.
    void DrainMessages();

    void LoadSoundSettings();
    void SaveSoundSettings(); // throws EIniError when the file cannot be written

    // Lists the devices anew while none is open, so that devices plugged in or removed since
    // show up: the records go to the settings file and are read back at the devices' new
    // places, and the chosen devices stay chosen where they now stand. False when the chosen
    // input device is gone; the first device is chosen then. A failed save (EIniError) is
    // thrown before anything changes.
    bool RescanDevices();

    // The completion of one buffer: arrival time, intake, notice to the target.
    void BlockDone(WAVEHDR *header);
    // Appends a completed buffer to the history and queues it again while running. Without a
    // header the ring's header at RingIndex is taken.
    void TakeInBlock(WAVEHDR *header);
    // Has the running input device hand over at once what it has recorded by now, and takes
    // in (with their notices) the buffers that completes, so the caller sees them on return.
    void Collect();
    // Called with the number of sample values (both channels) each block adds to the history,
    // right after it is added: ConvertHistory with a memory of that many values converts
    // exactly that block. An empty function stops the calls.
    void SetBlockListener(std::function<void(int values)> listener)
    {
        FBlockListener = std::move(listener);
    }

    // Converts the newest memory->Count() values of the history into memory (interleaved,
    // full-scale units). clips: clipped values; period: sample period in s; blockTime: arrival
    // of the last block. Null when the memory is missing or no input device is selected
    // (nothing changes), or when the history is missing (only blockTime and period change).
    float *ConvertHistory(Tsamplemem *memory, int &clips, double &period, double &blockTime) const;
    // ConvertHistory split into the two channels as it goes (see ConvertSamples): the newest
    // pairs, as many as the smaller memory holds. False where ConvertHistory gives null.
    bool ConvertChannels(Tsamplemem &first, Tsamplemem &second, int &clips, double &period) const;

    const TCaptureHistory *CaptureHistory() const { return FHistory.get(); }
    bool InOpened() const { return FInOpened; }
    bool InRunning() const { return FInRunning; }
    int RingIndex() const { return FRingIndex; }
    double LastBlockTime() const { return FLastBlockTime; }
    // Why the open input device stopped delivering by itself; empty while it is fine.
    std::string InLostReason() const { return FDevice ? wave::LostReason(FDevice) : ""; }
    // Why the open input device delivers nothing for now; empty while nothing is known.
    std::string InQuietReason() const { return FDevice ? wave::QuietReason(FDevice) : ""; }
    // Times the open input device lost data because it was not read in time.
    unsigned InOverruns() const { return FDevice ? wave::Overruns(FDevice) : 0; }

  private:
    int RingCount() const; // the ring entries in use: IBUFFERS, at most 64
    void ShutDevice();     // resets and closes an open device, whatever its state
    // Closes the device after its reset; one that refuses is tried again at the next open.
    int CloseDevice(MMRESULT resetCode);
    void CloseUnclosed();
    void DropNotices();   // completion notices still pending name buffers about to go
    void ReleaseMemory(); // drops notices still pending, the history and the ring

    TDeviceTable FDevices;
    TBufferSettings FBuffers;
    TInputRing FRing;
    std::unique_ptr<TCaptureHistory> FHistory;
    Tdummy FDummy;
    QPointer<QObject> FTarget;
    std::function<void(int values)> FBlockListener;
    HWAVEIN FDevice = nullptr;
    // Devices that refused to close; they hold none of the ring's buffers.
    std::vector<HWAVEIN> FUnclosed;
    bool FInOpened = false;
    bool FInRunning = false;
    int FRingIndex = 0;
    double FLastBlockTime = 0;
    QString FIniPath;
};
