// Tmixu: the hidden object that owns the recording mixer model, keeps whether mixer support is
// on (section "MIX" of the settings file) and turns the mixer's change notices into events.
#pragma once

#include "mixer/mixutil420.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The recording selector as the menu shows it.
struct TInputSelection
{
    std::array<QString, MixerSlots> names;
    int count = 0;
    int selected = 0;
};

class Tmixu : public QObject
{
    Q_OBJECT

  public:
    // Loads "MIXON" from `settingsFile`; `opener` opens the mixer when OpenMixer runs.
    Tmixu(QString settingsFile, MixerOpener opener, QObject *parent = nullptr);
    // CloseMixer, unless it ran already; a failure to save goes to stderr.
    ~Tmixu() override;
    // Saves "MIXON", then destroys the model, which writes the controls back; once only. The
    // result is the failure to save, or empty.
    QString CloseMixer();

    // Events; each is fired only when assigned. Assigning replaces the previous handler.
    std::function<void(Tmixu &sender)> InSelMixChange;
    std::function<void(TsrcCtr &sender)> InVolMixChange;
    std::function<void(Tmixu &sender)> OutMasterVolMixChange;
    // The recording line was read anew because its sources changed (a jack plugged in or
    // pulled out): the source indexes name other sources now.
    std::function<void(Tmixu &sender)> InLineMixChange;

    // Support as the current device gets it: what the user set ("MIXON"), while the device has a
    // usable mixer.
    bool MixOn() const { return FMixOn && FUsable; }
    // Support is on only when asked for and the mixer has a recording or a playback line.
    void SetMixOn(bool on);
    uint32_t WatchMask() const { return FWatchMask; }
    const Tumixer *mixer() const { return mixer_.get(); }

    // Builds the model with request bits of Tumixer; an unusable mixer turns support off.
    void OpenMixer(uint32_t request);
    // Builds the model for the input device now chosen. The user's setting stays: a device
    // without a usable mixer goes without support, the next one with a mixer gets it again.
    void FollowDevice(uint32_t request);
    TInputSelection GetInputSelection() const;
    void ClearWatch();
    // Follows volume notices of recording source `index` (0 to 31; other indexes do nothing).
    void WatchSource(int index);
    // Selects item `index` of the recording selector; the result is `index`, or -1 when the
    // recording line has no selector. Nothing is written while support is off.
    int SelectInputItem(int index);
    // The first recording source of the line-input kind, or -1.
    int FindLineSource() const;
    // Source n gets `level`, every other recording source 0.
    void SetSourceLevels(uint16_t level, int n);
    uint16_t GetControlLevel(TsrcCtr *control) const;

    void LoadMixOn(const QString &file);
    // Throws EIniError when the file cannot be written.
    void SaveMixOn(const QString &file);

  protected:
    bool event(QEvent *e) override;

  private:
    bool HasRecordLine() const;
    void MixmControlChange(uint32_t controlId);
    void MixmLineChange();

    const QString settingsFile;
    const MixerOpener opener;
    std::unique_ptr<Tumixer> mixer_;
    bool FMixOn = true;
    bool FUsable = true; // the current device's mixer can be used (no mixer opened: the setting)
    uint32_t FWatchMask = 0;
    bool closed_ = false;
};
