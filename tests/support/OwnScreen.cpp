/*
 * Starts a display server and a window manager as child processes, then changes a screen's size
 * over the X protocol. The constructor runs in a fixed order: start the server, read the display
 * number from a pipe, export DISPLAY, start the window manager, wait for it. A process id of 0
 * means no child, so later steps and cleanup can test it. setScreenSize shares no object with the
 * class and finds its server through DISPLAY alone.
 */
#include "OwnScreen.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace TestSupport {

namespace {

// Takes the arguments by value because argv points into these strings, which must live until
// posix_spawnp returns. Gives 0 when the start fails. closeFd names a descriptor the child must
// not inherit; -1 means none.
pid_t spawn(std::vector<std::string> args, int closeFd = -1)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

// The guard matters: kill with 0 would signal the caller's whole process group. waitpid blocks
// until the child has exited and reaps it, so no zombie remains.
void end(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// XCB hands out replies allocated with malloc, so free must release them. A null reply is held as
// an empty pointer.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T *r)
{
    return Reply<T>(r, &std::free);
}

} // namespace

OwnScreen::OwnScreen(QSize size)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string geometry = std::to_string(size.width()) + 'x' + std::to_string(size.height()) + "x24";
    // With -displayfd the server picks a free display number and writes it, ended by a newline, to
    // the pipe's write end. The child drops the read end.
    m_server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp"},
                     fds[0]);
    // The parent's copy of the write end must go before reading: otherwise a server that dies
    // early would give no end of file, and the loop would wait for its timeout.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    // The 10 seconds apply to each byte, not to the whole number.
    while (m_server && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        end(m_server);
        m_server = 0;
        return;
    }
    const QByteArray previous = qgetenv("DISPLAY");
    m_display = QByteArray(":") + QByteArray::fromStdString(number);
    // Must come before the window manager and xprop start, since both find the server through the
    // inherited environment.
    qputenv("DISPLAY", m_display);
    m_windowManager = spawn({"openbox", "--sm-disable"});
    // Running once it names itself on the root window.
    bool running = false;
    for (int i = 0; m_windowManager && i < 100 && !running; ++i) {
        running = std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
        if (!running)
            usleep(100000);
    }
    if (!running) {
        end(m_windowManager);
        m_windowManager = 0;
        end(m_server);
        m_server = 0;
        qputenv("DISPLAY", previous);
    }
}

OwnScreen::~OwnScreen()
{
    // The window manager is a client of the server, so it ends first.
    end(m_windowManager);
    end(m_server);
}

bool setScreenSize(QSize size, QString *error)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const auto disconnect = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>(c, &xcb_disconnect);
    if (xcb_connection_has_error(c)) {
        *error = QStringLiteral("no X display");
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto resources =
        reply(xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), nullptr));
    const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (!resources || !geometry || resources->num_crtcs < 1 || resources->num_outputs < 1) {
        *error = QStringLiteral("the server has no RandR screen resources");
        return false;
    }
    const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_crtcs(resources.get())[0];
    xcb_randr_output_t output = xcb_randr_get_screen_resources_outputs(resources.get())[0];
    const uint16_t w = uint16_t(size.width()), h = uint16_t(size.height());

    // A mode of that size, the server's own or one made for it.
    xcb_randr_mode_t mode = 0;
    // Points into the memory of resources, so it is valid only as long as that reply is.
    const xcb_randr_mode_info_t *modes = xcb_randr_get_screen_resources_modes(resources.get());
    for (int i = 0; i < resources->num_modes && !mode; ++i)
        if (modes[i].width == w && modes[i].height == h)
            mode = modes[i].id;
    xcb_generic_error_t *e = nullptr;
    if (!mode) {
        xcb_randr_mode_info_t info;
        std::memset(&info, 0, sizeof info);
        const std::string name = "test-" + std::to_string(w) + 'x' + std::to_string(h);
        info.width = w;
        info.height = h;
        info.htotal = w;
        info.vtotal = h;
        // Pixels per second for 60 frames, as the totals add no blanking: 1280 x 720 gives
        // 55296000.
        info.dot_clock = uint32_t(60) * w * h;
        info.name_len = uint16_t(name.size());
        const auto made = reply(xcb_randr_create_mode_reply(
            c, xcb_randr_create_mode(c, root, info, uint32_t(name.size()), name.c_str()), &e));
        if (!made) {
            *error = QStringLiteral("the server made no mode of %1 x %2 (X error %3)")
                         .arg(w)
                         .arg(h)
                         .arg(e ? e->error_code : 0);
            std::free(e);
            return false;
        }
        mode = made->mode;
        // The output must list the mode before the CRTC can drive it with that mode.
        if ((e = xcb_request_check(c, xcb_randr_add_output_mode_checked(c, output, mode)))) {
            *error = QStringLiteral("the output took no mode of %1 x %2 (X error %3)").arg(w).arg(h).arg(e->error_code);
            std::free(e);
            return false;
        }
    }

    // The screen holds the output's picture throughout: it grows before the
    // picture does and shrinks after it. Millimetres keep 96 dots per inch.
    const auto resize = [&](uint16_t sw, uint16_t sh) {
        e = xcb_request_check(c, xcb_randr_set_screen_size_checked(c, root, sw, sh, uint32_t(sw * 254 / 960),
                                                                   uint32_t(sh * 254 / 960)));
        if (e) {
            *error = QStringLiteral("the screen refused the size %1 x %2 (X error %3)")
                         .arg(sw)
                         .arg(sh)
                         .arg(e->error_code);
            std::free(e);
            return false;
        }
        return true;
    };
    // Going from 1280 x 720 to 800 x 1000, the screen first becomes 1280 x 1000, then the mode is
    // set, then the screen shrinks to 800 x 1000.
    const uint16_t growW = std::max(w, geometry->width), growH = std::max(h, geometry->height);
    if ((growW != geometry->width || growH != geometry->height) && !resize(growW, growH))
        return false;
    const auto set = reply(xcb_randr_set_crtc_config_reply(
        c, xcb_randr_set_crtc_config(c, crtc, XCB_CURRENT_TIME, resources->config_timestamp, 0, 0, mode,
                                     XCB_RANDR_ROTATION_ROTATE_0, 1, &output),
        &e));
    // Refusal comes in two forms: no reply, with e set, or a reply whose status is not success,
    // where e stays null and the message shows -1.
    if (!set || set->status != XCB_RANDR_SET_CONFIG_SUCCESS) {
        *error = QStringLiteral("the output refused the mode of %1 x %2 (X error %3)")
                     .arg(w)
                     .arg(h)
                     .arg(e ? e->error_code : -1);
        std::free(e);
        return false;
    }
    if ((growW != w || growH != h) && !resize(w, h))
        return false;
    return true;
}

} // namespace TestSupport
