// Time from process start to the main window that stays, painted: starts the
// recorder with a fresh data folder and watches the X server. A top-level
// window with the recorder's caption counts once it is viewable and drawn
// (more than two colours in it); the run goes on for a while after that, and
// the time reported is that of the window still there at the end, so a window
// that is replaced after its first map is timed by its successor. In the same
// run, turn about, a minimal Qt Widgets program (a label in a window) is timed
// the same way; both medians and their ratio are reported.
//
//   bench_startup [runs] [settle-ms]   (needs DISPLAY; under Xvfb with no window manager)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

struct Watcher {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t netName = 0;
    xcb_atom_t utf8 = 0;

    QByteArray caption(xcb_window_t w) const
    {
        auto *prop = xcb_get_property_reply(c, xcb_get_property(c, 0, w, netName, utf8, 0, 64), nullptr);
        QByteArray name;
        if (prop)
            name = QByteArray(static_cast<const char *>(xcb_get_property_value(prop)),
                              xcb_get_property_value_length(prop));
        free(prop);
        return name;
    }

    // Drawn: the window's pixels hold more than two colours (an unpainted
    // window is one colour, its background or black).
    bool painted(xcb_window_t w) const
    {
        auto *geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (!geo)
            return false;
        const uint16_t width = geo->width, height = geo->height;
        free(geo);
        auto *img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
        if (!img)
            return false;
        const int n = xcb_get_image_data_length(img) / 4;
        const auto *px = reinterpret_cast<const uint32_t *>(xcb_get_image_data(img));
        QSet<uint32_t> colours;
        for (int i = 0; i < n && colours.size() <= 2; i += 7)
            colours.insert(px[i] & 0xffffff);
        free(img);
        return colours.size() > 2;
    }

    // The viewable top-level windows whose caption starts with `prefix`.
    std::vector<xcb_window_t> shown(const QByteArray &prefix) const
    {
        std::vector<xcb_window_t> found;
        auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (viewable && caption(kids[i]).startsWith(prefix))
                found.push_back(kids[i]);
        }
        free(tree);
        return found;
    }
};

struct Run {
    double ms = -1;        // to the window that stayed, painted
    bool replaced = false; // an earlier window with the caption went away
};

Run timeOne(const Watcher &x, const QString &program, const QByteArray &prefix, int settleMs)
{
    QTemporaryDir appData;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("APPDATA", appData.path());
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    Run run;
    if (!p.waitForStarted(5000))
        return run;
    QHash<xcb_window_t, double> paintedAt;
    double firstPaint = -1;
    std::vector<xcb_window_t> now;
    while (t.elapsed() < 30000) {
        now = x.shown(prefix);
        for (xcb_window_t w : now) {
            if (!paintedAt.contains(w) && x.painted(w)) {
                paintedAt.insert(w, t.nsecsElapsed() / 1e6);
                if (firstPaint < 0)
                    firstPaint = paintedAt.value(w);
            }
        }
        if (firstPaint >= 0 && t.elapsed() > firstPaint + settleMs)
            break;
        QThread::usleep(300);
    }
    p.kill();
    p.waitForFinished();
    if (now.size() == 1 && paintedAt.contains(now.front())) {
        run.ms = paintedAt.value(now.front());
        run.replaced = paintedAt.size() > 1;
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const int settleMs = argc > 2 ? std::max(0, atoi(argv[2])) : 3000;
    Watcher x;
    x.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x.c)) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    x.netName = atom(x.c, "_NET_WM_NAME");
    x.utf8 = atom(x.c, "UTF8_STRING");

    std::vector<double> recorder, minimal;
    int replaced = 0;
    for (int i = 0; i < runs; ++i) {
        const Run m = timeOne(x, QStringLiteral(MINIMAL_WINDOW), "Minimal Qt Widgets window", 300);
        const Run r = timeOne(x, QStringLiteral(VANTOREL_RECORDER), "Vantorel Recorder (Version", settleMs);
        if (m.ms < 0 || r.ms < 0) {
            fprintf(stderr, "run %d: a window did not show, or more than one stayed\n", i + 1);
            return 1;
        }
        replaced += r.replaced;
        minimal.push_back(m.ms);
        recorder.push_back(r.ms);
        printf("run %d: recorder %.1f ms%s, minimal window %.1f ms\n", i + 1, r.ms,
               r.replaced ? " (its first window was replaced)" : "", m.ms);
    }
    const double rm = median(recorder), mm = median(minimal);
    printf("startup to the main window that stays, painted: median %.1f ms over %d runs (min %.1f, max %.1f)\n", rm,
           runs, *std::min_element(recorder.begin(), recorder.end()),
           *std::max_element(recorder.begin(), recorder.end()));
    printf("minimal Qt Widgets window, painted: median %.1f ms (min %.1f, max %.1f)\n", mm,
           *std::min_element(minimal.begin(), minimal.end()), *std::max_element(minimal.begin(), minimal.end()));
    printf("ratio recorder / minimal: %.2f; main window replaced in %d of %d runs\n", rm / mm, replaced, runs);
    xcb_disconnect(x.c);
    return 0;
}
