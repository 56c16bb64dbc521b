/*
 * Turns the buffer sizes and the sample format into the latency text, with a question mark where
 * rate or bits is not positive.
 */
#include "dialogs/latency.h"

#include "platform/numtext.h"

#include <cstdint>

QString LatencyText(const QString &prefix, int buffers, int bufferSize, int bits, int rate)
{
    const int containerBits = bits == 24 ? 32 : bits;
    if (rate <= 0 || containerBits <= 0) return prefix + QStringLiteral(" ? ms");
    const auto bytes = static_cast<int32_t>(buffers * bufferSize);
    // Four buffers of 4096 bytes at 16 bits and 44100 Hz: 16384 / 4 / 44100 = 0.0929 s, shown as
    // 92.9 ms.
    const double seconds = bytes / (2.0 * containerBits / 8) / rate;
    return prefix + QLatin1Char(' ') + Str(seconds * 1000, 1) + QStringLiteral(" ms");
}
