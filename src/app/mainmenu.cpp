/*
 * Fills a menu bar with the program's menus, entries and separators and gives them object names,
 * by which ApplyControlTips finds their tooltips. The items are kept in members so that other code
 * can reach them; no handler is connected here. Small helpers create and name one item each, and
 * the constructor calls them in the order in which the items appear, since a new entry goes to the
 * end of its menu.
 */
#include "app/mainmenu.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Only creates and names the menu; it appears nowhere until addMenu puts it into the bar or
// another menu. The parent owns it.
QMenu *Submenu(QWidget *parent, const char *name, const QString &caption)
{
    auto *menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// The menu owns the action. The default key sequence is empty, which gives the entry no shortcut.
QAction *Entry(QMenu *menu, const char *name, const QString &caption,
               const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

QAction *Separator(QMenu *menu, const char *name)
{
    QAction *action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

// Qt flips the tick on a click before it sends triggered, so a handler reads the new state.
QAction *Checkable(QAction *action)
{
    action->setCheckable(true);
    return action;
}

} // namespace

// As a child of the menu bar, this object is deleted with it.
TMainMenu::TMainMenu(QMenuBar *MainMenu1) : QObject(MainMenu1)
{
    File1 = Submenu(MainMenu1, "File1", QStringLiteral("Файл"));
    Saveastextfile1 = Entry(File1, "Saveastextfile1", QStringLiteral("Сохраните как textfile"),
                            QKeySequence(Qt::Key_F2));
    N7 = Separator(File1, "N7");
    Print1 = Entry(File1, "Print1", QStringLiteral("Печать"));
    PrinterSetup1 = Entry(File1, "PrinterSetup1", QStringLiteral("Установка Принтеров"));
    N6 = Separator(File1, "N6");
    End1 = Entry(File1, "End1", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_F4));

    Edit1 = Submenu(MainMenu1, "Edit1", QStringLiteral("Редактирование"));
    Copyasbitmap1 = Entry(Edit1, "Copyasbitmap1", QStringLiteral("Копия как точечный рисунок"),
                          QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Copyasdata1 = Entry(Edit1, "Copyasdata1", QStringLiteral("Копия как данные"));
    Copyasdata1->setVisible(false);
    N8 = Separator(Edit1, "N8");
    Comment1 = Entry(Edit1, "Comment1", QStringLiteral("Комментарий"));

    Presets1 = Submenu(MainMenu1, "Presets1", QStringLiteral("Настройки"));
    Preset11 = Entry(Presets1, "Preset11", QStringLiteral("Настройка по умалчанию 1"));
    Preset21 = Entry(Presets1, "Preset21", QStringLiteral("Настройка по умалчанию 2"));
    N4 = Separator(Presets1, "N4");
    SetacttoPreset11 = Entry(Presets1, "SetacttoPreset11", QStringLiteral("Настройка канала 1"));
    SetacttoPreset21 = Entry(Presets1, "SetacttoPreset21", QStringLiteral("Настройка канала 2"));

    Options1 = Submenu(MainMenu1, "Options1", QStringLiteral("&Аудио"));
    AudioInDevice1 = Entry(Options1, "AudioInDevice1", QStringLiteral("Аудио В Устройстве"));
    AudioInParameter1 = Entry(Options1, "AudioInParameter1", QStringLiteral("Аудио В Параметре"));
    WaveInChannel1 = Submenu(Options1, "WaveInChannel1", QStringLiteral("канал звука"));
    // Done here and not with the top-level menus below, so that the submenu sits between
    // AudioInParameter1 and the separator N2.
    Options1->addMenu(WaveInChannel1);
    for (int i = 0; i < MixEntries; ++i) {
        // The variable keeps the bytes alive while Entry reads constData. The names run from Mix0
        // upwards, and ControlTip folds them into its shared row Mix.
        const QByteArray name = "Mix" + QByteArray::number(i);
        Mix[size_t(i)] =
            Checkable(Entry(WaveInChannel1, name.constData(), QStringLiteral("микшер%1").arg(i)));
    }
    N2 = Separator(Options1, "N2");
    MixerSupport1 = Entry(Options1, "MixerSupport1", QStringLiteral("Поддержка Микшера"));
    Resetsoundsystem1 =
        Entry(Options1, "Resetsoundsystem1", QStringLiteral("Сбросьте soundsystem"));

    Options2 = Submenu(MainMenu1, "Options2", QStringLiteral("&Опции"));
    MIVoltageatCursor1 =
        Checkable(Entry(Options2, "MIVoltageatCursor1", QStringLiteral("Напряжение в Курсоре")));
    MIFrequencyatCursor1 =
        Checkable(Entry(Options2, "MIFrequencyatCursor1", QStringLiteral("Частота в Курсоре ")));
    MISettingsinscreen1 = Checkable(
        Entry(Options2, "MISettingsinscreen1", QStringLiteral("Параметры настройки в экране")));
    N3 = Separator(Options2, "N3");
    AutoSamplerate1 =
        Checkable(Entry(Options2, "AutoSamplerate1", QStringLiteral("Авто Samplerate")));
    DCOffset1 = Entry(Options2, "DCOffset1", QStringLiteral("DC-СМЕЩЕНИЕ"));
    Calibrate1 = Entry(Options2, "Calibrate1", QStringLiteral("&Калибровать"));
    Measurements1 = Checkable(Entry(Options2, "Measurements1", QStringLiteral("Измерения"),
                                    QKeySequence(Qt::CTRL | Qt::Key_M)));
    Spectrum1 = Checkable(
        Entry(Options2, "Spectrum1", QStringLiteral("Спектр"), QKeySequence(Qt::CTRL | Qt::Key_F)));

    N1 = Submenu(MainMenu1, "N1", QStringLiteral("&?"));
    Inhalt1 = Entry(N1, "Inhalt1", QStringLiteral("&Содержание"), QKeySequence(Qt::Key_F1));
    FrontPanel1 = Entry(N1, "FrontPanel1", QStringLiteral("Передняя панель"));
    N5 = Separator(N1, "N5");
    Info1 = Entry(N1, "Info1", QStringLiteral("Относительно ..."));

    // The order of this list is the order in the bar. A new top-level menu has to be added here
    // too, or it does not appear. WaveInChannel1 is left out because Options1 already holds it.
    for (QMenu *menu : {File1, Edit1, Presets1, Options1, Options2, N1})
        MainMenu1->addMenu(menu);
}
