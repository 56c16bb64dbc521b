/*
 * Turns cursor distances in pixels into readout texts, dropping the sign and choosing the unit by
 * size.
 */
#include "screen/measurement.h"

#include "platform/numtext.h"

#include <cstdlib>

TimeReadout TimeReadoutFor(int dx, float hScale, bool magnify)
{
    TimeReadout r;
    if (hScale == 0) return r;
    float d = static_cast<float>(std::abs(static_cast<double>(dx)) / hScale); // milliseconds
    if (d == 0) return r;
    // 50 pixels at 10 per millisecond are 5 ms, or 0.5 ms magnified, which reads as 500 µs and 2
    // kHz.
    if (magnify) d = d / 10;
    if (d < 1)
        r.time = Str(double(d) * 1000, 1) + QStringLiteral(" µs");
    else
        r.time = Str(d, 3) + QStringLiteral(" ms");
    // With d in milliseconds, 1000 / d is in Hz and 1 / d in kHz.
    if (d > 10)
        r.freq = Str(1000 / double(d), 1) + QStringLiteral(" Hz");
    else
        r.freq = Str(1 / double(d), 3) + QStringLiteral(" kHz");
    return r;
}

QString VoltReadoutFor(int dy, float vScale, float voltsPerDiv)
{
    if (vScale == 0) return {};
    const float v = static_cast<float>(std::abs(static_cast<double>(dy)) / vScale * voltsPerDiv);
    if (v == 0) return {};
    if (v < 1) return Str(double(v) * 1000, 1) + QStringLiteral(" mVss");
    return Str(v, 3) + QStringLiteral(" Vss");
}
