#include "instrument/spectrumrange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double MinDecibelSpan = 20;
constexpr double MaxDecibelSpan = 200;
constexpr double DecibelStep = 10;
// Values below this are the floor of a logarithmic unit (no power at all).
constexpr double FloorDecibels = -390;
// What an axis can show at all: beyond these a range is refused.
constexpr double LargestDecibels = 1000;
constexpr double SmallestVolts = 1e-30;
constexpr double LargestVolts = 1e9;

} // namespace

bool VoltAxis(analysis::SpectrumUnit unit)
{
    return !analysis::isLogarithmic(unit);
}

TValueRange DefaultRange(analysis::SpectrumUnit unit)
{
    using analysis::SpectrumUnit;
    switch (unit) {
    case SpectrumUnit::dBu:
        return {-130, 10};
    case SpectrumUnit::Vrms:
    case SpectrumUnit::Vpk:
        return {1e-7, 10};
    case SpectrumUnit::VPerRootHz:
        return {1e-9, 1e-1};
    case SpectrumUnit::dBFS:
    case SpectrumUnit::dBV:
        break;
    }
    return {-140, 0};
}

TValueRange UsableRange(TValueRange range, analysis::SpectrumUnit unit)
{
    const bool volts = VoltAxis(unit);
    const double lowest = volts ? SmallestVolts : -LargestDecibels;
    const double highest = volts ? LargestVolts : LargestDecibels;
    // Written so that NaN fails every test.
    const bool ordered = range.bottom >= lowest && range.top <= highest && range.bottom < range.top;
    if (!ordered) return DefaultRange(unit);
    if (volts) {
        const double ratio = std::pow(10.0, MinimumSpanDecibels / 20);
        if (range.top >= range.bottom * ratio) return range;
        const double middle = std::sqrt(range.bottom * range.top);
        return {middle / std::sqrt(ratio), middle * std::sqrt(ratio)};
    }
    if (range.top - range.bottom >= MinimumSpanDecibels) return range;
    const double middle = range.bottom / 2 + range.top / 2;
    return {middle - MinimumSpanDecibels / 2, middle + MinimumSpanDecibels / 2};
}

TValueRange AutoRange(analysis::SpectrumUnit unit, std::span<const double> values,
                      std::optional<TValueRange> previous)
{
    const bool volts = VoltAxis(unit);
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const double v : values) {
        if (std::isnan(v)) continue;
        // On both axes in decibels from here on.
        const double dB = volts ? (v > 0 ? 20 * std::log10(v) : -HUGE_VAL) : v;
        if (dB <= FloorDecibels) continue;
        lowest = std::min(lowest, dB);
        highest = std::max(highest, dB);
    }
    if (!(highest >= lowest)) return DefaultRange(unit);
    // Volt axes step by powers of ten, 20 dB.
    const double step = volts ? 2 * DecibelStep : DecibelStep;
    // The top of the axis stays within what it can show.
    const double largest = volts ? 20 * std::log10(LargestVolts) : LargestDecibels;
    highest = std::min(highest, largest - step);
    lowest = std::min(lowest, highest);
    const double top = std::ceil((highest + step / 2) / step) * step;
    double bottom = std::floor(lowest / step) * step;
    bottom = std::clamp(bottom, top - MaxDecibelSpan, top - MinDecibelSpan);
    if (previous) {
        const auto decibels = [volts](double v) { return volts ? 20 * std::log10(v) : v; };
        const double oldTop = decibels(previous->top);
        const double oldBottom = decibels(previous->bottom);
        if (top <= oldTop && top >= oldTop - step && bottom >= oldBottom &&
            bottom <= oldBottom + 2 * step)
            return *previous;
    }
    if (!volts) return {bottom, top};
    return {std::pow(10.0, bottom / 20), std::pow(10.0, top / 20)};
}

TValueRange ConvertRange(TValueRange range, analysis::SpectrumUnit from, analysis::SpectrumUnit to,
                         const analysis::UnitScale &scale)
{
    // Every unit is 10 log10(power) plus a constant (decibels) or a constant times
    // sqrt(power) (volts); the constants are the values of 1 V² per bin.
    const double a = analysis::binInUnit(1.0, from, scale);
    const double b = analysis::binInUnit(1.0, to, scale);
    const auto convert = [&](double v) {
        const double dB = VoltAxis(from) ? 20 * std::log10(std::max(v, 1e-300) / a) : v - a;
        return VoltAxis(to) ? b * std::pow(10.0, dB / 20) : b + dB;
    };
    return UsableRange({convert(range.bottom), convert(range.top)}, to);
}
