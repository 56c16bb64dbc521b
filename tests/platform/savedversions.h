#pragma once
// Two whole settings files with the same keys and different values, so that a save of one over
// the other changes every key in place: any mixture of the two, or a cut, matches neither.
#include <QByteArray>

inline constexpr int SavedVersionKeys = 3000;

inline QByteArray SavedVersionValue(int version, int key)
{
    return (version == 0 ? QByteArray("old ") : QByteArray("the new value of key ")) +
           QByteArray::number(key);
}

inline QByteArray SavedVersion(int version)
{
    QByteArray text = "[MAIN]\n";
    for (int k = 0; k < SavedVersionKeys; ++k)
        text += "key" + QByteArray::number(k) + '=' + SavedVersionValue(version, k) + '\n';
    return text;
}
