#pragma once

// A PulseAudio server of a test's own on a private socket, so that the test
// can change volumes, remove sources or stop the server (SIGSTOP) without
// touching anyone else's; pactl checks what the program wrote.
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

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
        QStringList args{QStringLiteral("-n"),
                         QStringLiteral("--daemonize=no"),
                         QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disallow-exit"),
                         QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket()};
        for (const QString &m : modules)
            args << QStringLiteral("-L") << m;
        m_process.start(QStringLiteral("pulseaudio"), args);
        m_process.waitForStarted();
        for (int i = 0; i < 100 && !ready(); ++i)
            QThread::msleep(50);
        if (!ready())
            qWarning().noquote() << "pulseaudio did not start:" << m_process.readAll();
    }
    ~PrivatePulseServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    qint64 pid() const { return m_process.processId(); }
    QString socket() const { return m_dir.path() + QStringLiteral("/native"); }
    QByteArray address() const { return "unix:" + socket().toLocal8Bit(); }
    bool ready() { return m_process.state() == QProcess::Running && pactl({QStringLiteral("info")}, nullptr); }

    bool pactl(const QStringList &args, QString *output = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + address()} + args);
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
