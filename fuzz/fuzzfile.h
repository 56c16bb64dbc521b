#pragma once
// Settings files for the fuzz targets. They live in one private directory below TMPDIR that is
// made on first use and removed when the process ends; nothing is written anywhere else.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A file name inside the private directory.
QString FuzzFilePath(const QString &name);

// Writes the input as the settings file "Tuvoc.ini" of the private directory; its path.
QString WriteFuzzIni(const uint8_t *data, size_t size);

// A property the input broke: reported like a crash, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
