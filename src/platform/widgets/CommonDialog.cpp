/*
 * Turns the dialog properties into a request for the backend and writes the answer back only once
 * the user has confirmed. Filter indexes are 1-based in the properties and in the callers'
 * functions but 0-based in requests and answers, and showFile converts in both directions. The Qt
 * backend runs a file dialog whose accept step consults the caller's functions before it closes.
 * An event filter sets the first listing when the file name was made of patterns.
 */
#include "platform/widgets/CommonDialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QRegularExpression>

// The backend is held by reference and the owner as a plain pointer, so both must still exist
// whenever a Show call is made.
CommonDialog::CommonDialog(DialogBackend &backend, QWidget *owner)
    : m_backend(backend), m_owner(owner)
{
}

// Takes the parts in pairs: "Images|*.png; *.jpg|All (*.*)|*.*" gives "Images (*.png *.jpg)" and
// "All (*.*)". A last description without a pattern part is dropped, and an empty filter gives an
// empty list.
QStringList CommonDialog::qtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            patterns << p.trimmed();
        const QString joined = patterns.join(u' ');
        // A description that already ends with its patterns is shown as it is.
        if (description.endsWith(u'(' + joined + u')'))
            result << description;
        else
            result << description + QStringLiteral(" (") + joined + u')';
    }
    return result;
}

QStringList CommonDialog::namePatterns(const QString &fileName)
{
    QStringList patterns;
    for (const QString &part : fileName.split(u';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        // One part without a wildcard makes the whole text a plain name: "*.ppt; notes.txt" gives
        // no patterns at all, not just the first.
        if (!p.contains(u'*') && !p.contains(u'?'))
            return {};
        patterns << p;
    }
    return patterns;
}

bool CommonDialog::showFile(FileDialogRequest::Kind kind,
                            std::function<QString(const QString &path, int filterIndex)> writtenFile,
                            std::function<QString(const QString &path, int filterIndex)> refusal)
{
    FileDialogRequest request;
    request.kind = kind;
    request.title = DialogTitle;
    request.fileName = FileName;
    request.listing = namePatterns(FileName);
    request.nameFilters = qtNameFilters(Filter);
    // Both 0 (not set) and 1 select the first filter; 2 becomes 1.
    request.filterIndex = FilterIndex > 0 ? FilterIndex - 1 : 0;
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString ext = DefaultExt.startsWith(u'.') ? DefaultExt.mid(1) : DefaultExt;
    // Only letters and digits make a suffix: ".png" is passed on as "png", while "*.png",
    // "png;jpg" or an empty text leaves the dialog without one.
    if (plainSuffix.match(ext).hasMatch())
        request.defaultSuffix = ext;
    // Wrapped only when set. The dialog tests whether the function is empty, and a wrapper around
    // an empty one would pass that test and throw when called.
    if (writtenFile)
        request.writtenFile = [writtenFile](const QString &path, int filterIndex) {
            return writtenFile(path, filterIndex + 1);
        };
    if (refusal)
        request.refusal = [refusal](const QString &path, int filterIndex) { return refusal(path, filterIndex + 1); };

    const FileDialogAnswer answer = m_backend.askFile(m_owner, request);
    // An accepted answer without a path counts as a cancel. The properties are written only after
    // this point, so they are unchanged when this throws or returns false.
    if (!answer.accepted || answer.path.isEmpty()) {
        if (CancelError)
            throw DialogCancelled{};
        return false;
    }
    // FileName now holds the full path, which the next Show call passes on as its starting name;
    // FileTitle holds just the last part.
    FileName = answer.path;
    FileTitle = QFileInfo(answer.path).fileName();
    FilterIndex = answer.filterIndex + 1;
    return true;
}

bool CommonDialog::ShowOpen()
{
    return showFile(FileDialogRequest::Kind::Open);
}

bool CommonDialog::ShowSave(std::function<QString(const QString &path, int filterIndex)> writtenFile,
                            std::function<QString(const QString &path, int filterIndex)> refusal)
{
    return showFile(FileDialogRequest::Kind::Save, std::move(writtenFile), std::move(refusal));
}

// The current Color is where the dialog starts, and it is replaced only on confirmation.
bool CommonDialog::ShowColor()
{
    QColor chosen;
    if (!m_backend.askColor(m_owner, colorFromValue(Color), &chosen)) {
        if (CancelError)
            throw DialogCancelled{};
        return false;
    }
    Color = valueFromColor(chosen);
    return true;
}

// Red is in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored.
QColor colorFromValue(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The reverse of colorFromValue; the colour's alpha is dropped, so the top byte is 0.
quint32 valueFromColor(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

namespace {
// Sets the dialog's listing when it is shown, once its file view exists; a
// filter the presenter chooses later replaces it.
class ListingOnShow : public QObject {
public:
    // Being a child of the dialog, it is deleted along with it.
    ListingOnShow(QStringList patterns, QFileDialog *dialog) : QObject(dialog), m_patterns(std::move(patterns)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Changes only what the file view lists, not the dialog's own filter list. Without
            // such a model nothing happens.
            if (auto *model = watched->findChild<QFileSystemModel *>())
                model->setNameFilters(m_patterns);
            // Works once, so that a later show can't undo a filter chosen in the meantime.
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    QStringList m_patterns;
};

// A save dialog that says why a path it may not take is refused and stays
// open, and asks whether to replace the file the caller will write, which may
// differ from the name the dialog resolved (the default suffix it added, or an
// extension the chosen filter replaces), and nothing when that file doesn't
// exist.
class WrittenFileDialog : public QFileDialog {
public:
    WrittenFileDialog(QWidget *parent, const QString &title,
                      std::function<QString(const QString &path, int filterIndex)> writtenFile,
                      std::function<QString(const QString &path, int filterIndex)> refusal)
        : QFileDialog(parent, title), m_writtenFile(std::move(writtenFile)), m_refusal(std::move(refusal))
    {
        // Otherwise Qt would ask about the chosen name as well, which may not be the file written.
        // Without the function Qt's own question stays.
        if (m_writtenFile)
            setOption(QFileDialog::DontConfirmOverwrite);
    }

    // Runs when the user confirms. Returning without calling the base method keeps the dialog
    // open. The refusal comes first, so nobody is asked to replace a file for a path that is then
    // turned down.
    void accept() override
    {
        const QStringList files = selectedFiles();
        // A chosen folder skips both checks and goes to the base method, since it names no file to
        // write.
        if (m_refusal && acceptMode() == QFileDialog::AcceptSave && !files.isEmpty()
            && !QFileInfo(files.constFirst()).isDir()) {
            // indexOf gives -1 when the selected filter isn't in the list; that is passed on as 0.
            const int filter = std::max(0, int(nameFilters().indexOf(selectedNameFilter())));
            const QString why = m_refusal(files.constFirst(), filter);
            if (!why.isEmpty()) {
                QMessageBox::warning(this, windowTitle(), why);
                return;
            }
        }
        if (m_writtenFile && acceptMode() == QFileDialog::AcceptSave && !files.isEmpty()
            && !QFileInfo(files.constFirst()).isDir()) {
            const int filter = std::max(0, int(nameFilters().indexOf(selectedNameFilter())));
            const QString written = m_writtenFile(files.constFirst(), filter);
            // If "a.png" was chosen but "a.jpg" will be written, only an existing "a.jpg" raises
            // the question.
            if (!written.isEmpty() && QFileInfo::exists(written)) {
                const QMessageBox::StandardButton answer = QMessageBox::warning(
                    this, windowTitle(),
                    tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(written).fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                // Closing the message box counts as No, which is also the default button.
                if (answer != QMessageBox::Yes)
                    return;
            }
        }
        QFileDialog::accept();
    }

private:
    std::function<QString(const QString &path, int filterIndex)> m_writtenFile;
    std::function<QString(const QString &path, int filterIndex)> m_refusal;
};
} // namespace

// Builds a new dialog for each request, so nothing carries over between calls except through the
// request. On cancel the answer keeps its defaults, with accepted false.
FileDialogAnswer QtDialogBackend::askFile(QWidget *parent, const FileDialogRequest &request)
{
    WrittenFileDialog dialog(parent, request.title, request.writtenFile, request.refusal);
    dialog.setAcceptMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
    // A save may name a file that doesn't exist yet; an open may not.
    dialog.setFileMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AnyFile
                                                                     : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty()) {
        dialog.setNameFilters(request.nameFilters);
        // The filters must be set before one is selected. An index out of range leaves the
        // dialog's own choice.
        if (request.filterIndex >= 0 && request.filterIndex < request.nameFilters.size())
            dialog.selectNameFilter(request.nameFilters.at(request.filterIndex));
    }
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // A file name that is a pattern preselects nothing; its patterns make the
    // first listing instead, while the filter list stays as it was given.
    // Only the dialog's own widgets can list by patterns that are no filter.
    if (!request.listing.isEmpty()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        ListingOnShow *listing = new ListingOnShow(request.listing, &dialog);
        dialog.installEventFilter(listing);
    } else if (!request.fileName.isEmpty() && !request.fileName.contains(u'*')) {
        dialog.selectFile(request.fileName);
    }

    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.path = dialog.selectedFiles().constFirst();
    // Looked up in the request's list, so it fits the caller's order. With no filters the -1
    // becomes 0, which showFile stores as FilterIndex 1.
    answer.filterIndex = std::max(0, int(request.nameFilters.indexOf(dialog.selectedNameFilter())));
    return answer;
}

bool QtDialogBackend::askColor(QWidget *parent, QColor initial, QColor *chosen)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    // An invalid colour is how Qt reports a cancel; the caller's colour is then left untouched.
    if (!c.isValid())
        return false;
    *chosen = c;
    return true;
}
