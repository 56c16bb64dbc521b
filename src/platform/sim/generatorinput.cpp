/*
 * Keeps the generator's source names and recording levels, checking each index so that one without
 * a source reads as empty or 0.
 */
#include "platform/sim/generatorinput.h"

#include <algorithm>

namespace {

bool valid(int source)
{
    return source >= 0 && source < GeneratorInput::SourceCount;
}

} // namespace

const char *GeneratorInput::SourceName(int source)
{
    static const char *const names[SourceCount] = {"Microphone", "Line In", "CD Audio"};
    return valid(source) ? names[source] : "";
}

GeneratorInput &GeneratorInput::Shared()
{
    static GeneratorInput instance;
    return instance;
}

double GeneratorInput::level(int source) const
{
    return valid(source) ? levels_[source] : 0.0;
}

void GeneratorInput::setLevel(int source, double level)
{
    // A level of 1.5 is stored as 1.0, and -0.2 as 0.0.
    if (valid(source)) levels_[source] = std::clamp(level, 0.0, 1.0);
}
