// Time from process start to the main window shown: starts the recorder with
// a fresh data folder, watches the X server until a viewable top-level window
// with the recorder's caption appears, and reports the median of the runs.
//
//   bench_startup [runs]        (needs DISPLAY; under Xvfb with no window manager)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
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

bool captionShown(xcb_connection_t *c, xcb_window_t root, xcb_atom_t netName, xcb_atom_t utf8)
{
    auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return false;
    bool found = false;
    const xcb_window_t *kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto *attr = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
        const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attr);
        if (!viewable)
            continue;
        auto *prop = xcb_get_property_reply(c, xcb_get_property(c, 0, kids[i], netName, utf8, 0, 64), nullptr);
        if (prop) {
            const QByteArray name(static_cast<const char *>(xcb_get_property_value(prop)),
                                  xcb_get_property_value_length(prop));
            found = name.startsWith("Vantorel Recorder (Version");
        }
        free(prop);
    }
    free(tree);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir appData;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", appData.path());
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(VANTOREL_RECORDER), {});
        if (!p.waitForStarted(5000)) {
            fprintf(stderr, "could not start the recorder\n");
            return 1;
        }
        bool shown = false;
        while (t.elapsed() < 20000 && !(shown = captionShown(c, root, netName, utf8)))
            QThread::usleep(500);
        const double elapsed = t.nsecsElapsed() / 1e6;
        p.kill();
        p.waitForFinished();
        if (!shown) {
            fprintf(stderr, "run %d: the main window did not show\n", i + 1);
            return 1;
        }
        ms.push_back(elapsed);
        printf("run %d: %.1f ms\n", i + 1, elapsed);
    }
    std::sort(ms.begin(), ms.end());
    printf("startup to main window shown: median %.1f ms over %d runs (min %.1f, max %.1f)\n", ms[ms.size() / 2], runs,
           ms.front(), ms.back());
    xcb_disconnect(c);
    return 0;
}
