#pragma once

#include "screen/screenstate.h"

#include <QString>

// The two lines of settings shown in the picture on request: volts per division of the
// channels, and time per division with the trigger source and slope.
struct SettingsLines
{
    QString channelLine;
    QString timeLine;
};

// "5.0 mV" below one volt, "2 V" from one volt on.
QString VoltsText(double voltsPerDiv);

SettingsLines SettingsText(const ScreenState &s);
