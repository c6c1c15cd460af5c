/*
 * Runs a program to its end with the given arguments, working folder, environment and, optionally,
 * a file for standard output. It collects the exit status and both output streams into a
 * Prozessergebnis. The two file helpers read and write whole files for the tests' comparisons.
 */
#pragma once

// Starting the runner (or tollwut-stats) as a process and reading files,
// for the tests of the programs.

#include <QFile>
#include <QProcess>
#include <QTest>

struct Prozessergebnis
{
    // Stays -1 when the process did not finish in time or did not exit normally.
    int status = -1;
    QByteArray aus, fehler;
};

inline Prozessergebnis prozessStarten(const QString &programm, const QStringList &argumente,
                                      const QString &ordner = {}, const QString &ausgabedatei = {},
                                      const QProcessEnvironment &umgebung = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(umgebung);
    if (!ordner.isEmpty())
        p.setWorkingDirectory(ordner);
    // With an output file, standard output goes there and aus stays empty.
    if (!ausgabedatei.isEmpty())
        p.setStandardOutputFile(ausgabedatei);
    p.start(programm, argumente);
    Prozessergebnis e;
    // Waits five minutes at most. A process still running is killed and waited for, and the result
    // keeps status -1 with empty outputs.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        qWarning("%s did not finish", qPrintable(programm));
        return e;
    }
    e.aus = p.readAllStandardOutput();
    e.fehler = p.readAllStandardError();
    // A crash leaves status at -1; its standard error is shown in the warning.
    if (p.exitStatus() == QProcess::NormalExit)
        e.status = p.exitCode();
    else
        qWarning("%s crashed: %s", qPrintable(programm), e.fehler.constData());
    return e;
}

inline QByteArray dateiLesen(const QString &pfad)
{
    QFile f(pfad);
    // A file that cannot be opened reads as the marker text rather than an empty array, so a
    // comparison with an expected empty file still fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void dateiSchreiben(const QString &pfad, const QByteArray &inhalt)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}
