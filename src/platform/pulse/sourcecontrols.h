// What a sound-server source offers the mixer layer, apart from talking to the server: its ports
// as the selector's items (a source without ports has one item, the source itself), the volume
// as the fader of the port in use (the faders of the other ports keep what was written to them),
// notices for every change, and what the program changed, to be put back at close. When its
// ports change (a jack plugged in or pulled out), the recording line reports a line change and
// reads as the new ports.
#pragma once

#include "platform/mixer.h"
#include "platform/pulse/pulsesources.h"

#include <QPointer>

namespace pulse {

// The server's normal (100 %) volume.
constexpr uint32_t NormalVolume = 0x10000;

// The fader's 0..65535 maps linearly onto the server's volume 0..NormalVolume, as the percent
// of the server's own volume controls; louder volumes read as 65535. Both ways are exact
// inverses over 0..65535.
uint32_t VolumeOfLevel(uint32_t level);
uint32_t LevelOfVolume(uint32_t volume);

// Where the writes go.
class SourceServer
{
  public:
    virtual ~SourceServer() = default;
    virtual bool ready() const = 0;
    virtual void setPort(const std::string &port) = 0;
    virtual void setVolume(const std::vector<uint32_t> &channelVolumes) = 0;
};

class SourceControls : public Mixer
{
  public:
    SourceControls(const SourceInfo &info, QObject *window, SourceServer &server);
    ~SourceControls() override { putBack(); }

    // The source as the server now reports it, changed elsewhere: notices for the selector and
    // for every fader that now reads differently; a line change when its ports are others now.
    void follow(const SourceInfo &now);
    // The source or the server went away: every call fails from now on.
    void lose();
    bool lost() const { return lost_; }
    // Writes the port and volume the source had at the start, when the program changed them;
    // once. A port the source no longer has is left out.
    void putBack();

    int getDevCaps(MixerCaps &caps) override;
    int getDestination(uint32_t d, MixerLine &line) override;
    int getSource(uint32_t d, uint32_t s, MixerLine &line) override;
    int getLineControls(uint32_t lineId, uint32_t count,
                        std::vector<MixerControl> &controls) override;
    int getValues(uint32_t controlId, uint32_t items, std::vector<uint32_t> &values) override;
    int getListTexts(uint32_t controlId, uint32_t items, std::vector<QString> &texts) override;
    int setValues(uint32_t controlId, uint32_t items, const std::vector<uint32_t> &values) override;

  private:
    uint32_t items() const;
    int lineInputItem() const;
    void takePorts(const SourceInfo &now);
    bool hasPort(const std::string &name) const;
    int activeItem() const;
    QString itemName(uint32_t s) const;
    uint32_t componentType(uint32_t s) const;
    uint32_t level(uint32_t s) const;
    std::vector<uint32_t> levels() const;
    int check(uint32_t controlId, uint32_t count) const;
    void noticeChanges(int itemBefore, const std::vector<uint32_t> &levelsBefore);

    SourceInfo current;
    const SourceInfo original;
    QPointer<QObject> window;
    SourceServer &server;
    std::vector<uint32_t> written; // faders of the ports not in use
    int lineItem = 0;
    bool portWritten = false;
    bool volumeWritten = false;
    bool lost_ = false;
};

} // namespace pulse
