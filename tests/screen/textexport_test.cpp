// The screen's samples as a text file: lines, columns, separators, X-Y mode and failures.
#include "screenfixture.h"

#include "screen/textexport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Turns small sets of samples into screen states and compares the text exported from them, byte
// for byte, with the expected lines. A test fills a Screen, Make feeds it to a ScreenModel in the
// order timebase, scale, traces, and the model's State() goes to ScreenAsText or SaveScreenAsText.
// Channel samples are fractions of the screen height, which is eight divisions, so the expected
// millivolts are sample x 8 x V/div x 1000. The last sample is never written, so each set needs
// one more sample than the lines it expects.
struct Screen
{
    bool xy = false;
    float pos2 = 0.5f;
    double vdiv1 = 0.005, vdiv2 = 0.001;
    std::vector<float> ch1, ch2, time;
};

ScreenModel Make(const Screen &in)
{
    ScreenModel screen;
    // A negative timebase puts the model into X-Y mode; otherwise the time column holds the
    // samples of time as they are.
    screen.SetTimeScale(in.xy ? -1 : 1e-3);
    // Both channels hidden: the file holds them all the same.
    screen.SetScale(false, false, 0.5f, in.pos2, in.vdiv1, in.vdiv2, true, true, 0.5, 0);
    // EXPECT_EQ and not ASSERT_EQ: the ASSERT macros return without a value, which does not
    // compile in a function that returns a ScreenModel.
    EXPECT_EQ(screen.SetTraces(*Samples(in.ch1), *Samples(in.ch2), *Samples(in.time)), 0);
    return screen;
}

TEST(TextExport, LinesAndColumns)
{
    // 5 mV/div on channel 1 (one screen height is 40 mV), 1 mV/div on channel 2 (8 mV).
    const Screen plain{
        false, 0.5f, 0.005, 0.001, {0.0f, 0.3125f, 1}, {0, -0.390625f, 1}, {0.0f, 0.023f, 0.046f}};
    Screen xy = plain;
    xy.xy = true;
    xy.pos2 = 0.25f; // PosTerm2 0.75
    // The first column becomes 0.2 x (sample + PosTerm2): (-1 + 0.75) x 0.2 = -0.050 and (0.5 +
    // 0.75) x 0.2 = 0.250.
    xy.ch2 = {-1.0f, 0.5f, 0.0f};
    const Screen grounded{false, 0.5f, 0.5, 2, {-0.0f, 0}, {0, 0}, {0, 0.5f}};
    // 2.04805 heights at 0.5 V/div: 8192.19970703125 mV in double, 8192.19921875 in single.
    const Screen single{false, 0.5f, 0.5, 0.5, {2.0480499267578125f, 0}, {-0.125f, 0}, {0, 1}};

    struct Case
    {
        const char *what;
        // Only a reference, so the Screen objects above must outlive the table.
        const Screen &screen;
        QString separator;
        std::string text;
    };
    // An escape counts only when it is the whole separator and in lower case; other texts are
    // written literally. In the last case the double would round to 8192.200, so the expected
    // 8192.199 shows that the product is formed in single precision.
    const Case cases[] = {
        {"default separator, last sample left out", plain, ",",
         "0.000,0.000,0.000\r\n0.023,12.500,-3.125\r\n"},
        {"backslash t is a tab", plain, "\\t", "0.000\t0.000\t0.000\r\n0.023\t12.500\t-3.125\r\n"},
        {"backslash n is a line end", plain, "\\n",
         "0.000\r\n0.000\r\n0.000\r\n0.023\r\n12.500\r\n-3.125\r\n"},
        {"several characters", plain, "; ", "0.000; 0.000; 0.000\r\n0.023; 12.500; -3.125\r\n"},
        {"case matters", plain, "\\T", "0.000\\T0.000\\T0.000\r\n0.023\\T12.500\\T-3.125\r\n"},
        {"longer than an escape", plain, "\\t\\t",
         "0.000\\t\\t0.000\\t\\t0.000\r\n0.023\\t\\t12.500\\t\\t-3.125\r\n"},
        {"empty separator", plain, "", "0.0000.0000.000\r\n0.02312.500-3.125\r\n"},
        {"X-Y: deflection first, channel 2 zero", xy, ",",
         "-0.050,0.000,0.000\r\n0.250,12.500,0.000\r\n"},
        {"grounded and inverted give no minus zero", grounded, ",", "0.000,0.000,0.000\r\n"},
        {"millivolts in single precision", single, ",", "0.000,8192.199,-500.000\r\n"},
    };
    for (const Case &c : cases) {
        const ScreenModel screen = Make(c.screen);
        EXPECT_EQ(ScreenAsText(screen.State(), c.separator).toStdString(), c.text) << c.what;
    }
}

TEST(TextExport, SummedAndInvertedChannelsAsTheScreenHoldsThem)
{
    // The acquisition puts the sum into channel 1 and negates an inverted channel; the file
    // shows exactly that, including values far beyond the screen.
    const Screen sum{false, 0.5f, 0.01, 0.01, {1.5f, -2.25f, 0}, {-0.5f, 0.75f, 0}, {0, 1, 2}};
    // One screen height is 80 mV here: 1.5 gives 120 and -2.25 gives -180, neither limited to the
    // screen.
    const ScreenModel screen = Make(sum);
    EXPECT_EQ(ScreenAsText(screen.State(), ",").toStdString(),
              "0.000,120.000,-40.000\r\n1.000,-180.000,60.000\r\n");
}

TEST(TextExport, ScreenOf962SamplesGives961Lines)
{
    ScreenModel screen;
    screen.SetTimeScale(1e-3);
    screen.SetScale(true, true, 0.5f, 0.5f, 1, 1, true, true, 0.5, 0);
    const auto time = Samples(962, [](int i) { return i * 0.0125f; });
    ASSERT_EQ(screen.SetTraces(*Samples(962, [](int) { return 0.1f; }),
                               *Samples(962, [](int) { return -0.1f; }), *time),
              0);

    const QByteArray text = ScreenAsText(screen.State(), ",");
    // Splitting at the line feed alone leaves the carriage return on each line, so the expected
    // lines below end in \r.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 962); // 961 lines and what follows the last line end
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(text.count("\r\n"), 961);
    EXPECT_EQ(text.count('\r'), 961);
    EXPECT_EQ(lines[0], "0.000,800.000,-800.000\r");
    EXPECT_EQ(lines[960], "12.000,800.000,-800.000\r"); // sample 960; 961 is not written
}

TEST(TextExport, NoSamplesGiveAnEmptyText)
{
    EXPECT_TRUE(ScreenAsText(ScreenModel().State(), ",").isEmpty());
}

TEST(TextExport, NumbersIgnoreTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const ScreenModel screen =
        Make({false, 0.5f, 0.005, 0.001, {0.3125f, 0}, {-0.390625f, 0}, {1234.5f, 0}});
    // The text must be made while the German default is in force. With it, a locale-aware
    // conversion would use a decimal comma, and 1234.5 is large enough to show a thousands
    // separator too.
    const std::string text = ScreenAsText(screen.State(), ",").toStdString();
    // Restored before the comparison, so that later tests do not run with the German default.
    QLocale::setDefault(previous);
    EXPECT_EQ(text, "1234.500,12.500,-3.125\r\n");
}

TEST(TextExport, SavesTheFileAndReplacesAnOldOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("tuvodat.txt");
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the new text: if the old file were overwritten without being shortened,
        // x characters would follow the line. The block closes the file before the export writes
        // to it.
        old.write(QByteArray(5000, 'x'));
    }
    const ScreenModel screen = Make({false, 0.5f, 0.005, 0.001, {0.3125f, 0}, {0, 0}, {0, 1}});
    QString reason = "untouched";
    EXPECT_EQ(SaveScreenAsText(screen.State(), name, ",", &reason), 0);
    EXPECT_EQ(reason, "untouched");

    QFile file(name);
    // Opened without QIODevice::Text, so the line ends are compared as they are on disk.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "0.000,12.500,0.000\r\n");
    // The export may leave no temporary file beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tuvodat.txt"});
}

TEST(TextExport, UnwritablePathsReportTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScreenModel screen = Make({false, 0.5f, 0.005, 0.001, {0, 0}, {0, 0}, {0, 1}});
    // Two ways to fail: a folder that does not exist, and a name that is itself a folder.
    const QString names[] = {dir.filePath("missing/tuvodat.txt"), dir.path()};
    for (const QString &name : names) {
        QString reason;
        EXPECT_NE(SaveScreenAsText(screen.State(), name, ",", &reason), 0) << name.toStdString();
        EXPECT_FALSE(reason.isEmpty()) << name.toStdString();
    }
    // A failed export creates neither the missing folder nor a partial file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

} // namespace
