#include "platform/slides/SlideConverter.h"

#include "core/Settings.h"

#include <poppler-qt6.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentMap>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Process groups of conversions still running. If the program ends while one
// runs (the window closed during an import), the exit handler kills them, so
// no soffice outlives the recorder.
// Neither is ever destroyed: the exit handler may run after static
// destructors.
QBasicMutex groupsMutex;
QSet<pid_t> &liveGroups()
{
    static auto *groups = new QSet<pid_t>;
    return *groups;
}

void killLiveGroups()
{
    const QMutexLocker lock(&groupsMutex);
    for (pid_t g : std::as_const(liveGroups()))
        ::kill(-g, SIGKILL);
    liveGroups().clear();
}

void registerGroup(pid_t g)
{
    static const bool installed = [] { return std::atexit(killLiveGroups) == 0; }();
    Q_UNUSED(installed);
    QMutexLocker lock(&groupsMutex);
    liveGroups().insert(g);
}

void forgetGroup(pid_t g)
{
    QMutexLocker lock(&groupsMutex);
    liveGroups().remove(g);
}

// Waits for `future` while the calling thread's event loop keeps repainting
// the windows; user input is held back until the wait is over, so nothing can
// start a second import or page the slides halfway through this one.
void waitKeepingWindowsAlive(QFuture<void> future)
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop may also have ended because the program is quitting; the
    // workers hold references into our frame, so they must finish first.
    future.waitForFinished();
}

// The file's own suffix when it is a plain one, so that LibreOffice's type
// detection gets its usual hint; anything else is left out.
QString plainSuffix(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(path).suffix();
    return plain.match(suffix).hasMatch() ? QStringLiteral(".") + suffix.toLower() : QString();
}

// Runs `work(document, position)` for every position 0 .. count-1, spread
// over the cores. Each task loads its own copy of the PDF, since a Poppler
// document is not meant to be used from several threads at once.
int forEachPageInParallel(const QString &pdf, int count,
                          const std::function<bool(Poppler::Document &, int)> &work)
{
    if (count <= 0 || pdf.isEmpty())
        return 0;
    const int tasks = std::max(1, std::min(count, QThread::idealThreadCount()));
    QList<int> starts;
    for (int t = 0; t < tasks; ++t)
        starts << t;
    std::atomic<int> done{0};
    QFuture<void> future = QtConcurrent::map(starts, [&](int &start) {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
        if (!doc || doc->isLocked())
            return;
        doc->setRenderHint(Poppler::Document::Antialiasing, true);
        doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
        doc->setRenderHint(Poppler::Document::TextHinting, true);
        for (int pos = start; pos < count; pos += tasks) {
            if (work(*doc, pos))
                ++done;
        }
    });
    waitKeepingWindowsAlive(future);
    return done.load();
}

// Qt's PNG quality picks zlib's level: 80 gives level 1. Slides are mostly
// flat colour, so the files stay small while the encoding, the bulk of the
// render time, is several times faster than at the default level.
constexpr int PngQuality = 80;

// Renders page `index` (0-based) at exactly width x height pixels, the page
// stretched to fill it.
QImage renderPage(Poppler::Document &doc, int index, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    std::unique_ptr<Poppler::Page> page = doc.page(index);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    const double xres = width * 72.0 / points.width();
    const double yres = height * 72.0 / points.height();
    QImage image = page->renderToImage(xres, yres, 0, 0, width, height);
    if (image.isNull())
        return {};
    if (image.width() != width || image.height() != height)
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

struct LibreOfficeSlideConverter::Private {
    std::unique_ptr<QTemporaryDir> work;
    // Held while the pages are rendered, so that Poppler's shared state lives
    // from the first page to the last instead of coming and going with the
    // workers' own copies.
    std::unique_ptr<Poppler::Document> pdf;
};

LibreOfficeSlideConverter::LibreOfficeSlideConverter()
    : LibreOfficeSlideConverter(Options{QStringLiteral("soffice"), std::min(Settings::ImportTimeoutSeconds(), 86400) * 1000})
{
}

LibreOfficeSlideConverter::LibreOfficeSlideConverter(Options options)
    : d(std::make_unique<Private>()), m_options(std::move(options))
{
}

LibreOfficeSlideConverter::~LibreOfficeSlideConverter() = default;

SlideConverterFactory LibreOfficeSlideConverter::factory()
{
    return [] { return std::make_unique<LibreOfficeSlideConverter>(); };
}

bool LibreOfficeSlideConverter::Open(const QString &presentationPath)
{
    m_converted = false;
    m_pageCount = 0;
    m_pdf.clear();
    m_error.clear();
    const QFileInfo info(presentationPath);
    if (!info.isFile() || !info.isReadable()) {
        m_error = QStringLiteral("cannot read the presentation");
        return false;
    }
    // LibreOffice opens an empty file as a new blank document; an empty
    // file is no presentation.
    if (info.size() == 0) {
        m_error = QStringLiteral("the presentation is empty");
        return false;
    }
    d->work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vantorel-import-XXXXXX"));
    if (!d->work->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // LibreOffice is given a fixed ASCII name that links to the file, so that
    // blanks, quotes, a leading "-" or non-ASCII letters in the user's name
    // never reach its command line, and its lock file stays in our folder.
    const QString inDir = d->work->filePath(QStringLiteral("in"));
    QDir().mkpath(inDir);
    m_input = inDir + QStringLiteral("/presentation") + plainSuffix(presentationPath);
    if (!QFile::link(info.absoluteFilePath(), m_input) && !QFile::copy(info.absoluteFilePath(), m_input)) {
        m_error = QStringLiteral("cannot reach the presentation");
        return false;
    }
    return true;
}

bool LibreOfficeSlideConverter::convert()
{
    if (!d->work || m_input.isEmpty())
        return false;
    const QString soffice = QFileInfo(m_options.soffice).isAbsolute()
        ? m_options.soffice
        : QStandardPaths::findExecutable(m_options.soffice);
    if (soffice.isEmpty() || !QFileInfo(soffice).isExecutable()) {
        m_error = QStringLiteral("LibreOffice (%1) is not installed").arg(m_options.soffice);
        return false;
    }
    const QString profile = d->work->filePath(QStringLiteral("profile"));
    const QString outDir = d->work->filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    // LibreOffice's own temporary folder (lu*.tmp) goes into ours, so that
    // it goes with it also when the time limit kills LibreOffice before it
    // could clear up.
    const QString tempDir = d->work->filePath(QStringLiteral("tmp"));
    QDir().mkpath(tempDir);

    QStringList args{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--nologo"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"),
        // The Impress export filter refuses documents that are no
        // presentation (a text file would otherwise become a text PDF).
        // Hidden slides are exported too: a backup slide is still a slide
        // of the deck, and the slide numbers stay those of the deck.
        QStringLiteral("--convert-to"),
        QStringLiteral(R"(pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}})"),
        QStringLiteral("--outdir"), outDir,
        m_input,
    };
    // setsid gives soffice a process group of its own (it is not a group
    // leader under QProcess, so setsid execs it in place): soffice starts
    // oosplash and soffice.bin, and the time limit must reach all of them.
    QString program = soffice;
    const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
    if (!setsid.isEmpty()) {
        args.prepend(soffice);
        program = setsid;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(d->work->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tempDir);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000)) {
        m_error = QStringLiteral("LibreOffice did not start: ") + process.errorString();
        return false;
    }
    const pid_t group = pid_t(process.processId());
    registerGroup(group);

    bool timedOut = false;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] { timedOut = true; loop.quit(); });
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        limit.start(m_options.timeoutMs);
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else if (!process.waitForFinished(m_options.timeoutMs)) {
        timedOut = true;
    }
    const bool finished = process.state() == QProcess::NotRunning;
    // The whole group goes, also after a normal end: nothing of this
    // conversion may stay behind.
    ::kill(-group, SIGKILL);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    forgetGroup(group);

    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!finished) {
        m_error = timedOut ? QStringLiteral("LibreOffice took longer than %1 s").arg(m_options.timeoutMs / 1000.0)
                           : QStringLiteral("the conversion was abandoned");
        return false;
    }
    const QString pdf = outDir + QStringLiteral("/") + QFileInfo(m_input).completeBaseName() + QStringLiteral(".pdf");
    if (!QFileInfo(pdf).isFile()) {
        m_error = QStringLiteral("LibreOffice could not convert the presentation: ") + output;
        return false;
    }
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(pdf);
    if (!doc || doc->isLocked()) {
        m_error = QStringLiteral("the converted presentation cannot be read");
        return false;
    }
    m_pageCount = doc->numPages();
    // Poppler creates its shared colour profiles on the first page it renders
    // and does so without a lock; one small render here, before the workers
    // start, keeps them from racing to create them.
    if (m_pageCount > 0) {
        if (std::unique_ptr<Poppler::Page> first = doc->page(0))
            first->renderToImage(4.0, 4.0);
    }
    d->pdf = std::move(doc);
    m_pdf = pdf;
    return true;
}

int LibreOfficeSlideConverter::SlideCount()
{
    if (!m_converted) {
        m_converted = true;
        if (!convert()) {
            m_pageCount = 0;
            m_pdf.clear();
            if (!m_error.isEmpty())
                qWarning("Slide import: %s", qPrintable(m_error));
        }
    }
    return m_pageCount;
}

int LibreOfficeSlideConverter::SaveAsPng(const QString &folder)
{
    const int count = SlideCount();
    return forEachPageInParallel(m_pdf, count, [&](Poppler::Document &doc, int pos) {
        std::unique_ptr<Poppler::Page> page = doc.page(pos);
        if (!page)
            return false;
        const QSizeF points = page->pageSizeF();
        // 96 dots per inch of the page: 960 x 720 for a 10 x 7.5 inch slide.
        const int width = int(std::lround(points.width() * 96.0 / 72.0));
        const int height = int(std::lround(points.height() * 96.0 / 72.0));
        const QImage image = renderPage(doc, pos, width, height);
        return !image.isNull()
            && image.save(folder + QStringLiteral("/Slide") + QString::number(pos + 1) + QStringLiteral(".PNG"), "PNG", PngQuality);
    });
}

int LibreOfficeSlideConverter::ExportJpegs(const QList<JpegExport> &exports)
{
    const int count = SlideCount();
    return forEachPageInParallel(m_pdf, int(exports.size()), [&](Poppler::Document &doc, int pos) {
        const JpegExport &job = exports.at(pos);
        if (job.slide < 1 || job.slide > count)
            return false;
        const QImage image = renderPage(doc, job.slide - 1, job.width, job.height);
        return !image.isNull() && image.save(job.path, "JPEG", 90);
    });
}
