#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What a file or colour dialog is asked and what it answers. The backend is
// the only part that talks to the user, so tests can script the answers.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString fileName;          // as set by the caller; may be a pattern
    // The patterns of a file name made of patterns ("*.ppt; *.pptx"): the
    // files the dialog lists first, before any filter is chosen.
    QStringList listing;
    QStringList nameFilters;   // Qt form: "description (pattern pattern)"
    int filterIndex = 0;       // 0-based
    QString defaultSuffix;
    // A save that writes another file than the one chosen (its extension
    // set by the filter) names it here: given the chosen path and the 0-based
    // filter, the file written, or an empty text when nothing would be. The
    // question whether to replace a file is then about that file.
    std::function<QString(const QString &path, int filterIndex)> writtenFile;
    // Why the chosen path (0-based filter) can't be taken, or an empty text
    // when it can. A path refused is said so and the dialog stays open.
    std::function<QString(const QString &path, int filterIndex)> refusal;
};

struct FileDialogAnswer {
    bool accepted = false;
    QString path;
    int filterIndex = 0;       // 0-based, the filter chosen
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual FileDialogAnswer askFile(QWidget *parent, const FileDialogRequest &request) = 0;
    // Returns false when cancelled.
    virtual bool askColor(QWidget *parent, QColor initial, QColor *chosen) = 0;
};

class QtDialogBackend : public DialogBackend {
public:
    FileDialogAnswer askFile(QWidget *parent, const FileDialogRequest &request) override;
    bool askColor(QWidget *parent, QColor initial, QColor *chosen) override;
};

// Raised by a Show call that was cancelled while CancelError is set.
struct DialogCancelled {};

// The common dialog: one shared instance keeps its properties from one use
// to the next. Filter has the form "description|pattern|description|pattern",
// several patterns of one entry joined by ";". FilterIndex is 1-based.
// Color is a colour value as 0x00BBGGRR.
class CommonDialog {
public:
    CommonDialog(DialogBackend &backend, QWidget *owner);

    QString FileName;
    QString FileTitle;
    QString Filter;
    int FilterIndex = 0;
    QString DialogTitle;
    QString DefaultExt;
    bool CancelError = false;
    quint32 Color = 0;

    // Each returns true when the user confirmed. On cancel the properties keep
    // their values; with CancelError set a cancel throws DialogCancelled.
    bool ShowOpen();
    // `writtenFile` and `refusal` (FilterIndex 1-based): see FileDialogRequest.
    bool ShowSave(std::function<QString(const QString &path, int filterIndex)> writtenFile = {},
                  std::function<QString(const QString &path, int filterIndex)> refusal = {});
    bool ShowColor();

    // "desc|pat;pat|desc|pat" in the dialog's own form.
    static QStringList qtNameFilters(const QString &filter);
    // The patterns of a file name such as "*.ppt; *.pptx; *.pps", or nothing
    // when the name is a plain name.
    static QStringList namePatterns(const QString &fileName);

private:
    bool showFile(FileDialogRequest::Kind kind,
                  std::function<QString(const QString &path, int filterIndex)> writtenFile = {},
                  std::function<QString(const QString &path, int filterIndex)> refusal = {});

    DialogBackend &m_backend;
    QWidget *m_owner;
};

QColor colorFromValue(quint32 value);
quint32 valueFromColor(const QColor &color);
