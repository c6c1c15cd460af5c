// Grid storage over inclusive bounds, and the fatal-error report.

#include "matrix.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

// Child modes: each ends the process through the error report.
int kindLaufen(const char *modus)
{
    // Left in the stdout buffer: only an orderly exit flushes it.
    std::printf("gepuffert");
    if (std::strcmp(modus, "text") == 0)
        laufzeitfehler("alles kaputt");
    // As the programs end on a grid they cannot allocate.
    try {
        if (std::strcmp(modus, "zeiger") == 0)
            matrix(5, 4, 0, 9);
        if (std::strcmp(modus, "zellen") == 0)
            matrix(0, 9, 3, 1);
    } catch (const Matrixfehler &f) {
        laufzeitfehler(f.what());
    }
    return 2;
}

} // namespace

class TstMatrix : public QObject
{
    Q_OBJECT

private slots:
    void anordnung_data();
    void anordnung();
    void fehlerbericht_data();
    void fehlerbericht();
};

void TstMatrix::anordnung_data()
{
    QTest::addColumn<int>("lo1");
    QTest::addColumn<int>("hi1");
    QTest::addColumn<int>("lo2");
    QTest::addColumn<int>("hi2");
    QTest::newRow("Gitter 250x100") << 0 << 249 << 0 << 99;
    QTest::newRow("1..3 x 1..2") << 1 << 3 << 1 << 2;
    QTest::newRow("eine Zelle") << 0 << 0 << 0 << 0;
    QTest::newRow("eine Zeile") << 0 << 0 << 0 << 6;
    QTest::newRow("negative Grenzen") << -2 << 2 << -3 << 1;
}

void TstMatrix::anordnung()
{
    QFETCH(int, lo1);
    QFETCH(int, hi1);
    QFETCH(int, lo2);
    QFETCH(int, hi2);
    const int l = hi2 - lo2 + 1;

    int **m = matrix(lo1, hi1, lo2, hi2);
    QVERIFY(m);
    // m[lo1][lo2] is cell 1: cell 0 of the block is the spare before it.
    int *const block = &m[lo1][lo2] - 1;
    for (int i = lo1; i <= hi1; ++i)
        for (int j = lo2; j <= hi2; ++j) {
            const long zelle = (i - lo1) * l + (j - lo2) + 1;
            if (&m[i][j] != block + zelle)
                QFAIL(qPrintable(QStringLiteral("[%1][%2] is not cell %3").arg(i).arg(j).arg(zelle)));
            m[i][j] = static_cast<int>(zelle);
        }
    QCOMPARE(&m[hi1][hi2], block + (hi1 - lo1 + 1) * l);
    // The spares belong to the allocation: writing them is allowed.
    block[0] = -1;
    *(m + lo1 - 1) = nullptr;
    for (int i = lo1; i <= hi1; ++i)
        for (int j = lo2; j <= hi2; ++j)
            QCOMPARE(m[i][j], (i - lo1) * l + (j - lo2) + 1);

    // Frees exactly the two allocations; a wrong start would abort in free().
    matrixfreigeben(m, lo1, lo2);
}

void TstMatrix::fehlerbericht_data()
{
    QTest::addColumn<QString>("modus");
    QTest::addColumn<QString>("text");
    QTest::newRow("laufzeitfehler") << "text" << "alles kaputt";
    QTest::newRow("Zeiger scheitern") << "zeiger" << "allocation failure 1 in matrix()";
    QTest::newRow("Zellen scheitern") << "zellen" << "allocation failure 2 in matrix()";
}

void TstMatrix::fehlerbericht()
{
    QFETCH(QString, modus);
    QFETCH(QString, text);

    QProcess kind;
    kind.start(QCoreApplication::applicationFilePath(), {"--kind", modus});
    QVERIFY(kind.waitForFinished(30000));
    QCOMPARE(kind.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kind.exitCode(), 1);
    QCOMPARE(QString::fromLatin1(kind.readAllStandardError()),
             "Numerical run-time error...\n" + text + "\n...now exiting to system...\n");
    QCOMPARE(QString::fromLatin1(kind.readAllStandardOutput()), QStringLiteral("gepuffert"));
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--kind") == 0)
        return kindLaufen(argv[2]);
    QCoreApplication app(argc, argv);
    TstMatrix test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matrix.moc"
