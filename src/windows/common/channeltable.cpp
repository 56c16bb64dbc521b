/*
 * Helpers for tables with columns per channel: two work on a QTableWidget's items, two build plain
 * strings. ColorChannelHeaders goes through TableItem, so headers that do not exist yet are
 * created before they are coloured. TabbedTable needs no widget and takes its text from callbacks.
 */
#include "windows/common/channeltable.h"

#include "windows/common/readablecolor.h"
#include "screen/screenstate.h"

#include <QTableWidget>

QTableWidgetItem *TableItem(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = row < 0      ? grid->horizontalHeaderItem(column)
                             : column < 0 ? grid->verticalHeaderItem(row)
                                          : grid->item(row, column);
    if (item) return item;
    // Handed to the grid below, which then owns it; callers must not delete it. Only a new body
    // cell gets its alignment here, so an existing item keeps its own.
    item = new QTableWidgetItem;
    if (row < 0)
        grid->setHorizontalHeaderItem(column, item);
    else if (column < 0)
        grid->setVerticalHeaderItem(row, item);
    else {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, column, item);
    }
    return item;
}

void ColorChannelHeaders(QTableWidget *grid, const QColor &face,
                         const std::function<int(int column)> &channelOfColumn)
{
    // Indexed by channelOfColumn's result, which must therefore be 0 or 1 for each column.
    const QRgb colours[] = {ScreenColors::Channel1, ScreenColors::Channel2};
    for (int column = 0; column < grid->columnCount(); ++column)
        TableItem(grid, -1, column)
            ->setForeground(ReadableOn(QColor(colours[channelOfColumn(column)]), face));
}

QString ChannelColumnName(int channel, bool german)
{
    return (german ? QStringLiteral("Kanal %1") : QStringLiteral("Channel %1")).arg(channel + 1);
}

QString TabbedTable(int rows, int columns, const std::function<QString(int row)> &rowName,
                    const std::function<QString(int column)> &columnName,
                    const std::function<QString(int row, int column)> &cell)
{
    QString text;
    // The header line starts with a tab, leaving the corner above the row names empty. One row and
    // two columns give "\tA\tB\n" and then "r\t1\t2\n".
    for (int column = 0; column < columns; ++column)
        text += QLatin1Char('\t') + columnName(column);
    text += QLatin1Char('\n');
    for (int row = 0; row < rows; ++row) {
        text += rowName(row);
        for (int column = 0; column < columns; ++column)
            text += QLatin1Char('\t') + cell(row, column);
        text += QLatin1Char('\n');
    }
    return text;
}
