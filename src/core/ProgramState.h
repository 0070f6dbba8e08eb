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

// The main window's state fields that the user never sees; the text is the
// value. Other subsystems read and write them by these names.
struct MainWindowFields {
    QString ppt_txt = QStringLiteral("no");                      // "ppt" once a deck is imported
    QString asf_name_lb = QStringLiteral("no_video");            // the package saved last
    QString TempVidFile_txt = QStringLiteral("TempVidFile_txt"); // the video being recorded
    QString Text2 = QStringLiteral("R");                         // "R" capturing, "P" after a pause
    QString background_txt = QStringLiteral("Text8");            // the side layout's background picture
    QString mouse_lb = QStringLiteral("up");                     // "down" while a stroke is drawn
};
