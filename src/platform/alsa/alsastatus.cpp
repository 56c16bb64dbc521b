#include "platform/alsa/alsapcm.h"

#include <cerrno>

namespace wave::alsa {

MMRESULT AlsaStatus(int err, const std::string &what, const std::string &alsaText,
                    MMRESULT fallback)
{
    MMRESULT code = fallback;
    switch (-err) {
    case EBUSY:
    case EAGAIN:
        code = MMSYSERR_ALLOCATED;
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
        code = MMSYSERR_NODRIVER;
        break;
    case ENOMEM:
        code = MMSYSERR_NOMEM;
        break;
    default:
        break;
    }
    return Fail(code, "ALSA: " + what + ": " + alsaText);
}

} // namespace wave::alsa
