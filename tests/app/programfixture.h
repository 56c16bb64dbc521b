// The whole program on the signal generator with a settings file of its own, started and
// closed as a user would, with helpers for the modal windows it opens.
#pragma once

#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "app/program.h"
#include "app/spinbutton.h"
#include "platform/inifile.h"
#include "platform/sim/generatorbackend.h"
#include "screen/Tuvodia1.h"
#include "sound/Soundd5.h"
#include "support/modalanswer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override { wave::InstallBackends({std::make_shared<wave::GeneratorBackend>()}); }

    // A new program as from a new start: its own sound engine, the same settings file.
    TProgram &Start()
    {
        program.reset();
        engines.push_back(std::make_unique<TSoundEngine>());
        program = std::make_unique<TProgram>(*engines.back(), path);
        QObject::connect(&Form(), &TTuvoForm::Closed, [this] { closed = true; });
        closed = false;
        Form().show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return Form().ActivatedOnce(); }, 5000));
        return *program;
    }

    // Closes the main window as the user does; the program has ended when it returns.
    void Close()
    {
        Form().close();
        EXPECT_TRUE(closed);
        program.reset();
    }

    // German dialogs from the next start, as the language menu would leave the settings file.
    void ChooseGermanDialogs()
    {
        IniFile ini(path);
        ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("lang"), QStringLiteral("D"));
        ini.UpdateFile();
    }

    TTuvoForm &Form() const { return program->Form(); }
    TControlPanel &Panel() const { return Form().Panel(); }
    TMainMenu &Menu() const { return Form().Menu(); }
    TScopeControl &Control() const { return Form().Scope().control; }
    TSoundEngine &Engine() const { return *engines.back(); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    std::vector<std::unique_ptr<TSoundEngine>> engines; // each outlives its program
    std::unique_ptr<TProgram> program;
    bool closed = false;
};
