/*
 * Shows the texts of a measure table in a grid and copies them to the clipboard. The window keeps
 * only a reference, so the table must outlive it, and nothing here notices a change in the table:
 * the owner calls ShowTable, which fetches all texts anew. Closing and moving are passed on as
 * signals.
 */
#include "app/measurewindow.h"

#include "app/channeltable.h"
#include "app/measuretable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TMeasureWindow::TMeasureWindow(const TMeasureTable &table, QWidget *parent)
    : QWidget(parent, Qt::Tool),
      Grid(new QTableWidget(TMeasureTable::RowCount, TMeasureTable::Channels, this)),
      BCopy(new QPushButton(this)), table_(table)
{
    setObjectName(QStringLiteral("Measurements"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setFocusPolicy(Qt::NoFocus);
    // The grid's size hint follows its contents, which the resize at the end of ShowTable depends
    // on. With both scroll bars off, a cell outside the window could not be reached.
    Grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide enough for every value and reason, so that the columns keep their width.
    Grid->horizontalHeader()->setMinimumSectionSize(100);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int channel = 0; channel < TMeasureTable::Channels; ++channel) {
        // Set once for each cell; ShowTable later changes only the texts.
        for (int row = 0; row < TMeasureTable::RowCount; ++row)
            TableItem(Grid, row, channel)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(BCopy, &QPushButton::clicked, this, &TMeasureWindow::CopyClick);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Grid);
    layout->addWidget(BCopy, 0, Qt::AlignRight);
    ColorHeaders();
    ShowTable();
}

void TMeasureWindow::ColorHeaders()
{
    // The window's own palette: the header's follows it only after this window's change event.
    ColorChannelHeaders(Grid, palette().color(QPalette::Button));
}

void TMeasureWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) ColorHeaders(); // the desktop turned dark, say
}

void TMeasureWindow::ShowTable()
{
    setWindowTitle(table_.Title());
    BCopy->setText(table_.CopyCaption());
    for (int channel = 0; channel < TMeasureTable::Channels; ++channel) {
        // An index of -1 stands for a header: row -1 heads a column, and column -1 below heads a
        // row.
        TableItem(Grid, -1, channel)->setText(table_.ChannelName(channel));
        for (int row = 0; row < TMeasureTable::RowCount; ++row)
            TableItem(Grid, row, channel)->setText(table_.Cell(row, channel));
    }
    for (int row = 0; row < TMeasureTable::RowCount; ++row) {
        QTableWidgetItem *header = TableItem(Grid, row, -1);
        header->setText(table_.RowName(row));
        header->setToolTip(table_.RowHint(row));
    }
    // Longer texts ("uncal.", German names) widen the window; it never shrinks by itself.
    resize(size().expandedTo(sizeHint()));
}

void TMeasureWindow::CopyClick()
{
    QApplication::clipboard()->setText(table_.CopyText());
}

void TMeasureWindow::closeEvent(QCloseEvent *event)
{
    // A close() from code arrives here as well. The window is only hidden, as nothing here sets
    // WA_DeleteOnClose, so it can be shown again.
    QWidget::closeEvent(event);
    emit Closed();
}

void TMeasureWindow::moveEvent(QMoveEvent *event)
{
    // Moves made by code are reported too, so a receiver that itself moves the window gets the
    // signal again.
    QWidget::moveEvent(event);
    emit Moved();
}
