#include "hauptfenster.h"

#include <QApplication>

#include <csignal>

int main(int argc, char **argv)
{
    // The progress table is a by-product: a reader of standard output that
    // goes away (| head) must not take the window with it. Writes then fail
    // with EPIPE, which the territory widget ignores.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication anwendung(argc, argv);
    Hauptfenster fenster(nullptr, nullptr);
    fenster.setWindowTitle(QStringLiteral("Korvan - Tollwutmodell - Version 1.5 - pmx05"));
    fenster.show();
    return anwendung.exec();
}
