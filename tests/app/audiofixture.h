// The whole program with a settings file of its own on two scripted input devices and a
// scripted sound card mixer (microphone, line, CD), for the audio menu and the mixer flows.
#pragma once

#include "app/Tuvo.h"
#include "app/controlpanel.h"
#include "app/mainmenu.h"
#include "app/program.h"
#include "mixer/scriptedcard.h"
#include "platform/inifile.h"
#include "platform/sim/scriptedbackend.h"
#include "sound/Soundd5.h"
#include "support/modalanswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class AudioProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override { wave::InstallBackends({backend}); }

    // Writes values into the settings file before a start.
    void Preset(const QString &section, const QString &key, const QString &value)
    {
        IniFile ini(path);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    }

    // A new start with its own sound engine; the mixer is the scripted card unless one is given.
    void Start(MixerOpener opener = {})
    {
        program.reset();
        engines.push_back(std::make_unique<TSoundEngine>());
        TSoundEngine *engine = engines.back().get();
        if (!opener) {
            opener = [this, engine](QObject *window) {
                mixerOpenedFor.push_back(engine->Devices().InDevice());
                return card.device.open(window);
            };
        }
        program = std::make_unique<TProgram>(*engine, path, opener);
        Form().show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Form().ActivatedOnce(); }, 5000));
        Settle();
    }

    // Closes the main window as the user does and ends the program.
    void Close()
    {
        Form().close();
        program.reset();
    }

    // Lets the mixer's notices arrive until no new ones follow; the exchange between the
    // program and the mixer must end.
    void Settle()
    {
        for (int round = 0; round < 50; ++round) {
            const int before = card.device.noticesPosted;
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            if (card.device.noticesPosted == before) return;
        }
        ADD_FAILURE() << "the mixer's notices never stop";
    }

    // Chooses input device `row` in the sound card dialog and confirms it.
    void ChooseInputDevice(int row)
    {
        AnswerNextModal([row](QWidget *dialog) {
            dialog->findChild<QListWidget *>("ListBox1")->setCurrentRow(row);
            dialog->findChild<QAbstractButton *>("BitBtn1")->click();
        });
        Menu().AudioInDevice1->trigger();
        Settle();
    }

    QString Status(int field) const { return Panel().StatusBar1->Panel(field)->text(); }
    TTuvoForm &Form() const { return program->Form(); }
    TControlPanel &Panel() const { return Form().Panel(); }
    TMainMenu &Menu() const { return Form().Menu(); }
    TScopeControl &Control() const { return Form().Scope().control; }
    TSoundEngine &Engine() const { return *engines.back(); }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Tuvoc.ini"));
    std::shared_ptr<wave::ScriptedBackend> backend = std::make_shared<wave::ScriptedBackend>(
        std::vector<wave::ScriptedBackend::Device>{{"Card A"}, {"Card B"}},
        std::vector<wave::ScriptedBackend::Device>{{"Speakers"}});
    ScriptedCard card;
    std::vector<unsigned> mixerOpenedFor;               // input device at each opening of the mixer
    std::vector<std::unique_ptr<TSoundEngine>> engines; // each outlives its program
    std::unique_ptr<TProgram> program;
};
