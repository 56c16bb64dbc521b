/*
 * Keeps one mixer tree for the current input device and passes the mixer's notices on to the
 * assigned handlers. Opening a device replaces the whole tree; notices arrive as Qt events in
 * event(), which sends control changes and line changes to separate methods. Two flags decide
 * whether support is on: FMixOn, the setting that is loaded and saved, and FUsable, found anew for
 * each device. The calls that select, search or silence recording sources first ask HasRecordLine,
 * which needs both flags and a recording line.
 */
#include "mixer/mixutil420mixu.h"

#include "platform/inifile.h"

#include <QtGlobal>
#include <utility>

namespace {

const QString MixSection = QStringLiteral("MIX");
const QString MixOnKey = QStringLiteral("MIXON");

} // namespace

Tmixu::Tmixu(QString settingsFile, MixerOpener opener, QObject *parent)
    : QObject(parent), settingsFile(std::move(settingsFile)), opener(std::move(opener))
{
    setObjectName(QStringLiteral("mixu"));
    // The parameter of the same name hides the member and has already been moved from, so the
    // member must be named through this.
    LoadMixOn(this->settingsFile);
}

Tmixu::~Tmixu()
{
    // The program is ending and its windows are gone; stderr is the one place left.
    if (const QString error = CloseMixer(); !error.isEmpty()) qWarning("%s", qUtf8Printable(error));
}

QString Tmixu::CloseMixer()
{
    if (std::exchange(closed_, true)) return {};
    // A failed save comes back as text, so the tree is still destroyed and the controls are still
    // written back.
    const QString error = TrySave([this] { SaveMixOn(settingsFile); });
    mixer_.reset();
    return error;
}

void Tmixu::SetMixOn(bool on)
{
    // Asked for before a mixer is open, or when it has neither line, support is stored as off, and
    // CloseMixer then saves "0".
    FMixOn = on && mixer_ && (mixer_->Record || mixer_->Playback);
}

void Tmixu::OpenMixer(uint32_t request)
{
    FollowDevice(request);
    if (!FUsable) FMixOn = false;
}

void Tmixu::FollowDevice(uint32_t request)
{
    mixer_.reset(); // the previous device's volumes go back first
    FUsable = true;
    // The tree is kept even when FUsable comes back false, so a non-null mixer_ alone does not
    // mean a usable mixer.
    mixer_ = std::make_unique<Tumixer>(opener, this, request, FUsable);
    FWatchMask = 0;
}

bool Tmixu::HasRecordLine() const
{
    return MixOn() && mixer_ && mixer_->Record;
}

TInputSelection Tmixu::GetInputSelection() const
{
    TInputSelection selection;
    if (!HasRecordLine()) return selection;
    for (const auto &control : mixer_->Record->Controls) {
        if (!control || !control->IsList()) continue;
        // With several list controls the last one wins.
        selection.names = control->ItemNames;
        selection.count = control->ItemCount;
        for (int i = 0; i < control->ItemCount; ++i) {
            if (control->States[i] == 1) {
                selection.selected = i;
                break;
            }
        }
    }
    return selection;
}

void Tmixu::ClearWatch()
{
    FWatchMask = 0;
}

void Tmixu::WatchSource(int index)
{
    if (index >= 0 && index < 32) FWatchMask |= 1u << index;
}

int Tmixu::SelectInputItem(int index)
{
    // While support is off the index comes back as if it had been selected; -1 is left to mean a
    // recording line without a list.
    if (!HasRecordLine()) return index;
    int result = -1;
    for (auto &control : mixer_->Record->Controls) {
        if (control && control->IsList()) {
            control->SelectItem(index);
            result = index;
        }
    }
    return result;
}

int Tmixu::FindLineSource() const
{
    if (!HasRecordLine()) return -1;
    const auto &sources = mixer_->Record->Sources;
    for (int i = 0; i < MixerSlots; ++i)
        if (sources[i] && sources[i]->line.dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_LINE)
            return i;
    return -1;
}

void Tmixu::SetSourceLevels(uint16_t level, int n)
{
    if (!HasRecordLine()) return;
    const auto &sources = mixer_->Record->Sources;
    for (int i = 0; i < MixerSlots; ++i) {
        if (!sources[i]) continue;
        // An n that matches no slot silences every source: the -1 of FindLineSource sets all their
        // volume controls to 0.
        for (auto &control : sources[i]->Controls)
            if (control && control->IsVolume()) control->SetLevel(i == n ? level : 0);
    }
}

uint16_t Tmixu::GetControlLevel(TsrcCtr *control) const
{
    // The control must belong to the present tree; opening another device or reloading the
    // recording line destroys the earlier ones.
    if (!MixOn() || !mixer_ || !control) return 0;
    return control->GetLevel();
}

void Tmixu::LoadMixOn(const QString &file)
{
    const QString text = IniFile(file).ReadString(MixSection, MixOnKey, QStringLiteral("1"));
    bool whole = false;
    const int number = text.trimmed().toInt(&whole);
    // " 1 " turns support on and "0" or "2" turns it off, while text that is no whole number, such
    // as "yes", leaves the flag as it was.
    if (whole) FMixOn = number == 1;
}

void Tmixu::SaveMixOn(const QString &file)
{
    IniFile ini(file);
    ini.WriteString(MixSection, MixOnKey, FMixOn ? QStringLiteral("1") : QStringLiteral("0"));
    ini.UpdateFile();
}

bool Tmixu::event(QEvent *e)
{
    if (e->type() != MixerMessage::eventType()) return QObject::event(e);
    const auto *message = static_cast<MixerMessage *>(e);
    if (message->message == MM_MIXM_CONTROL_CHANGE) MixmControlChange(message->param);
    if (message->message == MM_MIXM_LINE_CHANGE) MixmLineChange();
    return true;
}

// The tree follows the sources the mixer has even while support is off, so that turning it on
// shows them; a mixer that went away keeps its tree.
void Tmixu::MixmLineChange()
{
    if (!mixer_ || !(mixer_->Request & Tumixer::RequestRecord) || !mixer_->ReloadRecord()) return;
    // The mask goes before the event is fired, so that sources the handler chooses to watch stay
    // watched.
    FWatchMask = 0;
    if (MixOn() && InLineMixChange) InLineMixChange(*this);
}

void Tmixu::MixmControlChange(uint32_t controlId)
{
    if (!MixOn() || !mixer_) return;
    const uint32_t request = mixer_->Request;
    const bool playback = request & Tumixer::RequestPlayback;
    const bool record = request & Tumixer::RequestRecord;
    // Each line asked for must have controls, or the notice is dropped for both: with request 3 (1
    // + 2), a playback line without controls also stops recording notices.
    if (playback && (!mixer_->Playback || !mixer_->Playback->HasControls())) return;
    if (record && (!mixer_->Record || !mixer_->Record->HasControls())) return;

    if (record) {
        for (auto &control : mixer_->Record->Controls) {
            if (control && control->IsList() && control->control.dwControlID == controlId) {
                // Refreshed before the event, so a handler calling GetInputSelection sees the new
                // choice. Handlers must not open another device here, as the loops still walk this
                // tree.
                control->Refresh();
                if (InSelMixChange) InSelMixChange(*this);
            }
        }
        const auto &sources = mixer_->Record->Sources;
        for (int i = 0; i < MixerSlots; ++i) {
            // Refresh replaces the state that is written back when the tree goes, so a source not
            // watched keeps its earlier reading. With mask 0x8 only source 3 is followed.
            if (!sources[i] || !(FWatchMask & (1u << i))) continue;
            for (auto &control : sources[i]->Controls) {
                if (control && control->IsVolume() && control->control.dwControlID == controlId) {
                    control->Refresh();
                    if (InVolMixChange) InVolMixChange(*control);
                }
            }
        }
    }
    // Nothing is refreshed here; the handler gets only the Tmixu and has to read the present level
    // itself, for example through GetControlLevel.
    if (playback) {
        for (auto &control : mixer_->Playback->Controls)
            if (control && control->IsVolume() && control->control.dwControlID == controlId &&
                OutMasterVolMixChange)
                OutMasterVolMixChange(*this);
    }
}
