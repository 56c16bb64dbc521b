#include "app/desktopidentity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QDir DataDir()
{
    return QDir(QStringLiteral(TUVO_DATA_DIR));
}

} // namespace

// Desktops find the menu entry by the desktop file name the program gives, and the windows
// carry the entry's icon at every size installed for it.
TEST(DesktopIdentity, NamesTheInstalledEntryAndCarriesItsIcon)
{
    SetDesktopIdentity();
    EXPECT_TRUE(DataDir().exists(QGuiApplication::desktopFileName() + QStringLiteral(".desktop")))
        << QGuiApplication::desktopFileName().toStdString();

    std::vector<int> installed;
    for (const QString &png : QDir(DataDir().filePath(QStringLiteral("icons")),
                                   QStringLiteral("*.png"))
                                  .entryList())
        installed.push_back(QFileInfo(png).baseName().toInt());
    std::vector<int> carried;
    for (const QSize &size : QGuiApplication::windowIcon().availableSizes()) {
        EXPECT_EQ(size.width(), size.height());
        carried.push_back(size.width());
    }
    std::sort(installed.begin(), installed.end());
    std::sort(carried.begin(), carried.end());
    EXPECT_FALSE(carried.empty());
    EXPECT_EQ(carried, installed);
}
