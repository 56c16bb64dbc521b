/*
 * Finds a help page in two steps: a topic pair's base plus 0 for German or 1 otherwise gives a
 * topic number, and HelpTopicUrl turns that into a resource address. DialogHelpContext decides by
 * locale, LanguageHelpContext by the dialog letter. Base 12 with 'E' gives 13, which is
 * calibration_en.html.
 */
#include "dialogs/helptopics.h"

#include "dialogs/dialoglanguage.h"
#include "platform/locale.h"

int DialogHelpContext(int helpBase, const QLocale &locale)
{
    return helpBase + (IsGerman(locale) ? 0 : 1);
}

int LanguageHelpContext(int helpBase, QChar letter)
{
    return helpBase + (LanguageOf(letter) == DialogLanguage::German ? 0 : 1);
}

int FrontPanelHelpContext(QChar letter)
{
    return LanguageHelpContext(HelpFrontPanel, letter);
}

QString HelpTopicUrl(int context)
{
    // Preset for every number without a case of its own, topic 1 included.
    const char *page = "contents.html";
    switch (context) {
    case 2:
        page = "frontpanel_de.html";
        break;
    case 3:
        page = "frontpanel_en.html";
        break;
    case 8:
        page = "audioparams_de.html";
        break;
    case 9:
        page = "audioparams_en.html";
        break;
    case 12:
        page = "calibration_de.html";
        break;
    case 13:
        page = "calibration_en.html";
        break;
    case 14:
        page = "soundcard_de.html";
        break;
    case 15:
        page = "soundcard_en.html";
        break;
    case 16:
        page = "dcoffset_de.html";
        break;
    case 17:
        page = "dcoffset_en.html";
        break;
    case 26:
        page = "spectrum_de.html";
        break;
    case 27:
        page = "spectrum_en.html";
        break;
    default:
        break;
    }
    return QStringLiteral("qrc:/help/") + QLatin1String(page);
}
