#pragma once

#include <cstdint>
#include <span>

// What the trigger search needs besides the samples of the source channel.
struct TriggerSearch
{
    double screenTime;        // seconds shown on one screen (10 divisions)
    double voltsPerDiv;       // of the source channel
    int32_t samplesPerScreen; // N
    int32_t sampleRate;       // Hz, for the start of the search
    double eichFaktor;        // full-scale units to volts / 8
    double triggLev;          // level fraction 0..1 of its track bar
    bool slopeP;              // rising slope
};

struct TriggerHit
{
    int32_t index; // the trigger sample, or the start of the search when none was found
    bool found;
};

// Searches x from about three screens before its end up to the last sample that still leaves
// a full screen behind it. A sample triggers when it lies in a narrow band just beyond the
// level and the following samples move on in the slope's direction, so noise around the level
// does not trigger on the wrong slope. The earliest such sample wins.
TriggerHit FindTrigger(std::span<const float> x, const TriggerSearch &p);
