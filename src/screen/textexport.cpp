/*
 * Turns the screen's samples into separated text and writes it to a file. SaveScreenAsText chains
 * the two steps, so a screen with a missing buffer yields empty text and still writes an empty
 * file, reported as success if the write succeeds.
 */
#include "screen/textexport.h"

#include "platform/numtext.h"

#include <QSaveFile>
#include <algorithm>

QString ExportSeparator(const QString &setting)
{
    if (setting == QLatin1String("\\t")) return QStringLiteral("\t");
    if (setting == QLatin1String("\\n")) return QStringLiteral("\r\n");
    return setting;
}

namespace {
// Channel sample in screen heights to millivolts, held in single precision as on the screen.
double Millivolts(float sample, double voltsPerDiv)
{
    // A sample of 0.25 at 0.5 volts per division gives 0.25 × 0.5 × 8 × 1000 = 1000 millivolts.
    return static_cast<float>(sample * voltsPerDiv * 8 * 1000);
}
} // namespace

QByteArray ScreenAsText(const ScreenState &s, const QString &separatorSetting)
{
    QByteArray text;
    if (!s.ch1 || !s.ch2 || !s.time) return text;

    const QByteArray separator = ExportSeparator(separatorSetting).toUtf8();
    // The shortest source sets the length, so no buffer is read past its end; zero or a negative
    // result skips the loop.
    const int32_t lines =
        std::min({s.LastIndex, s.time->Count() - 1, s.ch1->Count(), s.ch2->Count()});
    for (int32_t i = 0; i < lines; ++i) {
        text += Str(s.time->Read(i), 3).toLatin1();
        text += separator;
        text += Str(Millivolts(s.ch1->Read(i), s.vdiv1), 3).toLatin1();
        text += separator;
        text += Str(Millivolts(s.ch2->Read(i), s.vdiv2), 3).toLatin1();
        text += "\r\n";
    }
    return text;
}

int SaveText(const QByteArray &text, const QString &fileName, QString *reason)
{
    QSaveFile file(fileName);
    // A writable file in a directory that takes no new files is still written, in place.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return 0;
    if (reason) *reason = file.errorString();
    // A short write may leave no error code set; WriteError then keeps the failure from being
    // returned as 0.
    return file.error() != QFileDevice::NoError ? file.error() : QFileDevice::WriteError;
}

int SaveScreenAsText(const ScreenState &s, const QString &fileName, const QString &separatorSetting,
                     QString *reason)
{
    return SaveText(ScreenAsText(s, separatorSetting), fileName, reason);
}
