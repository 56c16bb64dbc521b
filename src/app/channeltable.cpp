/*
 * Helpers for tables with one column per channel: the header cells are coloured through the lookup
 * that creates missing items, and the text form takes its headings from the same naming function
 * in German or English.
 */
#include "app/channeltable.h"

#include "app/readablecolor.h"
#include "screen/screenstate.h"

#include <QTableWidget>

// A negative row means the column header, tested first, and a negative column the row header. The
// row and column must exist in the grid, which then owns a new item.
QTableWidgetItem *TableItem(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = row < 0      ? grid->horizontalHeaderItem(column)
                             : column < 0 ? grid->verticalHeaderItem(row)
                                          : grid->item(row, column);
    if (item) return item;
    // Qt returns null for a cell or header never set, so an empty item is put there.
    item = new QTableWidgetItem;
    if (row < 0)
        grid->setHorizontalHeaderItem(column, item);
    else if (column < 0)
        grid->setVerticalHeaderItem(row, item);
    else
        grid->setItem(row, column, item);
    return item;
}

void ColorChannelHeaders(QTableWidget *grid, const QColor &face)
{
    const QRgb colours[] = {ScreenColors::Channel1, ScreenColors::Channel2};
    for (int channel = 0; channel < 2; ++channel)
        TableItem(grid, -1, channel)->setForeground(ReadableOn(QColor(colours[channel]), face));
}

// Channels count from 0 but are shown from 1: channel 0 gives "Kanal 1" or "Channel 1".
QString ChannelColumnName(int channel, bool german)
{
    return (german ? QStringLiteral("Kanal %1") : QStringLiteral("Channel %1")).arg(channel + 1);
}

QString TabbedChannelTable(int rows, bool german, const std::function<QString(int row)> &rowName,
                           const std::function<QString(int row, int channel)> &cell)
{
    // The leading tab leaves the heading above the row names empty, so each line has two tabs;
    // with 0 rows only this line remains.
    QString text = QLatin1Char('\t') + ChannelColumnName(0, german) + QLatin1Char('\t') +
                   ChannelColumnName(1, german) + QLatin1Char('\n');
    for (int row = 0; row < rows; ++row)
        text += rowName(row) + QLatin1Char('\t') + cell(row, 0) + QLatin1Char('\t') +
                cell(row, 1) + QLatin1Char('\n');
    return text;
}
