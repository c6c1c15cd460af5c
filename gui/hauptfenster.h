#pragma once

#include <QWidget>

#include <cstdint>
#include <iosfwd>

class Fuchsflaeche;
class QCheckBox;
class QSpinBox;
struct Fensterstart;
struct Modellzustand;

// The main window: the territory widget on top, then the status row, the
// parameter groups and the buttons. Everything the user does travels along
// its connections straight to the territory widget.
class Hauptfenster : public QWidget
{
public:
    explicit Hauptfenster(QWidget *parent = nullptr, const char *name = nullptr);

    // What the command line asked for: a seed, a start grid or a state.
    void starten(const Fensterstart &start);
    std::int32_t saatzahl() const;

    // A state into the model and the controls; false, and nothing changed,
    // when its extent is not the window's.
    bool zustandLaden(const Modellzustand &z);
    // Empty, or a message saying why the state was not saved or loaded.
    QString zustandSpeichern(const QString &pfad);
    // A state loaded is reported as "seed N (from FILE, step S)".
    QString zustandOeffnen(const QString &pfad);
    // Where such reports go; standard error unless a test says otherwise.
    void setMeldungsstrom(std::ostream &strom) { meldungen = &strom; }

protected:
    // Closing the window ends the program, also in the middle of a run,
    // whose loop would otherwise go on without a window.
    void closeEvent(QCloseEvent *ereignis) override;

private:
    // Ctrl+S and Ctrl+O: at the end of the step in progress, a file dialog.
    void speichernWaehlen();
    void oeffnenWaehlen();
    // Hands typed numbers on, so that the model uses what the boxes show.
    void eingabenUebernehmen();

    Fuchsflaeche *flaeche;
    QSpinBox *anstecken, *genesen, *sterben, *wander, *mig, *maxdist;
    QCheckBox *periodisch, *fern, *fern2;
    std::ostream *meldungen;
};
