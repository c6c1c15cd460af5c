#pragma once

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QWidget>

#include <utility>

// Containers that place their children in the order they are made, so the
// main window reads as a list of controls: a grid filled row by row in a
// fixed number of columns, and a titled frame that sets them side by side.

class Raster : public QWidget
{
public:
    Raster(int spaltenzahl, QWidget *parent) : QWidget(parent), spaltenzahl(spaltenzahl)
    {
        auto *gitter = new QGridLayout(this);
        gitter->setContentsMargins(0, 0, 0, 0);
        gitter->setSpacing(3);
    }

    template <typename W, typename... Argumente> W *neu(Argumente &&...argumente)
    {
        auto *w = new W(std::forward<Argumente>(argumente)..., this);
        static_cast<QGridLayout *>(layout())->addWidget(w, anzahl / spaltenzahl, anzahl % spaltenzahl);
        ++anzahl;
        return w;
    }

private:
    const int spaltenzahl;
    int anzahl = 0;
};

class Gruppe : public QGroupBox
{
public:
    Gruppe(const QString &titel, QWidget *parent) : QGroupBox(titel, parent) { new QHBoxLayout(this); }

    template <typename W, typename... Argumente> W *neu(Argumente &&...argumente)
    {
        auto *w = new W(std::forward<Argumente>(argumente)..., this);
        layout()->addWidget(w);
        return w;
    }
};
