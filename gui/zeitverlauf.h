#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintEvent;

// The time-series window: a separate dialog that plots the share of infected
// territories against the step number. getinfected keeps the share received
// last; each getstep stores it as the point of that step and schedules a
// deferred repaint. Up to 512 points are held: up to step 511 the x axis
// widens through 64, 128, 256 and 512 steps, then the plot goes on in pages
// of 512 steps, each page starting at the last value of the page before.
class Zeitverlauf : public QDialog
{
    Q_OBJECT

public:
    explicit Zeitverlauf(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false);

    // A copy of the members that describe the plot, for callers that only look.
    struct Zustand {
        int stelle;
        double letzterwert;
        int startwert;
        int skala;
        int seite;
    };
    Zustand zustand() const { return {stelle, letzterwert, startwert, skala, seite}; }
    // The stored share at index i of the page, 0 <= i < 512.
    double wert(int i) const { return werte[i]; }
    // The off-screen picture as the last paint event left it.
    const QPixmap &bild() const { return puffer; }

    // " Aktueller Schritt : " followed by the number of the step received last.
    QString ueberschrift() const;
    // The step labels under the plot area, from left to right: quarter, half,
    // three quarters and right edge of the x axis.
    QStringList schrittbeschriftungen() const;

    // Clears the picture and draws frame, grid lines and labels with the given
    // painter, in the coordinates of the full-size picture.
    void achsenzeichnen(QPainter *painter);

public slots:
    void visibility(bool vis);
    void getinfected(double anteilI);
    void getstep(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void eintragen();

    int stelle = 0;           // index into werte of the step received last, 0 .. 511
    double letzterwert = 0.0; // share received last, as a fraction 0 .. 1
    QPixmap puffer;           // off-screen picture of the whole dialog
    double werte[512] = {};   // stored shares, one per step of the page; never cleared
    int startwert = 0;        // logical y where the line starts, at x = 0
    int skala = 512;          // steps spanned by the x axis: 64, 128, 256 or 512
    int seite = 0;            // page p holds the steps p * 512 .. p * 512 + 511
    int plothoehe = 200;      // height of the plot area, pixels
    int plotbreite = 512;     // width of the plot area, pixels
    int randbreite = 33;      // margin between the dialog's edge and the plot area, pixels
};
