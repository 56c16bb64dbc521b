// The real program in-process: its windows created as main() creates them, over a settings
// file in a private program directory that selects the test's input device and format, on the
// wave devices the test installed. The program takes no options, so the settings file is the
// honest way to choose its device.
#pragma once

#include "app/program.h"
#include "sound/Soundd5.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace reliability {

struct ProgramSettings
{
    QString device; // product name of input device 0
    int bits = 16;  // 8, 16 or 24
    int rate = 96000;
    int buffers = 8;       // IBUFFERS
    int bufferSize = 4096; // ISINWAVERAM2
    QString source = {};   // InDevSource: a sound server's source chosen by its name
    int level = 100;       // FGinVolume
};

class LiveProgram
{
  public:
    explicit LiveProgram(const ProgramSettings &settings);
    ~LiveProgram(); // closes the main window as the user would

    TProgram &program() { return *program_; }
    TSoundEngine &engine() { return engine_; }
    QString settingsPath() const { return dir_.filePath(QStringLiteral("Tuvoc.ini")); }
    QString status() const;
    bool running() { return program_->Form().Scope().runner.running(); }
    // Ticks of the main window's 25 ms timer since the window was created.
    int ticks() const { return ticks_; }
    // Runs the event loop until done() holds or maxTicks more timer ticks have passed (a wall
    // clock guard ends it too, should the timer stop). Returns done().
    bool runUntil(const std::function<bool()> &done, int maxTicks);
    // Runs the event loop for about that long.
    void run(double seconds);

  private:
    QTemporaryDir dir_;
    TSoundEngine engine_;
    std::unique_ptr<TProgram> program_;
    int ticks_ = 0;
};

} // namespace reliability
