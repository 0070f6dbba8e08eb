#pragma once

// A PulseAudio server of a test's own on a private socket, so that the test
// can change volumes, remove sources or stop the server (SIGSTOP) without
// touching anyone else's; pactl checks what the program wrote.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <csignal>

#include <unistd.h>

class PrivatePulseServer {
public:
    explicit PrivatePulseServer(const QStringList &modules)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("pulse"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path() + QStringLiteral("/pulse"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        // Kept off the session bus: a server already there (the one the test
        // script starts) holds the bus names a second server would die for.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_args = QStringList{QStringLiteral("-n"),
                         QStringLiteral("--daemonize=no"),
                         QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disallow-exit"),
                         QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket()};
        for (const QString &m : modules)
            m_args << QStringLiteral("-L") << m;
        start();
    }
    ~PrivatePulseServer() { end(); }

    // Ended and started again on the same socket, as a restart of the
    // desktop's sound server does: its clients lose their connection.
    void restart()
    {
        end();
        start();
    }

    qint64 pid() const { return m_process.processId(); }
    QString socket() const { return m_dir.path() + QStringLiteral("/native"); }
    QByteArray address() const { return "unix:" + socket().toLocal8Bit(); }
    bool ready() { return m_process.state() == QProcess::Running && pactl({QStringLiteral("info")}, nullptr); }

    bool pactl(const QStringList &args, QString *output = nullptr) { return pactlAt(address(), args, output); }

    static bool pactlAt(const QByteArray &address, const QStringList &args, QString *output = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + address} + args);
        if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }

    // The raw value and the per cent of every channel, as pactl reports them.
    QList<QPair<int, int>> sourceVolume(const QString &source)
    {
        QString out;
        pactl({QStringLiteral("get-source-volume"), source}, &out);
        QList<QPair<int, int>> channels;
        static const QRegularExpression re(QStringLiteral(R"((\d+) /\s+(\d+)%)"));
        for (auto it = re.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            channels.append({m.captured(1).toInt(), m.captured(2).toInt()});
        }
        return channels;
    }

private:
    void start()
    {
        m_process.start(QStringLiteral("pulseaudio"), m_args);
        m_process.waitForStarted();
        for (int i = 0; i < 100 && !ready(); ++i)
            QThread::msleep(20);
        if (!ready())
            qWarning().noquote() << "pulseaudio did not start:" << m_process.readAll();
    }
    void end()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_args;
};

// PipeWire with its session manager and its PulseAudio server, as a desktop
// runs them, in a runtime folder of its own. They want a D-Bus session bus,
// which a machine without a desktop (or one run as root) doesn't have: they
// get one of their own from dbus-run-session. The whole group is ended at
// the end.
class PrivatePipeWireServer {
public:
    PrivatePipeWireServer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path() + QStringLiteral("/state"));
        for (const char *name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_REMOTE"})
            env.remove(QString::fromLatin1(name));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // A group of its own, so that the daemons end with it.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process.start(QStringLiteral("dbus-run-session"),
                        {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("pipewire & sleep 0.2; wireplumber & pipewire-pulse & wait")});
        m_process.waitForStarted();
        // Ready once the session manager has made the sink the modules need.
        for (int i = 0; i < 150 && !ready(); ++i)
            QThread::msleep(50);
        if (!ready())
            qWarning().noquote() << "PipeWire did not start:" << m_process.readAll();
    }
    ~PrivatePipeWireServer()
    {
        if (m_process.processId() > 0)
            ::kill(-pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(3000)) {
            ::kill(-pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished();
        }
    }

    QByteArray address() const { return "unix:" + QFile::encodeName(m_dir.path()) + "/pulse/native"; }
    bool ready()
    {
        QString info;
        return m_process.state() == QProcess::Running
               && PrivatePulseServer::pactlAt(address(), {QStringLiteral("info")}, &info)
               && info.contains(QStringLiteral("PipeWire"));
    }
    bool pactl(const QStringList &args, QString *output = nullptr)
    {
        return PrivatePulseServer::pactlAt(address(), args, output);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

const QString NullSource = QStringLiteral("module-null-source source_name=test_microphone");
const QString NullSink = QStringLiteral("module-null-sink sink_name=test_speakers");

// PULSE_SERVER set for a scope, so that the program's connection and the
// capture engine's both find the server the test chose, and the shared one
// stays untouched.
class SoundServerChoice {
public:
    explicit SoundServerChoice(const QByteArray &server)
        : m_had(qEnvironmentVariableIsSet("PULSE_SERVER")), m_old(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", server);
    }
    ~SoundServerChoice()
    {
        if (m_had)
            qputenv("PULSE_SERVER", m_old);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Nothing to record from: a server whose only source is the monitor of its
// output (a monitor plays back, it hears no presenter), or, not running, an
// address where no server answers.
struct NoMicrophoneServer {
    std::unique_ptr<PrivatePulseServer> server;

    explicit NoMicrophoneServer(bool running)
        : server(running ? std::make_unique<PrivatePulseServer>(QStringList{NullSink}) : nullptr)
    {
    }
    bool ready() const { return !server || server->ready(); }
    QByteArray address() const
    {
        return server ? server->address() : QByteArrayLiteral("unix:/nonexistent/vantorel-no-server");
    }
};
