#pragma once

#include <QString>

// The program-wide values every subsystem shares. Each is text, empty until
// its first writer runs; RecordState is compared by value ("stop", "record",
// "pause") and an empty value equals none of the three.
struct ProgramState {
    QString DataFolder;
    QString RecordState;
    QString ElapsedTime;      // "hh:mm:ss"
    QString SlideCount;       // decimal text
    QString CurrentSlide;     // decimal text, 1 .. SlideCount
    QString SlideTimeEntries; // timing entries of the current recording
};

namespace RecordStates {
inline const QString Stop = QStringLiteral("stop");
inline const QString Record = QStringLiteral("record");
inline const QString Pause = QStringLiteral("pause");
} // namespace RecordStates
