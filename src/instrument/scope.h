#pragma once

#include "instrument/acquisition.h"
#include "instrument/autorate.h"
#include "instrument/capturerunner.h"
#include "instrument/scopecontrol.h"

// The instrument behind the front panel: settings, capture control, automatic rate and
// acquisition, wired to one panel, one screen and the sound engine. Capture-done events of
// every start go to the acquisition.
struct TScope
{
    TScope(ScopePanel &panel, ScopeScreen &screen, CaptureEngine &engine);

    TCaptureRunner runner;
    TAutoRate autoRate;
    TScopeControl control;
    TAcquisition acquisition;
};
