#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct ProgramState;

// The moments at which each slide appeared during a recording. Page turns
// append entries to ProgramState::SlideTimeEntries; Stop writes them out as
// "slidetime.xml" in the data folder, which the package carries.
class SlideTimingLog {
public:
    explicit SlideTimingLog(ProgramState &state);

    // Appends one entry for CurrentSlide at ElapsedTime while the state is
    // "record" or "pause". Returns false when nothing was appended (another
    // state, or an ElapsedTime that is not three numeric fields).
    bool updateXMLSlideTime();

    // Writes the log to the data folder's "slidetime.xml", replacing an
    // earlier one. Returns false when the file could not be written; the
    // entries are kept either way.
    bool XMLSlideFinish();

    // The whole file: root, the fixed first entry for slide 1, `entries`,
    // the closing root, every line ended by CR LF.
    static QByteArray document(const QString &entries);

    // "hh:mm:ss" as whole seconds; nothing when the text is not three
    // numeric fields.
    static std::optional<long long> elapsedSeconds(const QString &elapsed);

    static QString filePath();

private:
    ProgramState &m_state;
};
