/*
 * Checks the reading, changing and saving of INI settings, from bytes in memory up to real files.
 * Bytes go in through IniDocument::Parse, are looked up with Value or changed with SetValue, and
 * come back out through Serialize; the value helpers turn numbers and texts into the form stored
 * in a line. IniFile joins the two with defaults for absent or unreadable values, and its writes
 * stay in memory until UpdateFile puts them on disk. The file tests compare whole files byte for
 * byte, each in a temporary directory of its own, and one of them changes process-wide limits that
 * it has to restore.
 */
#include "platform/inidocument.h"
#include "platform/inifile.h"
#include "platform/inivalues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

const char kGarbageBytes[] = "\0\x01\xFF\xFE=\x80[\x00]\n\xC3\x28=\xE2\x82\n";
// The explicit length keeps the embedded zero bytes, at which a conversion from a plain C string
// would stop. The subtraction drops the terminator the compiler adds.
const QByteArray kGarbage(kGarbageBytes, sizeof kGarbageBytes - 1);

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text, so a comparison can tell it from a file
    // that exists but is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion leaves just this helper, which must return void for that reason. The
    // calling test goes on after the failure is recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::optional<QString> V(const IniDocument &doc, const char *section, const char *key)
{
    // The result is nullopt for an absent key and an empty string for a key with nothing after its
    // equals sign. The tests rely on that difference.
    return doc.Value(QString::fromUtf8(section), QString::fromUtf8(key));
}

// ---- Parsing and the file text -------------------------------------------------------------

TEST(IniDocument, SerializeGivesBackTheParsedBytesExactly)
{
    // Each input has something a normalising writer would lose: a lone byte order mark, mixed line
    // ends, a missing last newline, broken headers, lone carriage returns or invalid UTF-8.
    const QByteArray cases[] = {
        "",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF[A]\r\nk=1\r\n",
        "[A]\nk=1\n",
        "[A]\r\nk=1\nm=2\r\n\n",
        "[A]\nk=1",
        "\n\n\r\n",
        "[A\nno equals\n=\n==\n[]\n]\n;x=1\n",
        "lone\rcarriage\rreturns\r",
        kGarbage,
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(IniDocument::Parse(bytes).Serialize(), bytes) << bytes.toHex().constData();

    // Deterministic noise from the characters that matter to the parser.
    std::mt19937 random(12345);
    // The literal is split because the letters and the digit that follow are hexadecimal digits
    // themselves and would otherwise be read as part of the last escape.
    const char alphabet[] = "[]=;\"' \t\r\n\xEF\xBB\xBF\xC3\x80\xFF"
                            "aB0";
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes;
        const int length = int(random() % 200);
        // One less than the array size leaves the terminating zero out of the draw. Lengths run
        // from 0 to 199, so empty input can occur as well.
        for (int i = 0; i < length; ++i)
            bytes += alphabet[random() % (sizeof alphabet - 1)];
        IniDocument doc = IniDocument::Parse(bytes);
        ASSERT_EQ(doc.Serialize(), bytes) << bytes.toHex().constData();
        // The letter Z is not in the alphabet, so the noise cannot already hold this section and
        // the call has to add it. Whatever the noise ends with, such as an unfinished line or an
        // open bracket, must not swallow the new header.
        doc.SetValue(QStringLiteral("Zz"), QStringLiteral("k"), QStringLiteral("v"));
        ASSERT_EQ(
            IniDocument::Parse(doc.Serialize()).Value(QStringLiteral("zZ"), QStringLiteral("K")),
            QStringLiteral("v"))
            << bytes.toHex().constData();
    }
}

TEST(IniDocument, ReadsNamesAndValuesLikeTheWindowsProfileFunctions)
{
    // One text holds all the oddities, so each line also has to leave its neighbours readable. The
    // line ends are mixed on purpose, and a byte order mark stands before the first line.
    const IniDocument doc = IniDocument::Parse("\xEF\xBB\xBF"
                                               "stray=before any section\n"
                                               "; comment=not a key\n"
                                               "[Main]\r\n"
                                               "Key=first\r\n"
                                               "KEY=second\r\n"
                                               "  spaced key  =  padded value  \r\n"
                                               "quoted=\" both blanks \"\n"
                                               "single='x'\n"
                                               "lonequote=\"\n"
                                               "empty=\n"
                                               "main=named like its section\n"
                                               "noequals line\n"
                                               "=no name\n"
                                               "[Open\n"
                                               "after=open bracket\n"
                                               "[ other ] trailing\n"
                                               "x=1\n"
                                               "[MAIN]\n"
                                               "late=in a repeated section\n"
                                               "[bad\xFF]\n"
                                               "k=\xC3\n");
    // Section and key match without regard to case, and of two lines with the same key the first
    // one wins.
    EXPECT_EQ(V(doc, "mAIN", "key"), "first");
    EXPECT_EQ(V(doc, "Main", "spaced key"), "padded value");
    // One pair of enclosing quotes is removed after the outer blanks are trimmed, which is how a
    // value keeps blanks at its ends.
    EXPECT_EQ(V(doc, "Main", "quoted"), " both blanks ");
    EXPECT_EQ(V(doc, "Main", "single"), "x");
    // A single quote mark has no partner, so it is the value itself and must not be stripped.
    EXPECT_EQ(V(doc, "Main", "lonequote"), "\"");
    EXPECT_EQ(V(doc, "Main", "empty"), "");
    EXPECT_EQ(V(doc, "Main", "main"), "named like its section");
    EXPECT_EQ(V(doc, "Main", "after"), "open bracket"); // "[Open" is no header
    // The name is trimmed inside the brackets, and text after the closing bracket is ignored.
    EXPECT_EQ(V(doc, "other", "x"), "1");
    EXPECT_TRUE(doc.HasSection(QStringLiteral("OTHER")));
    EXPECT_FALSE(doc.HasSection(QStringLiteral("Open")));
    // Lines before the first header belong to no section. The empty name must not reach them,
    // which the last check of this test confirms for a key.
    EXPECT_FALSE(doc.HasSection(QString()));
    EXPECT_EQ(V(doc, "bad\xEF\xBF\xBD", "k"), "\xEF\xBF\xBD"); // invalid UTF-8 reads as U+FFFD

    // These fail for different reasons: no equals sign, an empty name, a comment, a line ahead of
    // any header, or a section that appears twice. The key "late" stands under the second MAIN
    // header, and lookup uses the first section of that name.
    for (const char *missing : {"noequals line", "", "late", "; comment", "stray", "[Open"})
        EXPECT_EQ(V(doc, "Main", missing), std::nullopt) << missing;
    EXPECT_EQ(V(doc, "", "stray"), std::nullopt);
}

TEST(IniDocument, HugeLinesAndFilesReadWhole)
{
    // A value of 1 << 20, or 1048576, characters would show any fixed line buffer or 16-bit length
    // in the parser.
    QByteArray bytes = "[Big]\nlong=" + QByteArray(1 << 20, 'x') + "\n";
    // A line of invalid bytes without an equals sign gives no key, yet Serialize must return it
    // unchanged. Text decoded and encoded again would come back as replacement characters.
    bytes += QByteArray(1 << 20, '\xFF') + "\n";
    // The many distinct keys would also make a parser with quadratic cost noticeably slow.
    for (int i = 0; i < 200000; ++i)
        bytes += "key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    bytes += "last=found\n";
    const IniDocument doc = IniDocument::Parse(bytes);
    EXPECT_EQ(V(doc, "big", "long")->size(), 1 << 20);
    EXPECT_EQ(V(doc, "big", "key199999"), "199999");
    EXPECT_EQ(V(doc, "big", "last"), "found");
    EXPECT_EQ(doc.Serialize(), bytes);
}

// ---- Changing the text ---------------------------------------------------------------------

TEST(IniDocument, WritesInPlaceAppendsKeysToTheirSectionAndSectionsToTheEnd)
{
    // The last line has no line end, and a comment and a blank line close section A. Both matter
    // for where new lines go.
    IniDocument doc = IniDocument::Parse("; head\r\n"
                                         "[A]\r\n"
                                         "k1 = 1\r\n"
                                         " same = 5 \r\n"
                                         "; note\r\n"
                                         "\r\n"
                                         "[B]\r\n"
                                         "z=9");
    // The text up to and including the equals sign stays, and what follows is replaced. So "k1 =
    // 1" becomes "k1 =2", with the old spelling of the key and without the blank after the sign.
    doc.SetValue(QStringLiteral("a"), QStringLiteral("K1"), QStringLiteral("2"));
    // Writing the value that is already there leaves the line alone, so its padding survives.
    doc.SetValue(QStringLiteral("A"), QStringLiteral("same"), QStringLiteral("5"));
    // A new key goes after the last key of its section, ahead of the trailing comment and blank
    // line, so those still stand between A and B.
    doc.SetValue(QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("new"));
    doc.SetValue(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("x"));
    // Section C already follows B by now, yet the key has to land in B. The line "z=9" first gets
    // its missing line end, in the CRLF style of the rest of the file.
    doc.SetValue(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("8"));
    EXPECT_EQ(doc.Serialize(), QByteArray("; head\r\n"
                                          "[A]\r\n"
                                          "k1 =2\r\n"
                                          " same = 5 \r\n"
                                          "k2=new\r\n"
                                          "; note\r\n"
                                          "\r\n"
                                          "[B]\r\n"
                                          "z=9\r\n"
                                          "y=8\r\n"
                                          "\r\n"
                                          "[C]\r\n"
                                          "c=x\r\n"));

    // Without existing text to follow, lines end in a plain newline. A blank line separates
    // sections but does not come before the first.
    IniDocument fresh;
    fresh.SetValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    fresh.SetValue(QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("w"));
    EXPECT_EQ(fresh.Serialize(), QByteArray("[S]\nk=v\n\n[T]\nk=w\n"));

    // The header lacks a line end, which has to be supplied before the key or both would share a
    // line. The byte order mark stays in front.
    IniDocument headerOnly = IniDocument::Parse("\xEF\xBB\xBF[S]");
    headerOnly.SetValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(headerOnly.Serialize(), QByteArray("\xEF\xBB\xBF[S]\nk=v\n"));
}

TEST(IniDocument, ValuesReadBackAsWritten)
{
    // Values with outer blanks or enclosing quotes would lose them on reading if written bare, so
    // the writer has to protect them. The null string reads back as an empty value, which compares
    // equal to it.
    const QString values[] = {
        QStringLiteral(" padded "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'"),
        QStringLiteral("\"\""),
        QString(),
        QStringLiteral("a=b;c[d]"),
        QStringLiteral("ä€𝄞"),
        QStringLiteral("\uFEFFbegins with a byte order mark"),
    };
    for (const QString &value : values) {
        IniDocument doc;
        doc.SetValue(QStringLiteral("S"), QStringLiteral("k"), value);
        EXPECT_EQ(
            IniDocument::Parse(doc.Serialize()).Value(QStringLiteral("S"), QStringLiteral("k")),
            value);
    }
    // A line break would end the line and make a line of its own.
    IniDocument doc;
    // Each carriage return and each newline becomes one blank, so the pair after "one" leaves two.
    // The bracketed text stays part of the value and opens no section.
    doc.SetValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("one\r\ntwo\n[X]"));
    EXPECT_EQ(doc.Serialize(), QByteArray("[S]\nk=one  two [X]\n"));
}

TEST(IniDocument, NamesBeginningWithAByteOrderMarkReadBack)
{
    // At the start of a file this character is an encoding mark, but inside a name it is an
    // ordinary character. Dropping it on reading would turn the section into plain "S", which the
    // last check rules out.
    const QString bom(QChar(0xFEFF));
    IniDocument doc;
    doc.SetValue(bom + "S", bom + "k", QStringLiteral("v"));
    const IniDocument reread = IniDocument::Parse(doc.Serialize());
    EXPECT_EQ(reread.Value(bom + "S", bom + "k"), QStringLiteral("v"));
    EXPECT_FALSE(reread.HasSection(QStringLiteral("S")));
}

TEST(IniDocument, ANewKeyWrittenAgainKeepsItsName)
{
    // The first call creates the line and the second must find it despite the different case. The
    // value changes in place, and neither a second line nor a new spelling of the key appears.
    IniDocument doc;
    doc.SetValue(QStringLiteral("S"), QStringLiteral("key"), QStringLiteral("1"));
    doc.SetValue(QStringLiteral("s"), QStringLiteral("KEY"), QStringLiteral("2"));
    EXPECT_EQ(doc.Serialize(), QByteArray("[S]\nkey=2\n"));
}

TEST(IniDocument, NamesThatWouldNotReadBackAreRefused)
{
    // Each pair would be read back differently: outer blanks are trimmed, a closing bracket ends
    // the header, an equals sign ends the key, a leading semicolon starts a comment, and a line
    // break splits the line. A leading bracket in a key is refused too.
    const std::pair<const char *, const char *> cases[] = {
        {"", "k"},   {" S", "k"}, {"S ", "k"},  {"a]b", "k"}, {"a\nb", "k"}, {"S", ""},
        {"S", " k"}, {"S", "k "}, {"S", "a=b"}, {"S", "[k"},  {"S", ";k"},   {"S", "a\rb"},
    };
    for (const auto &[section, key] : cases) {
        IniDocument doc;
        EXPECT_THROW(
            doc.SetValue(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("v")),
            std::invalid_argument)
            << section << " / " << key;
        // A refused call must leave nothing behind. With a good section and a bad key, the header
        // must not have been added before the key was checked.
        EXPECT_EQ(doc.Serialize(), QByteArray());
    }
}

// ---- Value forms ---------------------------------------------------------------------------

TEST(IniValues, Integers)
{
    // Decimal text must fit the signed 32-bit range, while hexadecimal text, marked by 0x or a
    // dollar sign, may use all 32 bits. So 0x8000000F is taken as 2147483663 - 4294967296 =
    // -2147483633, but decimal 2147483648 is refused. Leading zeros do not count towards the
    // width, and trailing characters spoil the whole value.
    const std::pair<const char *, std::optional<int32_t>> cases[] = {
        {"0", 0},
        {"12", 12},
        {"+7", 7},
        {"-2147483633", -2147483633},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"007", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"-$10", -16},
        {"0x8000000F", -2147483633},
        {"$FFFFFFFF", -1},
        {"0x00000000000001", 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x100000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"1.5", std::nullopt},
        {"12abc", std::nullopt},
        {"0xG", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
        {"\xD9\xA3", std::nullopt}, // an Arabic-Indic digit is no ASCII digit
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ParseIniInteger(QString::fromUtf8(text)), expected) << text;
}

TEST(IniValues, RealsAreWrittenInGeneralFormat)
{
    // Numbers are rounded to 15 significant digits and trailing zeros are dropped, so 0.1 + 0.2
    // gives 0.3. Plain notation runs from 0.00001 to below 1E15; outside that range an exponent is
    // used, without a plus sign or padding zeros. Negative zero loses its sign.
    const std::pair<double, const char *> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.495, "0.495"},
        {0.0876812408671319, "0.0876812408671319"},
        {0.25, "0.25"},
        {-2.5, "-2.5"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {0.1 + 0.2, "0.3"},
        {123456789.123456789, "123456789.123457"},
        {1e-5, "0.00001"},
        {-1.25e-5, "-0.0000125"},
        {9.99999e-6, "9.99999E-6"},
        {1e-6, "1E-6"},
        {999999999999999.0, "999999999999999"},
        {9999999999999999.0, "1E16"}, // rounds to 15 digits first
        {1e15, "1E15"},
        {1.5e15, "1.5E15"},
        {-6.02214076e23, "-6.02214076E23"},
        {5e-324, "4.94065645841247E-324"},
        {1.7976931348623157e308, "1.79769313486232E308"},
    };
    for (const auto &[value, expected] : cases) {
        EXPECT_EQ(FormatIniFloat(value, QLatin1Char('.')), QString::fromLatin1(expected)) << value;
        // The expected text differs in the separator alone. Cases without a fraction stay as they
        // are, so no separator may be added to them.
        QString comma = QString::fromLatin1(expected);
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_EQ(FormatIniFloat(value, QLatin1Char(',')), comma) << value;
    }
    // These words can be written, but ParseIniFloat refuses them, so a stored NAN reads back as
    // the default.
    EXPECT_EQ(FormatIniFloat(NAN, QLatin1Char('.')), "NAN");
    EXPECT_EQ(FormatIniFloat(-INFINITY, QLatin1Char('.')), "-INF");
}

TEST(IniValues, RealsAreReadOnlyWithTheLocaleSeparator)
{
    // One text with the separator in force; an expected nullopt means the text is refused as a
    // whole.
    struct Case
    {
        const char *text;
        char separator;
        std::optional<double> expected;
    };
    // The digits before or after the separator may be missing, but not both. Overflow such as
    // 1E400 is refused instead of becoming infinity, and so are grouping marks, hexadecimal digits
    // and a trailing blank.
    const Case cases[] = {
        {"0.25", '.', 0.25},
        {"0,25", ',', 0.25},
        {"0,25", '.', std::nullopt},
        {"0.25", ',', std::nullopt},
        {"-3", '.', -3.0},
        {"+3", '.', 3.0},
        {".5", '.', 0.5},
        {"5.", '.', 5.0},
        {"1E-6", '.', 1e-6},
        {"1,5e15", ',', 1.5e15},
        {"2E+3", '.', 2000.0},
        {"1E400", '.', std::nullopt},
        {"", '.', std::nullopt},
        {".", '.', std::nullopt},
        {"1.2.3", '.', std::nullopt},
        {"1E", '.', std::nullopt},
        {"E5", '.', std::nullopt},
        {"1e5x", '.', std::nullopt},
        {"1,000.5", '.', std::nullopt},
        {"NAN", '.', std::nullopt},
        {"INF", '.', std::nullopt},
        {"-inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
        {"1 ", '.', std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseIniFloat(QString::fromLatin1(c.text), QLatin1Char(c.separator)), c.expected)
            << c.text << " with " << c.separator;

    // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so
    // the values may differ between platforms. The check must hold for whatever comes out.
    std::mt19937_64 random(7);
    // Drawing the exponent spreads the magnitudes evenly from 1E-30 to 1E30, so both the plain and
    // the exponent form get used.
    std::uniform_real_distribution<double> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        const double value = (i % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
        const std::optional<double> back =
            ParseIniFloat(FormatIniFloat(value, QLatin1Char(',')), QLatin1Char(','));
        // This has to be fatal, since the next line reads the optional.
        ASSERT_TRUE(back.has_value()) << value;
        // Rounding to 15 digits moves a number by at most half a unit in the last place, a
        // relative error of 5e-15 at worst. The tolerance is twice that.
        EXPECT_NEAR(*back, value, std::fabs(value) * 1e-14);
    }
}

TEST(IniValues, TextsKeep255Characters)
{
    EXPECT_EQ(LimitIniText(QString(3000, QLatin1Char('a'))).size(), 255);
    EXPECT_EQ(LimitIniText(QStringLiteral("short")), "short");
    // 254 letters and a character outside the BMP: the pair of surrogates stays whole.
    const QString clef = QStringLiteral("𝄞");
    const QString text = QString(254, QLatin1Char('b')) + clef + clef;
    // The text has 254 + 2 + 2 = 258 UTF-16 units. A cut at 255 units would leave half of the
    // first clef, so the result has 256 units and the second clef is gone whole.
    EXPECT_EQ(LimitIniText(text), QString(254, QLatin1Char('b')) + clef);
}

// ---- The settings file ---------------------------------------------------------------------

class IniFileTest : public ::testing::Test
{
  protected:
    // Builds a path and creates nothing, so a name may also point into a directory that does not
    // exist.
    QString Path(const char *name = "Tuvoc.ini") const
    {
        return dir_.filePath(QString::fromUtf8(name));
    }
    // Hidden and system entries are included so that leftovers of a save show up whatever their
    // name. Directories are not listed, and sorting by name lets tests compare the result with a
    // fixed list.
    QStringList Entries() const
    {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // GoogleTest builds a new fixture for each test, so each starts with an empty directory, which
    // is removed with its contents when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndTheFirstSaveCreatesIt)
{
    // A file that does not exist is no error here; the object starts out empty.
    IniFile ini(Path(), QLatin1Char(','));
    EXPECT_EQ(ini.FileName(), Path());
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("MAIN")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MAIN"), QStringLiteral("InDev"), 3), 3);
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("lang"), QStringLiteral("e")),
              "e");

    ini.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("SURFACECOLOR"), -2147483633);
    ini.WriteBool(QStringLiteral("MAIN"), QStringLiteral("Illum"), true);
    ini.WriteFloat(QStringLiteral("MAIN"), QStringLiteral("EichFaktor_mVss"), 0.0876812408671319);
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("Comment"), QStringLiteral("Prüfung 1"));
    ini.WriteFloat(QStringLiteral("TUVOSET0"), QStringLiteral("Cha1pos"), 0.25);
    // The lookup sees a value that has not been saved yet, and ignores case as the document does.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("illum")));
    ini.UpdateFile();

    EXPECT_EQ(ReadBytes(Path()), QByteArray("[MAIN]\n"
                                            "SURFACECOLOR=-2147483633\n"
                                            "Illum=1\n"
                                            "EichFaktor_mVss=0,0876812408671319\n"
                                            "Comment=Prüfung 1\n"
                                            "\n"
                                            "[TUVOSET0]\n"
                                            "Cha1pos=0,25\n"));
    EXPECT_EQ(QFileInfo(Path()).permissions() & QFile::WriteOwner, QFile::WriteOwner);
    // Any temporary file the save used has to be gone once it succeeds.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Tuvoc.ini")});

    // A second object reads from disk, so these checks do not depend on what the first still holds
    // in memory.
    const IniFile comma(Path(), QLatin1Char(','));
    EXPECT_EQ(comma.ReadInteger(QStringLiteral("MAIN"), QStringLiteral("SURFACECOLOR"), 0),
              -2147483633);
    EXPECT_TRUE(comma.ReadBool(QStringLiteral("MAIN"), QStringLiteral("Illum"), false));
    // The number has 15 significant digits, as many as the written form keeps, so exact equality
    // can be asked for.
    EXPECT_EQ(comma.ReadFloat(QStringLiteral("MAIN"), QStringLiteral("EichFaktor_mVss"), 1),
              0.0876812408671319);
    EXPECT_EQ(comma.ReadString(QStringLiteral("MAIN"), QStringLiteral("Comment"), {}), "Prüfung 1");
    // Read under a locale with a decimal point, the comma value falls back to the default.
    const IniFile point(Path(), QLatin1Char('.'));
    EXPECT_EQ(point.ReadFloat(QStringLiteral("TUVOSET0"), QStringLiteral("Cha1pos"), 0.75), 0.75);
}

TEST_F(IniFileTest, UnreadableValuesGiveTheDefault)
{
    // The blanks and quotes around some values are removed by the document before the number is
    // parsed, so " 0x1F " gives 31 and the quoted "$10" gives 16.
    WriteBytes(Path(), "[S]\r\n"
                       "int= 0x1F \r\n"
                       "bad=12abc\r\n"
                       "hex=\"$10\"\r\n"
                       "bool5=5\r\n"
                       "boolword=yes\r\n"
                       "empty=\r\n"
                       "nan=NAN\r\n"
                       "real= 1.5E-3 \r\n"
                       "long=" +
                           QByteArray(3000, 'x') + "\r\n");
    const IniFile ini(Path(), QLatin1Char('.'));
    const QString s = QStringLiteral("S");
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("int"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("bad"), 4), 4);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("hex"), 0), 16);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("empty"), 4), 4);
    // Any readable number other than zero should count as true, not just the 1 that WriteBool
    // stores.
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("bool5"), false));
    // Reading the word with both defaults shows that the default decides, and not some reading of
    // "yes".
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("boolword"), true));
    EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("boolword"), false));
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("real"), 0), 1.5e-3);
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("empty"), 0.5), 0.5);
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("nan"), 0.5), 0.5);
    // For a string an empty value is a real value and is returned, whereas the integer and float
    // reads above fall back to their default.
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("empty"), QStringLiteral("def")), "");
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("long"), {}), QString(255, QLatin1Char('x')));
    EXPECT_TRUE(ini.ValueExists(s, QStringLiteral("empty")));
    EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("none")));
}

TEST_F(IniFileTest, SaveKeepsUnknownTextPermissionsAndLinks)
{
    // The comment, the CRLF line ends, the byte order mark and the invalid byte in x all have to
    // survive a change to another key.
    const QByteArray original =
        "\xEF\xBB\xBF; written by hand\r\n[MIX]\r\nsrc=2\r\n[Other]\r\nx=\xFF\r\n";
    WriteBytes(Path("real.ini"), original);
    // Group may read and others may not, a mode that a newly created file would seldom get by
    // itself.
    ASSERT_EQ(chmod(QFile::encodeName(Path("real.ini")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(Path("real.ini"), Path()));

    IniFile ini(Path(), QLatin1Char('.'));
    ini.WriteInteger(QStringLiteral("mix"), QStringLiteral("SRC"), 3);
    ini.UpdateFile();

    // Renaming a new file over this path would replace the link and leave real.ini with its old
    // content, so the save has to work on the link's target.
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(
        ReadBytes(Path("real.ini")),
        QByteArray("\xEF\xBB\xBF; written by hand\r\n[MIX]\r\nsrc=3\r\n[Other]\r\nx=\xFF\r\n"));
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(Path("real.ini")).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permission bits together with
    // set-user-ID, set-group-ID and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, SaveRemovesTemporaryFilesOfAKilledSaveOnly)
{
    // A leftover is known by its name: the settings file's name, six characters and ".tmp". The
    // next two files each miss part of that pattern and must stay.
    WriteBytes(Path("Tuvoc.ini.a1B2c3.tmp"), "half written");
    WriteBytes(Path("Tuvoc.ini.bak"), "kept");
    WriteBytes(Path("Other.ini.a1B2c3.tmp"), "kept");
    // A save running in another process holds the lock on its temporary file.
    WriteBytes(Path("Tuvoc.ini.zzzzzz.tmp"), "in progress");
    // A lock from flock belongs to the open file description, so the save's own open of the same
    // file conflicts with it even within one process. That lets this test play the other process.
    const int busy = open(QFile::encodeName(Path("Tuvoc.ini.zzzzzz.tmp")).constData(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);

    IniFile ini(Path(), QLatin1Char('.'));
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("b"), false);
    ini.UpdateFile();
    // Closing the descriptor releases the lock, so it must stay open until the save has finished.
    close(busy);

    // The outer parentheses keep the macro from taking the commas in the braces as separate
    // arguments.
    EXPECT_EQ(Entries(), (QStringList{"Other.ini.a1B2c3.tmp", "Tuvoc.ini", "Tuvoc.ini.bak",
                                      "Tuvoc.ini.zzzzzz.tmp"}));
}

TEST_F(IniFileTest, FailedSaveNamesTheFileAndReasonAndKeepsTheOldFile)
{
    // No such directory, and a directory where the file should be (also unreadable on loading).
    const QString inMissingDir = Path("missing/Tuvoc.ini");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Tuvoc.ini")));
    // The reasons are the system's own texts for ENOENT and EISDIR, so the comparison needs
    // untranslated messages.
    const std::pair<QString, QString> cases[] = {
        {inMissingDir, QStringLiteral("No such file or directory")},
        {Path(), QStringLiteral("Is a directory")},
    };
    for (const auto &[path, reason] : cases) {
        // Loading stands outside the try block: neither an absent directory nor a directory in
        // place of the file may throw before the save.
        IniFile ini(path, QLatin1Char('.'));
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EIniError &e) {
            const QString message = QString::fromStdString(e.what());
            EXPECT_TRUE(message.contains(path)) << e.what();
            EXPECT_TRUE(message.contains(reason)) << e.what();
        }
    }
    EXPECT_TRUE(QFileInfo(Path()).isDir());
    // Directories are not listed, so an empty list means that the failed saves left no temporary
    // file here.
    EXPECT_EQ(Entries(), QStringList());
}

// Whoever saves handles one error; a name the file cannot hold is reported like a failed write.
TEST_F(IniFileTest, ANameTheFileCannotHoldFailsAsASaveDoesAndLaterSavesStillRun)
{
    const QString path = Path();
    IniFile ini(path);
    // TrySave runs the callable and hands back the error text, which is empty on success. The name
    // holds an equals sign and is refused at the write, before any UpdateFile, yet the message has
    // to name the file just as a failed save does.
    const QString error = TrySave([&] { ini.WriteInteger("SDSOUND", "Mic=1db", 16); });
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("Mic=1db")) << error.toStdString();
    // The same object is used again, so the refused name must not have left anything in it that
    // blocks a later save.
    EXPECT_EQ(TrySave([&] {
                  ini.WriteInteger("MAIN", "InDev", 1);
                  ini.UpdateFile();
              }),
              QString());
    EXPECT_EQ(IniFile(path).ReadInteger("MAIN", "InDev", 0), 1);
}

TEST_F(IniFileTest, FullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    const QByteArray original = "[S]\nk=old\n";
    WriteBytes(Path(), original);
    IniFile ini(Path(), QLatin1Char('.'));
    // The new content is 6 + 100 + 1 = 107 bytes, well above the limit of 16 set below, so writing
    // it has to fail.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QString(100, QLatin1Char('n')));

    // A file size limit makes write() fail like a full disk, also for root.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets
    // write() return an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Lowering the soft limit alone lets an unprivileged process raise it again afterwards; a
    // lowered hard limit could not be undone.
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // A non-fatal check, so that the limit and the signal handler are restored even if it fails.
    // Both apply to the whole process and would disturb later tests.
    EXPECT_THROW(ini.UpdateFile(), EIniError);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadBytes(Path()), original);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Tuvoc.ini")});
    ini.UpdateFile(); // the changes are still there for another try
    // The second save runs without new writes, so this content comes from the change kept in
    // memory through the failure.
    EXPECT_EQ(ReadBytes(Path()), "[S]\nk=" + QByteArray(100, 'n') + "\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsNotReplaced)
{
    // Permission bits do not stop root, so the save below would succeed and the check would mean
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    WriteBytes(Path(), "[S]\nk=old\n");
    // Replacing a file by rename needs write permission on the directory, not on the file. The
    // save therefore has to respect the file's own mode to fail here.
    ASSERT_EQ(chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    IniFile ini(Path(), QLatin1Char('.'));
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
    EXPECT_THROW(ini.UpdateFile(), EIniError);
    EXPECT_EQ(ReadBytes(Path()), "[S]\nk=old\n");
}

} // namespace
