/*
 * Turns a Theme into the look of the whole application: a palette for what the Fusion style
 * paints, and a style sheet for tooltips, buttons and line edits. appliquerTheme stores the theme
 * first, then sets style, palettes, font and sheet; themeCourant gives back the stored one.
 * paletteDe and feuilleDeStyle work from the theme passed to them, not from the stored one.
 */
#include "theme_qt.hpp"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace quillax {

namespace {

// Tooltips wait 500 ms; everything else is the Fusion style, which follows palettes.
class StyleQuillax : public QProxyStyle {
 public:
  // The proxy takes ownership of the Fusion style it wraps.
  StyleQuillax() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint indice, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* retour) const override {
    if (indice == SH_ToolTip_WakeUpDelay) return DELAI_INFOBULLE_MS;
    return QProxyStyle::styleHint(indice, option, widget, retour);
  }
};

// Built on first use with the light theme, so themeCourant has an answer before the first
// appliquerTheme. Later themes are assigned into the same object: a reference kept from
// themeCourant then shows the new colours.
Theme& courant() {
  static Theme theme = themeClair();
  return theme;
}

// Alpha is written from 0 to 255, not as a fraction: opaque black gives rgba(0, 0, 0, 255).
QString rgba(const QColor& couleur) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(couleur.red())
      .arg(couleur.green())
      .arg(couleur.blue())
      .arg(couleur.alpha());
}

}  // namespace

const Theme& themeCourant() { return courant(); }

QPalette paletteDe(const Theme& t) {
  QPalette p;
  p.setColor(QPalette::Window, t.surface);
  p.setColor(QPalette::WindowText, t.surSurface);
  p.setColor(QPalette::Base, t.surface);
  p.setColor(QPalette::AlternateBase, t.surfaceConteneur);
  p.setColor(QPalette::Text, t.surSurface);
  p.setColor(QPalette::Button, t.surfaceConteneur);
  p.setColor(QPalette::ButtonText, t.surSurface);
  p.setColor(QPalette::BrightText, ROUGE_ERREUR);
  p.setColor(QPalette::Highlight, t.primaire);
  p.setColor(QPalette::HighlightedText, t.surPrimaire);
  p.setColor(QPalette::Link, t.primaire);
  p.setColor(QPalette::ToolTipBase, t.infobulleFond);
  p.setColor(QPalette::ToolTipText, t.infobulleTexte);
  p.setColor(QPalette::PlaceholderText, t.surSurfaceVariante);
  p.setColor(QPalette::Light, t.surfaceConteneur.lighter(110));
  p.setColor(QPalette::Midlight, t.contourVariante);
  p.setColor(QPalette::Mid, t.contour);
  p.setColor(QPalette::Dark, t.contour.darker(130));
  p.setColor(QPalette::Shadow, QColor(0, 0, 0, 60));
  // setColor without a group writes all the groups, so these disabled shades must come after the
  // plain roles, which would overwrite them.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, attenuee(t.surSurface, 0.38));
  return p;
}

QString feuilleDeStyle(const Theme& t) {
  const QString contourChamp = rgba(attenuee(t.surSurface, 0.20));
  const QString contour = rgba(attenuee(t.surSurface, 0.25));
  const QString survol = rgba(attenuee(t.surSurface, 0.06));
  const QString inactifFond = rgba(attenuee(t.surSurface, 0.12));
  const QString inactifTexte = rgba(attenuee(t.surSurface, 0.38));
  // The first arg call fills %1 to %9 and the second %10 to %15, so the order of the values is the
  // numbering: %10 is contour, %11 survol, %15 contourChamp. A new placeholder in the middle
  // shifts the later ones. The colours hold no percent sign that the second call could take for a
  // placeholder.
  return QStringLiteral(R"(
QToolTip { background-color: %1; color: %2; border: none; border-radius: 4px; padding: 4px 8px;
  font-family: "Menlo", "DejaVu Sans Mono", monospace; font-size: 12px; }
QPushButton { border-radius: 6px; padding: 7px 16px; }
QPushButton[variante="plein"] { background-color: %3; color: %4; border: none; font-weight: 600; }
QPushButton[variante="plein"]:hover { background-color: %5; }
QPushButton[variante="tonal"] { background-color: %6; color: %7; border: none; font-weight: 600; }
QPushButton[variante="tonal"]:hover { background-color: %8; }
QPushButton[variante="contour"] { background-color: transparent; color: %9; border: 1px solid %10; }
QPushButton[variante="contour"]:hover { background-color: %11; }
QPushButton[variante="texte"] { background-color: transparent; color: %12; border: none; padding: 4px 8px; }
QPushButton[variante="texte"]:hover { background-color: %11; }
QPushButton[variante="plein"]:disabled, QPushButton[variante="tonal"]:disabled { background-color: %13; color: %14; }
QPushButton[variante="contour"]:disabled, QPushButton[variante="texte"]:disabled { color: %14; }
QPushButton[variante="contour"]:disabled { border-color: %13; }
QLineEdit { background-color: transparent; color: %9; border: 1px solid %15; border-radius: 6px; padding: 5px 8px; }
QLineEdit:focus, QLineEdit:disabled { border-color: %10; }
)")
      .arg(rgba(t.infobulleFond), rgba(t.infobulleTexte), rgba(t.primaire), rgba(t.surPrimaire),
           rgba(t.sombre ? t.primaire.lighter(108) : t.primaire.darker(108)), rgba(t.secondaireConteneur),
           rgba(t.surSecondaireConteneur),
           rgba(t.sombre ? t.secondaireConteneur.lighter(112) : t.secondaireConteneur.darker(106)),
           rgba(t.surSurface))
      .arg(contour, survol, rgba(t.surSurfaceVariante), inactifFond, inactifTexte, contourChamp);
}

void appliquerTheme(const Theme& theme) {
  courant() = theme;
  // The static runs its initialiser on the first call only: the application owns one StyleQuillax,
  // and later themes change just the palettes, font and sheet.
  static const bool styleInstalle = (QApplication::setStyle(new StyleQuillax), true);
  Q_UNUSED(styleInstalle);
  const QPalette palette = paletteDe(theme);
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
  QApplication::setFont(policeInterface());
  qApp->setStyleSheet(feuilleDeStyle(theme));
}

}  // namespace quillax
