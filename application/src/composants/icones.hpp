/*
 * Declares a set of free functions that each return a QIcon for the colour they are given. They
 * all share the signature named by FabriqueIcone, so code can hold a pointer to any of them and
 * choose the colour later. The colour is an argument of the call, so an icon that must follow a
 * colour change is asked for again with the new colour.
 */
#pragma once

#include <QColor>
#include <QIcon>

namespace quillax {

// Icons drawn at any size in one colour.
using FabriqueIcone = QIcon (*)(const QColor& couleur);

// Keep the single QColor parameter: a further one, even with a default value, changes the
// function's type, and it no longer fits FabriqueIcone.
QIcon iconeErreur(const QColor& couleur);
QIcon iconeCopier(const QColor& couleur);
QIcon iconeRetour(const QColor& couleur);
QIcon iconeActualiser(const QColor& couleur);
QIcon iconeFenetre(const QColor& couleur);
QIcon iconeReglages(const QColor& couleur);
QIcon iconeRecherche(const QColor& couleur);
QIcon iconeEffacer(const QColor& couleur);
QIcon iconeEcran(const QColor& couleur);
QIcon iconeMinuteur(const QColor& couleur);
QIcon iconeImporter(const QColor& couleur);
QIcon iconeDefilement(const QColor& couleur);
QIcon iconeExporter(const QColor& couleur);
QIcon iconeEpingle(const QColor& couleur);
QIcon iconeEpinglePleine(const QColor& couleur);
QIcon iconeSupprimer(const QColor& couleur);
QIcon iconeAutresActions(const QColor& couleur);
QIcon iconeAnnuler(const QColor& couleur);
QIcon iconeRetablir(const QColor& couleur);
QIcon iconeImageCassee(const QColor& couleur);

// The editor's tools.
QIcon iconeSelection(const QColor& couleur);
QIcon iconeCrayon(const QColor& couleur);
QIcon iconeLigne(const QColor& couleur);
QIcon iconeFleche(const QColor& couleur);
QIcon iconeRectangle(const QColor& couleur);
QIcon iconeEllipse(const QColor& couleur);
QIcon iconeSurligneur(const QColor& couleur);
QIcon iconeTexte(const QColor& couleur);
QIcon iconeNumero(const QColor& couleur);
QIcon iconeFlou(const QColor& couleur);
QIcon iconePixel(const QColor& couleur);
QIcon iconeRecadrage(const QColor& couleur);

}  // namespace quillax
