#include "fensterstart.h"
#include "hauptfenster.h"
#include "matrix.h"

#include <QApplication>
#include <QIcon>

#include <csignal>
#include <cstdio>

int main(int argc, char **argv)
{
    // The progress table is a by-product: a reader of standard output that
    // goes away (| head) must not take the window with it. Writes then fail
    // with EPIPE, which the territory widget ignores.
    std::signal(SIGPIPE, SIG_IGN);

    // Before the application object: help, version and errors need no display.
    const Fensterstart start = fensterstartLesen(std::vector<std::string>(argv + 1, argv + argc));
    if (start.ende) {
        std::fputs(start.text.c_str(), *start.ende == 0 ? stdout : stderr);
        return std::fflush(stdout) == 0 || *start.ende != 0 ? *start.ende : 1;
    }

    // Qt sees only what is not ours.
    std::vector<char *> qtargumente{argv[0]};
    for (const std::string &a : start.uebrige)
        qtargumente.push_back(const_cast<char *>(a.c_str()));
    int qtanzahl = static_cast<int>(qtargumente.size());
    qtargumente.push_back(nullptr);

    QApplication anwendung(qtanzahl, qtargumente.data());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tollwut.svg")));
    // Lets a Wayland desktop find the menu entry, and with it the icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tollwut"));
    try {
        Hauptfenster fenster(nullptr, nullptr);
        fenster.starten(start);
        std::fprintf(stderr, "seed %ld\n", static_cast<long>(fenster.saatzahl()));
        fenster.setWindowTitle(QStringLiteral("Korvan - Tollwutmodell - Version 1.5 - pmx05"));
        fenster.show();
        return anwendung.exec();
    } catch (const Matrixfehler &f) {
        // Grids the memory cannot hold: the model's own three lines.
        laufzeitfehler(f.what());
    }
}
