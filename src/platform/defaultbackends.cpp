#include "platform/wavein.h"

namespace wave {

void InstallDefaultBackends()
{
    InstallBackends({});
}

} // namespace wave
