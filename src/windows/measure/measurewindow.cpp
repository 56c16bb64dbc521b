/*
 * Shows the texts of a measure table in a grid and carries the user's choices back to that table.
 * The handlers for the unit, the statistics switch and the reset change the table first and then
 * call ShowTable, which reads captions, options and cells anew, so the widgets follow the table
 * and not the other way round. The table is held by reference and must live as long as the window
 * is in use.
 */
#include "windows/measure/measurewindow.h"

#include "windows/common/channeltable.h"
#include "windows/measure/measuretable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

// The grid starts with no columns, so the first ShowTable finds a different count, creates the
// columns and colours their headers.
TMeasureWindow::TMeasureWindow(TMeasureTable &table, QWidget *parent)
    : QWidget(parent, Qt::Tool), Grid(new QTableWidget(TMeasureTable::RowCount, 0, this)),
      LUnit(new QLabel(this)), CBUnit(new QComboBox(this)), CBStatistics(new QCheckBox(this)),
      BReset(new QPushButton(this)), BCopy(new QPushButton(this)), table_(table)
{
    setObjectName(QStringLiteral("Measurements"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setFocusPolicy(Qt::NoFocus);
    // With both scroll bars off, cells outside the grid could not be reached, so its size hint has
    // to follow the contents.
    Grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide enough for every value and reason, so that the columns keep their width.
    Grid->horizontalHeader()->setMinimumSectionSize(100);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The items stand in the order of the RmsUnit values, because UnitChosen and ShowTable cast
    // between index and unit. They are added before the signals are connected: the first item
    // moves the index from -1 to 0, which would otherwise count as a choice.
    for (int unit = 0; unit < RmsUnitCount; ++unit)
        CBUnit->addItem(RmsUnitName(RmsUnit(unit)));
    LUnit->setBuddy(CBUnit);
    connect(CBUnit, &QComboBox::currentIndexChanged, this, &TMeasureWindow::UnitChosen);
    connect(CBStatistics, &QCheckBox::toggled, this, &TMeasureWindow::StatisticsClick);
    connect(BReset, &QPushButton::clicked, this, &TMeasureWindow::ResetClick);
    connect(BCopy, &QPushButton::clicked, this, &TMeasureWindow::CopyClick);
    auto *controls = new QHBoxLayout;
    controls->addWidget(LUnit);
    controls->addWidget(CBUnit);
    controls->addSpacing(12);
    controls->addWidget(CBStatistics);
    controls->addWidget(BReset);
    controls->addStretch();
    controls->addWidget(BCopy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Grid);
    layout->addLayout(controls);
    ShowTable();
}

void TMeasureWindow::ColorHeaders()
{
    // The window's own palette: the header's follows it only after this window's change event.
    ColorChannelHeaders(Grid, palette().color(QPalette::Button),
                        [this](int column) { return table_.ChannelOfColumn(column); });
}

void TMeasureWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) ColorHeaders(); // the desktop turned dark, say
}

void TMeasureWindow::ShowTable()
{
    setWindowTitle(table_.Title());
    LUnit->setText(table_.UnitCaption());
    CBStatistics->setText(table_.StatisticsCaption());
    BReset->setText(table_.ResetCaption());
    BCopy->setText(table_.CopyCaption());
    {
        // Without the blockers, showing the table's options would run UnitChosen and
        // StatisticsClick, which restart the RMS statistics and emit OptionsChanged although the
        // user chose nothing.
        const QSignalBlocker unitQuiet(CBUnit), statisticsQuiet(CBStatistics);
        CBUnit->setCurrentIndex(int(table_.Unit()));
        CBStatistics->setChecked(table_.StatisticsShown());
    }
    BReset->setEnabled(table_.StatisticsShown());
    if (Grid->columnCount() != table_.ColumnCount()) {
        Grid->setColumnCount(table_.ColumnCount());
        ColorHeaders();
    }
    for (int column = 0; column < Grid->columnCount(); ++column) {
        // Row -1 stands for the column header here, as column -1 does for the row header below.
        TableItem(Grid, -1, column)->setText(table_.ColumnName(column));
        for (int row = 0; row < TMeasureTable::RowCount; ++row)
            TableItem(Grid, row, column)->setText(table_.Text(row, column));
    }
    for (int row = 0; row < TMeasureTable::RowCount; ++row) {
        QTableWidgetItem *header = TableItem(Grid, row, -1);
        header->setText(table_.RowName(row));
        header->setToolTip(table_.RowHint(row));
    }
    // Longer texts ("uncal.", German names) widen the window; it never shrinks by itself.
    resize(size().expandedTo(sizeHint()));
}

void TMeasureWindow::UnitChosen(int index)
{
    // The table has the new unit before the signal goes out, so a listener already reads the new
    // option.
    table_.SetRmsUnit(RmsUnit(index));
    ShowTable();
    emit OptionsChanged();
}

void TMeasureWindow::StatisticsClick(bool on)
{
    table_.ShowStatistics(on);
    ShowTable();
    if (!on) resize(sizeHint()); // back to the width of the values alone
    emit OptionsChanged();
}

void TMeasureWindow::ResetClick()
{
    table_.ResetStatistics();
    ShowTable();
}

void TMeasureWindow::CopyClick()
{
    QApplication::clipboard()->setText(table_.CopyText());
}

void TMeasureWindow::closeEvent(QCloseEvent *event)
{
    // Hiding the window with hide() sends no close event and so emits no Closed.
    QWidget::closeEvent(event);
    emit Closed();
}

void TMeasureWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit Moved();
}
