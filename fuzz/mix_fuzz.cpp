// The mixer window's section "MIX" from any file: loading, saving on destruction and loading
// again give the same mixer support state.
#include "fuzzfile.h"
#include "mixer/mixutil420mixu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = WriteFuzzIni(data, size);
    bool on = false;
    {
        const Tmixu mixu(path, MixerOpener());
        on = mixu.MixOn();
    } // saves "MIXON"
    const Tmixu again(path, MixerOpener());
    FUZZ_CHECK(again.MixOn() == on);
    return 0;
}
