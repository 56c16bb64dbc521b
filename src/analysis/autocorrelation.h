#pragma once

#include <cstddef>
#include <span>

// The correlation of a stretch less its mean with itself a lag of whole samples later, from
// at most 2048 products spread over the stretch: near 1 when the signal repeats after the
// lag, near -1 when it turns over.
double Autocorrelation(std::span<const float> x, double mean, size_t lag);

// Whether the signal repeats after the period (in samples): a quick test of a period before
// it is looked at closer.
bool Repeats(std::span<const float> x, double mean, double period);

// Whether the autocorrelation, an estimate independent of the crossings, confirms a period
// (in samples) found from them: the signal repeats after the period but neither after half
// nor after a third of it, else the crossings counted only every second or third period.
// Lags are whole samples: a short period is tested at a multiple that nearly is one.
bool ConfirmsPeriod(std::span<const float> x, double mean, double period);
