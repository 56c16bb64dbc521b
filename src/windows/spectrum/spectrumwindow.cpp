/*
 * Builds the spectrum window from controls, plot, readout, harmonic table and buttons, and keeps
 * its texts current. The constructor creates and names the widgets first and sets the language
 * last, since that step looks widgets up by name and fills the table. ShowTable, ShowReadout and
 * ShowReferences then push new contents in. In the other direction the window only reports: it
 * emits signals when a reference button is clicked or when it is closed, moved or resized.
 */
#include "windows/spectrum/spectrumwindow.h"

#include "windows/spectrum/harmonictable.h"
#include "windows/common/channeltable.h"
#include "windows/spectrum/spectrumcontrols.h"
#include "windows/spectrum/spectrumplot.h"
#include "windows/spectrum/spectrumtips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The object name is more than a label: ApplySpectrumTexts finds caption and tooltip by it, so the
// name must match the one used there.
QPushButton *Button(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// The widgets get this window or one of its children as parent, so Qt deletes them with it.
// Qt::Window keeps it a window of its own even when a parent is given.
TSpectrumWindow::TSpectrumWindow(TSpectrumView &view, const THarmonicTable &table, QWidget *parent)
    : QWidget(parent, Qt::Window), Controls(new TSpectrumControls(this)),
      Plot(new TSpectrumPlot(view, this)), Readout(new QLabel(this)),
      Grid(new QTableWidget(THarmonicTable::RowCount, THarmonicTable::Channels, this)),
      Source(new QLabel(this)),
      BFreeze(Button(this, "BFreeze")), BSave(Button(this, "BSave")), BCopyPicture(Button(this, "BCopyPicture")),
      BPrint(Button(this, "BPrint")), BCopyTable(Button(this, "BCopyTable")),
      BHelp(Button(this, "BHelp")), table_(table)
{
    setObjectName(QStringLiteral("Spectrum"));
    Readout->setObjectName(QStringLiteral("Readout"));
    Readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Readout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Grid->setObjectName(QStringLiteral("Harmonics"));
    Source->setObjectName(QStringLiteral("AnalysisSource"));
    Source->setWordWrap(true);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setFocusPolicy(Qt::NoFocus);
    Grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // No scroll bar is needed because ShowTable raises the minimum width whenever a column grows.
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed sections: measuring every cell at each update would cost more than the analysis.
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Plot, 1);
    leftLayout->addWidget(Readout);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Grid, 1);
    rightLayout->addWidget(Source);
    rightLayout->addWidget(BCopyTable, 0, Qt::AlignRight);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes to the plot side; the table keeps its size until the user drags the handle.
    splitter->setStretchFactor(0, 1);
    splitter->setChildrenCollapsible(false);

    auto *buttons = new QHBoxLayout;
    BFreeze->setCheckable(true);
    buttons->addWidget(BFreeze);
    for (size_t slot = 0; slot < BRef.size(); ++slot) {
        BRef[slot] = new QPushButton(this);
        // Names count from 1 but the signal carries the index from 0: BRef1 reports slot 0.
        BRef[slot]->setObjectName(QStringLiteral("BRef%1").arg(slot + 1));
        BRef[slot]->setCheckable(true);
        BRef[slot]->setMaximumWidth(
            BRef[slot]->fontMetrics().horizontalAdvance(QStringLiteral("R0")) * 2 + 8);
        buttons->addWidget(BRef[slot]);
        // Connected to clicked, which setChecked does not emit, so ShowReferences cannot trigger
        // it. A click has already flipped the button, and ShowReferences sets it back to what is
        // really stored.
        connect(BRef[slot], &QPushButton::clicked, this,
                [this, slot] { emit ReferenceClicked(int(slot)); });
    }
    buttons->addSpacing(12);
    buttons->addWidget(BSave);
    buttons->addWidget(BCopyPicture);
    buttons->addWidget(BPrint);
    buttons->addStretch();
    buttons->addWidget(BHelp);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Controls);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    // Must come last: it needs all the named widgets, the reference buttons included, and
    // ShowTable writes to Grid and Source.
    SetGerman(false);
}

void TSpectrumWindow::SetGerman(bool german)
{
    setWindowTitle(german ? QStringLiteral("Spektrum") : QStringLiteral("Spectrum"));
    ApplySpectrumTexts(this, german);
    Controls->SetGerman(german);
    // The table's texts come from table_, whose language this method does not switch.
    ShowTable();
}

void TSpectrumWindow::ShowTable()
{
    // Only texts that changed are set and measured: the figures change at every update, and
    // measuring every cell each time would cost more than the analysis.
    const QFontMetrics metrics = Grid->fontMetrics();
    // With an average character of 7 pixels the padding is 20, so a text 50 pixels wide needs a
    // column of 70.
    const int padding = 2 * metrics.averageCharWidth() + 6;
    bool widened = false;
    // Index -1 stands for a header: row -1 holds the channel names, column -1 the row names.
    const auto show = [&](int row, int column, const QString &text) {
        QTableWidgetItem *item = TableItem(Grid, row, column);
        if (item->text() == text) return;
        item->setText(text);
        // A column never narrows by itself, so the table keeps still.
        const int needed = metrics.horizontalAdvance(text) + padding;
        // Row names have no column of their own to widen, so column -1 is left out.
        if (column >= 0 && needed > Grid->columnWidth(column)) {
            Grid->setColumnWidth(column, needed);
            widened = true;
        }
    };
    for (int channel = 0; channel < THarmonicTable::Channels; ++channel) {
        show(-1, channel, table_.ChannelName(channel));
        for (int row = 0; row < THarmonicTable::RowCount; ++row)
            show(row, channel, table_.Cell(row, channel));
    }
    for (int row = 0; row < THarmonicTable::RowCount; ++row) {
        show(row, -1, table_.RowName(row));
        TableItem(Grid, row, -1)->setToolTip(table_.RowHint(row));
    }
    ColorHeaders();
    // Done once after all cells, and only after a change, since a new minimum width makes the
    // layout run again.
    if (widened) Grid->setMinimumWidth(Grid->sizeHint().width());
    if (Source->text() != table_.Source()) Source->setText(table_.Source());
}

// Replaces the whole text, so an empty list clears the readout.
void TSpectrumWindow::ShowReadout(const QStringList &lines)
{
    Readout->setText(lines.join(QLatin1Char('\n')));
}

void TSpectrumWindow::ShowReferences(const std::array<bool, 4> &stored)
{
    for (size_t slot = 0; slot < BRef.size(); ++slot) {
        // Keeps signals such as toggled from going out while the state is set by code; it ends
        // with each pass of the loop.
        const QSignalBlocker blocker(BRef[slot]);
        BRef[slot]->setChecked(stored[slot]);
    }
}

void TSpectrumWindow::ColorHeaders()
{
    // Column and channel numbers are the same in this table, hence the plain mapping.
    ColorChannelHeaders(Grid, palette().color(QPalette::Button), [](int column) { return column; });
}

void TSpectrumWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The header colours are derived from the palette's button colour, so a switch of theme would
    // leave them stale.
    if (event->type() == QEvent::PaletteChange) ColorHeaders();
}

void TSpectrumWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Emitted after the base class has handled the event.
    emit Closed();
}

void TSpectrumWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made by code count as well as the user's, so a receiver must expect this signal at
    // times when nobody drags the window.
    emit Placed();
}

void TSpectrumWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Placed();
}
