#pragma once

#include <cstdint>

// The channel, trigger and timebase settings of the instrument. The current settings and the
// two presets are records of this kind and are always copied whole. The field names are the
// keys of the settings file; the initial values are those of a missing key.
struct ScopeSettings
{
    int32_t PegCha1Idx = 12; // volts-per-division step of channel 1
    int32_t PegCha2Idx = 12;
    bool Cha1On = true;
    bool Cha2On = true;
    bool Cha1gnd = false; // samples replaced by 0 after the cut
    bool Cha2gnd = false;
    bool Cha1inv = false;
    bool Cha2inv = false;
    double Cha1pos = 0.25; // fraction of the position track bar
    double Cha2pos = 0.75;
    bool Add12 = false;    // channel 2 added into channel 1 and not shown
    int32_t VperDia = 512; // samples on one screen, as the last pass computed them
    bool triggAuto = true;
    bool triggSlopeP = true;
    bool triggCha1 = true;
    double triggLev = 0.495;   // fraction of the trigger level track bar
    int32_t timeBidx = 4;      // "200us"
    double triggdelayTime = 0; // seconds, never negative
    bool triggdelayStore = false;
    bool triggdelaySingle = false;
};
