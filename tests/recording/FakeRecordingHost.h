/*
 * Stands in for the main window and its services while recording code is under test. Requests are
 * appended as text to lists or kept as the latest value in public fields, which a test presets
 * beforehand and reads afterwards. The `yield` hooks let a test act in the middle of a recording.
 */
#pragma once

#include "core/ProgramState.h"
#include "platform/x11/WindowSystem.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/RecordingHost.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

// Keeps what the recording asked of the window system.
class NotedWindows : public WindowSystem {
public:
    QStringList calls;
    // The flag is written as 1 or 0, as in "topmost 1"; the widget is not noted.
    void setTopMost(QWidget *, bool onTop) override { calls << QStringLiteral("topmost %1").arg(onTop); }
    void setMinimizeButton(QWidget *, bool enable) override { calls << QStringLiteral("minimize %1").arg(enable); }
    void setMoveAllowed(QWidget *, bool allowed) override { calls << QStringLiteral("move %1").arg(allowed); }
};

// The main window as the recording sees it, noting what it is asked. The
// stage is a fixed rectangle, or the frame of `stage` when stageRect is null.
class FakeRecordingHost : public RecordingHost {
public:
    ProgramState state;
    MainWindowFields fields;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
    // `dialogs` has to be declared earlier, because members are initialised in declaration order
    // and this one is built from it.
    CommonDialog dialog{dialogs, nullptr};
    NotedWindows windows;
    QWidget *stage = nullptr;
    QRect stageRect{200, 100, 750, 423};
    QString panels[7];
    QString micLevel = QStringLiteral("100%");
    bool micFound = true;
    QStringList events;
    QString picture;
    bool pictureShown = false;
    bool changeBackgroundShown = true;
    int yields = 0;
    bool processEventsOnYield = false;
    std::function<void()> onYield;     // at every yield
    std::function<void()> onNextYield; // at the next one only

    ProgramState &programState() override { return state; }
    MainWindowFields &mainFields() override { return fields; }
    QWidget *mainWindow() override { return stage; }
    MessageBoxes &messages() override { return boxes; }
    CommonDialog &commonDialog() override { return dialog; }
    WindowSystem &windowSystem() override { return windows; }
    // The index is not checked and must be 0 to 6. Panel 2 is also written by setSlideCaption, so
    // the later call wins.
    void setStatusPanel(int index, const QString &text) override { panels[index] = text; }
    // Setting `stage` alone does not change the result, because the default rectangle is not null;
    // `stageRect` must be cleared as well.
    QRect stageScreenRect() override { return stage && stageRect.isNull() ? stage->frameGeometry() : stageRect; }
    void center_form() override { events << QStringLiteral("center"); }
    void setSlideCaption(const QString &caption) override { panels[2] = caption; }
    void LoadSlide() override { events << QStringLiteral("LoadSlide ") + state.CurrentSlide; }
    void XMLSlideFinish() override
    {
        // Noted even if the file below cannot be opened. The file gets a fixed empty list,
        // whatever slides the state holds.
        events << QStringLiteral("XMLSlideFinish");
        QFile f(state.DataFolder + QStringLiteral("/slidetime.xml"));
        if (f.open(QIODevice::WriteOnly))
            f.write("<slides>\r\n</slides>\r\n");
    }
    QString micLevelCaption() override { return micLevel; }
    // An empty text means that a microphone was found.
    QString microphoneMissing() override { return micFound ? QString() : QStringLiteral("No microphone was found."); }
    void showMicWindow() override { events << QStringLiteral("mic window"); }
    // Only the file name is kept, so "/a/b/3.png" is stored as "3.png".
    void setCountdownPicture(const QString &path) override { picture = QFileInfo(path).fileName(); }
    void setCountdownVisible(bool visible) override { pictureShown = visible; }
    void setChangeBackgroundVisible(bool visible) override { changeBackgroundShown = visible; }
    QString versionText() override { return QStringLiteral("Version 3.13.0"); }
    void beep(int hz, int ms) override { events << QStringLiteral("beep %1 %2").arg(hz).arg(ms); }
    void yield() override
    {
        // Counted before any hook runs, so a callback already sees the current yield included.
        ++yields;
        if (processEventsOnYield)
            QCoreApplication::processEvents();
        if (onYield)
            onYield();
        // The callback is taken out of the field before it runs. It can therefore set a new one
        // for the following yield, and a yield nested inside it does not run it again.
        if (auto once = std::exchange(onNextYield, {}))
            once();
    }
};
