// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PulseAudio server of the test's own, on a private socket: a null sink "beacon" to play
// into, and, since Qt hides monitor sources, a real source "radio" remapped from the sink's
// monitor and made the default. Any user may run it, root included.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

#include <csignal>
#include <sys/prctl.h>

class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString& serverFolder) : folder(serverFolder) {}
    ~PrivateSoundServer() { Stop(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    QString Address() const { return u"unix:"_qs + QDir(folder).filePath(u"native"_qs); }

    // Starts the server and waits (a few seconds at most) until it answers; why tells what
    // failed.
    bool Start(QString& why)
    {
        if (QStandardPaths::findExecutable(u"pulseaudio"_qs).isEmpty() ||
            QStandardPaths::findExecutable(u"pactl"_qs).isEmpty()) {
            why = u"pulseaudio or pactl is not installed"_qs;
            return false;
        }
        QDir().mkpath(folder);
        server = std::make_unique<QProcess>();
        server->setProcessEnvironment(Environment());
        // Its output goes to a file: a server holding the test's own output open would keep
        // CTest waiting for the end of it.
        server->setStandardOutputFile(QProcess::nullDevice());
        server->setStandardErrorFile(QDir(folder).filePath(u"server.log"_qs));
        // A test that crashes takes its server with it.
        server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server->start(u"pulseaudio"_qs,
                      {u"--daemonize=no"_qs, u"--system=false"_qs, u"-n"_qs,
                       u"--exit-idle-time=-1"_qs, u"--use-pid-file=false"_qs,
                       u"--log-level=error"_qs, u"--disable-shm=true"_qs, u"-L"_qs,
                       u"module-native-protocol-unix auth-anonymous=1 socket="_qs +
                           QDir(folder).filePath(u"native"_qs),
                       u"-L"_qs,
                       u"module-null-sink sink_name=beacon "
                       "sink_properties=device.description=Receiver-output"_qs,
                       u"-L"_qs, RemapModuleArguments()});
        if (!server->waitForStarted(5000)) {
            why = u"pulseaudio did not start: "_qs + server->errorString();
            server.reset();
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!Pactl({u"info"_qs})) {
            if (waited.elapsed() > 10000 || server->state() != QProcess::Running) {
                why = u"pulseaudio started but does not answer"_qs;
                Stop();
                return false;
            }
            QThread::msleep(100);
        }
        return Pactl({u"set-default-source"_qs, u"radio"_qs});
    }

    void Stop()
    {
        if (server) {
            server->kill();
            server->waitForFinished(5000);
            server.reset();
        }
    }

    bool Pactl(const QStringList& arguments, QString* output = nullptr) const
    {
        QProcess pactl;
        pactl.setProcessEnvironment(Environment());
        pactl.start(u"pactl"_qs, arguments);
        if (!pactl.waitForFinished(5000)) {
            pactl.kill();
            pactl.waitForFinished(1000);
            return false;
        }
        if (output != nullptr) {
            *output = QString::fromUtf8(pactl.readAllStandardOutput());
        }
        return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
    }

    // Unloads the remapped source "radio": the input goes away as a pulled-out card does.
    bool RemoveRadio() const
    {
        QString modules;
        if (!Pactl({u"list"_qs, u"short"_qs, u"modules"_qs}, &modules)) {
            return false;
        }
        for (const QString& line : modules.split(u'\n')) {
            if (line.contains(u"module-remap-source"_qs)) {
                return Pactl({u"unload-module"_qs, line.section(u'\t', 0, 0)});
            }
        }
        return false;
    }

    // Unloads the sink "beacon", and with its monitor the source "radio" remapped from it:
    // the server is left without any input, as a laptop whose only sound card was pulled
    // out.
    bool RemoveEveryInput() const
    {
        QString modules;
        if (!Pactl({u"list"_qs, u"short"_qs, u"modules"_qs}, &modules)) {
            return false;
        }
        for (const QString& line : modules.split(u'\n')) {
            if (line.contains(u"module-null-sink"_qs)) {
                return Pactl({u"unload-module"_qs, line.section(u'\t', 0, 0)});
            }
        }
        return false;
    }
    // How long the player's own buffer holds the audio before the sink has it.
    static constexpr int PlayerLatencyMs = 500;

    // Plays a sound file into the sink; the caller waits for the process.
    std::unique_ptr<QProcess> Play(const QString& path) const
    {
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(Environment());
        // A player that asks for a short latency, as an SDR program does: without it the
        // null sink renders in blocks of up to two seconds, and its monitor hears that late.
        // Not much shorter: on a busy machine the player then runs dry, and the keying breaks
        // (at 50 ms frames were lost on two shared cores).
        player->start(u"paplay"_qs,
                      {u"--device=beacon"_qs,
                       u"--latency-msec="_qs + QString::number(PlayerLatencyMs), path});
        return player;
    }

private:
    static QString RemapModuleArguments()
    {
        return u"module-remap-source source_name=radio master=beacon.monitor "
               "source_properties=device.description=Radio"_qs;
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The server keeps its cookie and state here, not in the user's home.
        environment.insert(u"HOME"_qs, folder);
        environment.insert(u"XDG_RUNTIME_DIR"_qs, folder);
        environment.insert(u"XDG_CONFIG_HOME"_qs, folder);
        environment.insert(u"PULSE_SERVER"_qs, Address());
        return environment;
    }

    QString folder;
    std::unique_ptr<QProcess> server;
};
