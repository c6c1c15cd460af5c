#include "hauptfenster.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication anwendung(argc, argv);
    Hauptfenster fenster(nullptr, nullptr);
    fenster.setWindowTitle(QStringLiteral("Korvan - Tollwutmodell - Version 1.5 - pmx05"));
    fenster.show();
    return anwendung.exec();
}
