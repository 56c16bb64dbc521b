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
    // Where the signal crosses the level, in samples: between the last sample before the level
    // and the first at or beyond it, placed by linear interpolation. Without a trigger, the
    // start of the search.
    double position;
    bool found;
};

// Searches x from about three screens before its end up to the last sample that still leaves
// a full screen behind it. A trigger is a crossing of the level between two neighbouring
// samples in the slope's direction (rising: the first below, the second at or above), once
// the signal has been beyond a hysteresis on the other side of the level, and confirmed by
// the following samples moving on in the slope's direction. The hysteresis grows with the
// noise in the samples, so that noise around the level does not trigger on the wrong slope.
// The earliest such crossing wins.
TriggerHit FindTrigger(std::span<const float> x, const TriggerSearch &p);

// Where a screen starts: its first sample, and how far the screen's left edge lies beyond it
// in samples (0 up to 1).
struct ScreenCut
{
    int32_t first = 0;
    double fraction = 0;
};

// The screen that begins `delay` samples before `position`; one that would begin before the
// first sample begins at the first sample.
ScreenCut CutBefore(double position, double delay);
