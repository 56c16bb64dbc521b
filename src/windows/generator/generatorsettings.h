// The output generator's section GENERATOR of the settings file: what each channel plays, the
// phase of channel 2, the ceiling, whether the channels are linked, and the output device (by
// name, as the sound settings keep devices), its rate and word. No key says whether the
// generator played: it is off at every start.
#pragma once

#include "synthesis/generator.h"

#include <QString>

class IniFile;

struct TGeneratorSection
{
    static constexpr uint32_t MinRate = 8000;
    static constexpr uint32_t MaxRate = 384000;

    synthesis::GeneratorSettings signal;
    bool linked = true; // channel 2 plays what channel 1 plays
    QString device;     // empty: the first output device
    uint32_t rate = 48000;
    synthesis::SampleFormat words = synthesis::SampleFormat::Int24;

    bool operator==(const TGeneratorSection &) const = default;
};

inline const QString GeneratorSectionName = QStringLiteral("GENERATOR");

// Values the file lacks, or cannot be read as their kind, take the defaults; the rate is held
// within [MinRate, MaxRate]. The signal's own limits are applied where it is played.
TGeneratorSection ReadGeneratorSection(const IniFile &ini);
void WriteGeneratorSection(IniFile &ini, const TGeneratorSection &section);
