/*
 * Turns a negative ALSA error into a result code and a readable reason, which AlsaStatus passes on
 * to Fail together.
 */
#include "platform/alsa/alsapcm.h"

#include <cerrno>

namespace wave::alsa {

MMRESULT AlsaCode(int err, MMRESULT fallback)
{
    // Errors arrive as negative errno values: -ENODEV is negated to ENODEV and gives
    // MMSYSERR_NODRIVER.
    switch (-err) {
    case EBUSY:
    case EAGAIN:
        return MMSYSERR_ALLOCATED;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
        return MMSYSERR_NODRIVER;
    case ENOMEM:
        return MMSYSERR_NOMEM;
    default:
        return fallback;
    }
}

std::string AlsaReason(const std::string &what, const std::string &alsaText)
{
    return "ALSA: " + what + ": " + alsaText;
}

MMRESULT AlsaStatus(int err, const std::string &what, const std::string &alsaText,
                    MMRESULT fallback)
{
    return Fail(AlsaCode(err, fallback), AlsaReason(what, alsaText));
}

} // namespace wave::alsa
