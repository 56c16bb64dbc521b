/*
 * Builds the instrument's parts and, once acquisition exists, makes it the capture runner's
 * receiver.
 */
#include "instrument/scope.h"

TScope::TScope(ScopePanel &panel, ScopeScreen &screen, CaptureEngine &engine)
    : runner(engine, panel), autoRate(engine, runner), control(panel, screen, engine, autoRate),
      acquisition(control, runner, engine, panel, screen)
{
    runner.SetReceiver(&acquisition);
}
