#pragma once

#include "platform/slides/SlideConverter.h"

#include <QString>

#include <functional>

class CommonDialog;
class MessageBoxes;
class QWidget;
class SlideDeck;
class StatusBar;
struct ProgramState;

// What the import works with: the main window's shared dialog, message
// boxes, status bar and fields, and the deck that shows the slides.
struct SlideImportContext {
    CommonDialog &CommonDialog1;
    MessageBoxes &messages;
    ProgramState &state;
    StatusBar &statusBar;
    QWidget &mainWindow;            // takes the wait cursor; parent of the message
    QString &ppt_txt;
    SlideDeck &deck;
    std::function<void()> deleteAll;
    SlideConverterFactory createConverter = LibreOfficeSlideConverter::factory();
};

// The open dialog and the import of a presentation into slide images in the
// data folder: "Slide" + n + ".PNG" and "slide" + n + ".jpg" (560 x 420).
class SlideImport {
public:
    explicit SlideImport(SlideImportContext context);

    // Dialog, clean-up, conversion, slide 1 shown, caption in panel 2.
    // A deck whose pictures can't all be written fails: no slides ("Slide
    // 1/0"), or during a take the deck shown before, pictures and all.
    // A call while an import is running does nothing.
    void openSlides();

    QString pptFileName;   // what the dialog returned last
    bool busy() const { return m_busy; }

    static const QString FilePattern;      // the dialog's file name when nothing is chosen
    // Shown when the deck's pictures could not all be made and written.
    static const QString FailureMessage;

private:
    bool duringTake() const;
    void cleanUp();

    SlideImportContext m;
    bool m_busy = false;
};
