/*
 * Builds an XML log of when slides appeared in a recording. Each accepted update turns the elapsed
 * time into seconds and appends one slide element to the text kept in ProgramState; finishing
 * wraps that text in the root element and saves it to the data folder. Nothing here clears the
 * collected text.
 */
#include "SlideTimingLog.h"

#include "core/DataFolder.h"
#include "core/ProgramState.h"

#include <QSaveFile>
#include <QStringList>

namespace {
const QString CrLf = QStringLiteral("\r\n");

QString entry(const QString &slide, const QString &elapsed, long long seconds)
{
    return QStringLiteral("<slide currentS=\"") + slide + QStringLiteral("\">") + CrLf
        + QStringLiteral("<minutes>") + elapsed + QStringLiteral("</minutes>") + CrLf
        + QStringLiteral("<seconds>") + QString::number(seconds) + QStringLiteral("</seconds>") + CrLf
        + QStringLiteral("</slide>") + CrLf;
}
} // namespace

SlideTimingLog::SlideTimingLog(ProgramState &state) : m_state(state)
{
}

// Weights the three fields and adds them: "01:02:03" gives 3600 + 120 + 3 = 3723. Fields are not
// held below 60, so "00:90:00" gives 5400.
std::optional<long long> SlideTimingLog::elapsedSeconds(const QString &elapsed)
{
    const QStringList fields = elapsed.split(u':');
    if (fields.size() != 3)
        return std::nullopt;
    long long weights[3] = {3600, 60, 1};
    long long total = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &f = fields.at(i);
        // Nine digits at most keep the product with 3600 far inside the range of long long.
        if (f.isEmpty() || f.size() > 9)
            return std::nullopt;
        for (QChar c : f) {
            // Signs and spaces, which toLongLong would accept, are refused here.
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        total += f.toLongLong() * weights[i];
    }
    return total;
}

bool SlideTimingLog::updateXMLSlideTime()
{
    if (m_state.RecordState != RecordStates::Record && m_state.RecordState != RecordStates::Pause)
        return false;
    const std::optional<long long> seconds = elapsedSeconds(m_state.ElapsedTime);
    if (!seconds)
        return false;
    m_state.SlideTimeEntries += entry(m_state.CurrentSlide, m_state.ElapsedTime, *seconds);
    return true;
}

QByteArray SlideTimingLog::document(const QString &entries)
{
    const QString text = QStringLiteral("<slides>") + CrLf
        + entry(QStringLiteral("1"), QStringLiteral("00:00:00"), 0)
        + entries
        + QStringLiteral("</slides>") + CrLf;
    return text.toUtf8();
}

QString SlideTimingLog::filePath()
{
    return DataFolderRules::dataFolderPath() + QStringLiteral("/slidetime.xml");
}

bool SlideTimingLog::XMLSlideFinish()
{
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed write
    // leaves an earlier log whole. commit also reports an error from write, whose own result is
    // therefore not tested.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document(m_state.SlideTimeEntries));
    return file.commit();
}
