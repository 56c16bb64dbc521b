#pragma once

#include <QString>

// The settings file keeps each device's values under keys that begin with the device's name.
// Names come from outside (a card's product string, a sound server's description), so the
// prefix holds nothing the file cannot hold: the first 31 characters of the name, with each
// blank as "_" and "[" and "]" as "(" and ")" (the form keys always had), and "_" also for
// each line break and "=", for a ";" at the start and for white space at either end.
QString DeviceKeyPrefix(const QString &deviceName);

// The form in which the settings file compares two names' keys: equal forms share values.
QString DeviceKeyIdentity(const QString &deviceName);
