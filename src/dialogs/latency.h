#pragma once

#include <QString>

// Time the whole ring of capture buffers holds, as the audio parameters dialog shows it:
// prefix, a blank, the milliseconds with one decimal and " ms". 24-bit samples travel in
// 32-bit containers; frames are stereo.
QString LatencyText(const QString &prefix, int buffers, int bufferSize, int bits, int rate);
