// Sound card dialog: the current device marked on opening, the limit of 16 choosable entries.
#include "dialogs/SCarddlg.h"
#include "platform/sim/scriptedbackend.h"

#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The dialog in the fixture exists before this runs, so the inputs have to be installed before
// show(), which fills the list. Names count from 1 and rows from 0: row 2 reads "Card 3". A count
// of 0 gives an empty list.
void InstallInputs(int count)
{
    std::vector<wave::ScriptedBackend::Device> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back({"Card " + std::to_string(i + 1)});
    wave::InstallBackends({std::make_shared<wave::ScriptedBackend>(inputs)});
}

struct SoundCardDialog : ::testing::Test
{
    TSCdia dlg;
    // Declared after dlg because members initialise in order and the lookup needs the finished
    // dialog. The dialog owns the list.
    QListWidget *list = dlg.findChild<QListWidget *>("ListBox1");

    // Returns -1 when nothing is marked. It asks for the selection, since a Qt list can have a
    // current row that isn't selected.
    int SelectedRow() const
    {
        const auto selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.first());
    }
    // Clicks an entry and returns the text of the message box that came up, if any.
    QString ClickRow(int row)
    {
        QString shown;
        // Queued before the click because a modal box runs its own event loop inside mouseClick.
        // The timer fires in that loop, takes the text and closes the box; otherwise the click
        // would never return.
        QTimer::singleShot(0, &dlg, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        // A row far down the list may be out of view. visualItemRect gives viewport coordinates,
        // so the row is scrolled in first and the click goes to the viewport.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        return shown;
    }
};

TEST_F(SoundCardDialog, ListsTheDevicesAndMarksTheCurrentOne)
{
    InstallInputs(3);
    dlg.SetDeviceIndex(1);
    dlg.show();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "Card 3");
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(dlg.windowTitle(), "Select sound card for input");

    EXPECT_EQ(ClickRow(2), "");
    // The click alone changes the index, before BitBtn1 accepts the dialog.
    EXPECT_EQ(dlg.DeviceIndex(), 2);
    QTest::mouseClick(dlg.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.DeviceIndex(), 2);

    // Reopening rebuilds the list: a device that went away is gone, an index beyond it
    // marks nothing and stays as the caller set it.
    InstallInputs(2);
    dlg.SetDeviceIndex(2);
    dlg.show();
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_EQ(dlg.DeviceIndex(), 2);
}

TEST_F(SoundCardDialog, EntriesAfterTheSixteenthWarnAndFallBackToIt)
{
    InstallInputs(20);
    dlg.SetDeviceIndex(17); // not choosable: nothing is marked
    dlg.show();
    EXPECT_EQ(SelectedRow(), -1);

    const QString warning = ClickRow(17);
    EXPECT_EQ(warning, "Only the first 16 sound cards can be chosen; the last of them is "
                       "selected instead.");
    // Row 17 is the eighteenth entry; index and marking both fall back to 15, the sixteenth.
    EXPECT_EQ(dlg.DeviceIndex(), 15);
    EXPECT_EQ(SelectedRow(), 15);

    dlg.SetLanguage('D');
    // Rows 16 and 15 test both sides of the limit, and the new language applies while the dialog
    // is open.
    EXPECT_TRUE(ClickRow(16).startsWith(QString::fromUtf8("Nur die ersten 16 Soundkarten")));
    EXPECT_EQ(dlg.DeviceIndex(), 15);
    EXPECT_EQ(ClickRow(15), "");
    EXPECT_EQ(dlg.DeviceIndex(), 15);
}

TEST_F(SoundCardDialog, TitleByLanguageLetter)
{
    InstallInputs(1);
    const struct
    {
        char letter;
        // 'X' gets the same English title as 'E', and 'D' and 'G' share the German one.
        const char *title;
    } cases[] = {{'X', "Select sound card for input"},
                 {'D', "Soundkarte für die Aufnahme wählen"},
                 {'G', "Soundkarte für die Aufnahme wählen"},
                 {'E', "Select sound card for input"}};
    for (const auto &c : cases) {
        dlg.SetLanguage(QLatin1Char(c.letter));
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.title)) << c.letter;
        // Hidden so that the next letter is tested on a fresh opening.
        dlg.hide();
    }
}

TEST_F(SoundCardDialog, NoDeviceKeepsTheIndexThatWasPassed)
{
    InstallInputs(0);
    dlg.SetDeviceIndex(3);
    dlg.show();
    EXPECT_EQ(list->count(), 0);
    // Accepting with no entry to choose must leave 3 in place, not replace it with -1 or 0.
    QTest::mouseClick(dlg.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(dlg.DeviceIndex(), 3);
}

} // namespace
