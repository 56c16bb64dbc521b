#pragma once

#include <QString>
#include <functional>

class QColor;
class QTableWidget;
class QTableWidgetItem;

// What the windows that show a table with columns per channel share: the measurements window
// and the spectrum's harmonic table.

// The item of a cell, or of a header with row or column -1; made when it is not there yet.
// Cells hold numbers and stand right-aligned.
QTableWidgetItem *TableItem(QTableWidget *grid, int row, int column);

// Heads each column in its channel's colour, made readable on the header's face.
void ColorChannelHeaders(QTableWidget *grid, const QColor &face,
                         const std::function<int(int column)> &channelOfColumn);

// "Channel 1", or "Kanal 1" in German.
QString ChannelColumnName(int channel, bool german);

// A table as plain text: a header line with the columns' names, then one line per row with
// its name and its cells, separated by tabs.
QString TabbedTable(int rows, int columns, const std::function<QString(int row)> &rowName,
                    const std::function<QString(int column)> &columnName,
                    const std::function<QString(int row, int column)> &cell);
