// Saves the settings file given as argument over and over, version 1, 0, 1, ..., until it is
// killed, and writes one byte to stdout after every save. The crash test kills it at random.
#include "platform/inifile.h"
#include "savedversions.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <settings file>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString section = QStringLiteral("MAIN");
    try {
        for (int n = 1;; ++n) {
            IniFile ini(path, QLatin1Char('.'));
            for (int k = 0; k < SavedVersionKeys; ++k)
                ini.WriteString(section, QStringLiteral("key%1").arg(k),
                                QString::fromLatin1(SavedVersionValue(n % 2, k)));
            ini.UpdateFile();
            if (write(STDOUT_FILENO, "s", 1) != 1) return 1;
        }
    } catch (const EIniError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
