/*
 * Writes the application's Qt style sheet from a Theme. Each fragment pairs a template holding
 * "@name" placeholders with a list of colours, and remplir swaps one for the other; feuilleDeStyle
 * joins the results. States such as hover, pressed and disabled are mostly the theme's text colour
 * at a low opacity, so the same rules suit a light and a dark surface. Since nothing is kept
 * between calls, a theme change means building the sheet again.
 */
#include "apparence/feuille_style.hpp"

#include <QColor>
#include <algorithm>
#include <utility>
#include <vector>

namespace quillax {

namespace {

// Alpha is written on the same 0 to 255 scale as the other channels: an opacity of 0.06 comes out
// as 15.
QString rgba(const QColor& couleur) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(couleur.red())
      .arg(couleur.green())
      .arg(couleur.blue())
      .arg(couleur.alpha());
}

// `modele` with each "@name" replaced by its colour; longer names first, so that a name
// that begins another never cuts it.
QString remplir(QString modele, std::vector<std::pair<QString, QColor>> couleurs) {
  // With "primaire" replaced first, "@primaireSurvol" would become a colour followed by a stray
  // "Survol". Names of equal length may come in either order, as neither can begin the other.
  std::sort(couleurs.begin(), couleurs.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  // The inserted rgba() text holds no "@", so a later pass can't alter an earlier result. A
  // placeholder missing from the list stays in the sheet as it is, so template and list must be
  // changed together.
  for (const auto& [nom, couleur] : couleurs) modele.replace(QLatin1Char('@') + nom, rgba(couleur));
  return modele;
}

// These four differ only in opacity, rising from a hover tint to disabled text. Being translucent,
// they blend with whatever lies beneath them.
QColor survol(const Theme& t) { return attenuee(t.surSurface, 0.06); }
QColor presse(const Theme& t) { return attenuee(t.surSurface, 0.12); }
QColor contour(const Theme& t) { return attenuee(t.surSurface, 0.25); }
QColor inactif(const Theme& t) { return attenuee(t.surSurface, 0.38); }
// Hovering moves the colour away from the surface: brighter on a dark theme, deeper on a light
// one. A factor of 108 multiplies or divides the HSV value by 1.08.
QColor primaireSurvol(const Theme& t) { return t.sombre ? t.primaire.lighter(108) : t.primaire.darker(108); }
// The raised surface of menus and lists, a step off the window's.
QColor fondFlottant(const Theme& t) { return t.sombre ? t.surfaceConteneur.lighter(135) : QColor(Qt::white); }

}  // namespace

QString fragmentInfobulles(const Theme& t) {
  return remplir(QStringLiteral(R"(
QToolTip { background-color: @fond; color: @texte; border: none; border-radius: 4px; padding: 4px 8px;
  font-family: "Menlo", "DejaVu Sans Mono", monospace; font-size: 12px; }
)"),
                 {{"fond", t.infobulleFond}, {"texte", t.infobulleTexte}});
}

// The look hangs on the dynamic property "variante"; a button without it gets only the shared
// radius and padding. Qt doesn't re-evaluate property selectors by itself, so a button whose
// variant changes after it was styled must be polished again.
QString fragmentBoutons(const Theme& t) {
  // Among equally specific rules the last one wins, so the :disabled rules must stay below the
  // :hover ones to replace their fill.
  return remplir(QStringLiteral(R"(
QPushButton { border-radius: 6px; padding: 7px 16px; }
QPushButton[variante="plein"] { background-color: @primaire; color: @surPrimaire; border: none; font-weight: 600; }
QPushButton[variante="plein"]:hover { background-color: @primaireSurvol; }
QPushButton[variante="tonal"] { background-color: @tonal; color: @surTonal; border: none; font-weight: 600; }
QPushButton[variante="tonal"]:hover { background-color: @tonalSurvol; }
QPushButton[variante="contour"] { background-color: transparent; color: @texte; border: 1px solid @contour; }
QPushButton[variante="contour"]:hover { background-color: @survol; }
QPushButton[variante="texte"] { background-color: transparent; color: @discret; border: none; padding: 4px 8px; }
QPushButton[variante="texte"]:hover { background-color: @survol; }
QPushButton[variante="plein"]:disabled, QPushButton[variante="tonal"]:disabled { background-color: @inactifFond; color: @inactif; }
QPushButton[variante="contour"]:disabled, QPushButton[variante="texte"]:disabled { color: @inactif; }
QPushButton[variante="contour"]:disabled { border-color: @inactifFond; }
)"),
                 {{"primaire", t.primaire},
                  {"surPrimaire", t.surPrimaire},
                  {"primaireSurvol", primaireSurvol(t)},
                  {"tonal", t.secondaireConteneur},
                  {"surTonal", t.surSecondaireConteneur},
                  {"tonalSurvol", t.sombre ? t.secondaireConteneur.lighter(112) : t.secondaireConteneur.darker(106)},
                  {"texte", t.surSurface},
                  {"contour", contour(t)},
                  {"survol", survol(t)},
                  {"discret", t.surSurfaceVariante},
                  {"inactifFond", presse(t)},
                  {"inactif", inactif(t)}});
}

QString fragmentBoutonsIcones(const Theme& t) {
  // A pressed button is also hovered, so :pressed has to follow :hover. The :disabled:hover rule
  // names two states and is thus more specific, which lets it cancel the hover tint on a disabled
  // icon.
  return remplir(QStringLiteral(R"(
QToolButton[variante="icone"] { background-color: transparent; color: @texte; border: none; border-radius: 6px; padding: 0; }
QToolButton[variante="icone"]:hover { background-color: @survol; }
QToolButton[variante="icone"]:pressed { background-color: @presse; }
QToolButton[variante="icone"]:disabled { color: @inactif; }
QToolButton[variante="icone"]:disabled:hover { background-color: transparent; }
QToolButton[variante="zoom"] { background-color: transparent; color: @texte; border: none; border-radius: 6px; padding: 4px 6px; }
QToolButton[variante="zoom"]:hover { background-color: @survol; }
QToolButton[variante="zoom"]::menu-indicator { image: none; width: 0px; }
)"),
                 {{"texte", t.surSurface}, {"survol", survol(t)}, {"presse", presse(t)}, {"inactif", inactif(t)}});
}

QString fragmentChamps(const Theme& t) {
  // The border goes from 0.20 opacity at rest to 0.25 when focused or disabled. The text colour is
  // the same in all these states.
  return remplir(QStringLiteral(R"(
QLineEdit { background-color: transparent; color: @texte; border: 1px solid @repos; border-radius: 6px; padding: 5px 8px; }
QLineEdit:focus, QLineEdit:disabled { border-color: @contour; }
)"),
                 {{"texte", t.surSurface}, {"repos", attenuee(t.surSurface, 0.20)}, {"contour", contour(t)}});
}

QString fragmentMenus(const Theme& t) {
  // The selected entry gets a faint tint of the primary colour (0.14), so its text can keep the
  // normal colour. The outer border and the separators share one shade.
  return remplir(QStringLiteral(R"(
QMenu { background-color: @fond; color: @texte; border: 1px solid @bord; padding: 4px; }
QMenu::item { padding: 6px 20px 6px 12px; border-radius: 4px; }
QMenu::item:selected { background-color: @choix; }
QMenu::item:disabled { color: @inactif; }
QMenu::separator { height: 1px; background-color: @bord; margin: 4px 8px; }
)"),
                 {{"fond", fondFlottant(t)},
                  {"texte", t.surSurface},
                  {"bord", attenuee(t.surSurface, 0.12)},
                  {"choix", attenuee(t.primaire, 0.14)},
                  {"inactif", inactif(t)}});
}

QString fragmentDeroulants(const Theme& t) {
  // The drop-down list is a separate item view inside the combo box and needs its own rules. Its
  // selection-color is set to the normal text colour because the palette's highlighted text is
  // meant for a solid primary fill, not for this pale tint.
  return remplir(QStringLiteral(R"(
QComboBox { background-color: transparent; color: @texte; border: 1px solid @contour; border-radius: 6px; padding: 3px 8px; }
QComboBox:hover { background-color: @survol; }
QComboBox:disabled { color: @inactif; }
QComboBox QAbstractItemView { background-color: @fond; color: @texte; border: 1px solid @bord; outline: 0; padding: 4px;
  selection-background-color: @choix; selection-color: @texte; }
)"),
                 {{"texte", t.surSurface},
                  {"contour", contour(t)},
                  {"survol", survol(t)},
                  {"inactif", inactif(t)},
                  {"fond", fondFlottant(t)},
                  {"bord", attenuee(t.surSurface, 0.12)},
                  {"choix", attenuee(t.primaire, 0.14)}});
}

QString fragmentCurseurs(const Theme& t) {
  // The handle is 16 px on a 4 px groove, so it must overhang by (16 - 4) / 2 = 6 px on each side,
  // hence the margin of -6px. Its radius of 8 makes it a circle, and the 20 px minimum height
  // leaves room for it. A new handle or groove size means recomputing these. Only horizontal
  // sliders have groove and handle rules.
  return remplir(QStringLiteral(R"(
QSlider { min-height: 20px; }
QSlider::groove:horizontal { height: 4px; background-color: @piste; border-radius: 2px; }
QSlider::sub-page:horizontal { background-color: @primaire; border-radius: 2px; }
QSlider::handle:horizontal { background-color: @primaire; width: 16px; height: 16px; margin: -6px 0; border-radius: 8px; }
QSlider::handle:horizontal:hover { background-color: @primaireSurvol; }
QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background-color: @inactif; }
)"),
                 {{"piste", presse(t)}, {"primaire", t.primaire}, {"primaireSurvol", primaireSurvol(t)},
                  {"inactif", inactif(t)}});
}

QString fragmentBarresDefilement(const Theme& t) {
  // A 10 px bar less 2 px of margin on both sides leaves a 6 px handle, which the 3 px radius
  // rounds fully. The 28 px minimum keeps the handle large enough to grab in very long content.
  // Zero-sized line buttons remove the arrows.
  return remplir(QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background-color: @poignee; border-radius: 3px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::handle:hover { background-color: @poigneeSurvol; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)"),
                 {{"poignee", attenuee(t.surSurface, 0.22)}, {"poigneeSurvol", attenuee(t.surSurface, 0.40)}});
}

QString feuilleDeStyle(const Theme& t) {
  // Each fragment is filled before joining, so one name may stand for different colours: "fond" is
  // the tooltip's background in one and the raised surface in another.
  return fragmentInfobulles(t) + fragmentBoutons(t) + fragmentBoutonsIcones(t) + fragmentChamps(t) +
         fragmentMenus(t) + fragmentDeroulants(t) + fragmentCurseurs(t) + fragmentBarresDefilement(t);
}

}  // namespace quillax
