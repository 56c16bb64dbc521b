#pragma once

#include <QString>

class CaptureEngine;
class ScopePanel;
class QObject;

// Starts and stops capture as the main window sees it and shows the state in the status line.
class TCaptureRunner
{
  public:
    TCaptureRunner(CaptureEngine &engine, ScopePanel &panel);

    // The object that receives the capture-done events of every later start.
    void SetReceiver(QObject *receiver) { receiver_ = receiver; }

    // A start opens the sound system anew and keeps the device's rate and bits across it;
    // a stop always ends in "not running". Does nothing to start when already running.
    void SetRunning(bool flag);
    // Stops capture and says why in the status line, after "not running ".
    void Stop(const QString &reason);
    // While running: says in the status line why no data arrives for now (empty: it may).
    void ShowQuiet(const QString &reason);
    bool running() const { return running_; }
    // Counts the starts that succeeded: a new count begins a new capture stream.
    unsigned Starts() const { return starts_; }

  private:
    CaptureEngine &engine_;
    ScopePanel &panel_;
    QObject *receiver_ = nullptr;
    bool running_ = false;
    QString quiet_; // shown while running
    unsigned starts_ = 0;
};
