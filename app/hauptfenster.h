#pragma once

#include <QWidget>

class Fuchsflaeche;

// The main window: the territory widget on top, then the status row, the
// parameter groups and the buttons. Everything the user does travels along
// its connections straight to the territory widget.
class Hauptfenster : public QWidget
{
public:
    explicit Hauptfenster(QWidget *parent = nullptr, const char *name = nullptr);

protected:
    // Closing the window ends the program, also in the middle of a run,
    // whose loop would otherwise go on without a window.
    void closeEvent(QCloseEvent *ereignis) override;

private:
    Fuchsflaeche *flaeche;
};
