/*
 * Puts a Theme into effect across the running Qt application. appliquerTheme records the theme,
 * installs the style on its first call, then sets the palette, the tooltip palette, the font and
 * the style sheet. It needs an existing QApplication, while paletteDe can be used alone to get the
 * colours.
 */
#include "apparence/theme_qt.hpp"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace quillax {

namespace {

// Tooltips wait 500 ms; everything else is the Fusion style, which follows palettes.
class StyleQuillax : public QProxyStyle {
 public:
  StyleQuillax() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint indice, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* retour) const override {
    if (indice == SH_ToolTip_WakeUpDelay) return DELAI_INFOBULLE_MS;
    return QProxyStyle::styleHint(indice, option, widget, retour);
  }
};

Theme& courant() {
  // Starts as the light theme on first access, so readers get usable colours before any theme is
  // applied.
  static Theme theme = themeClair();
  return theme;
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
  // The calls above set their role for all colour groups, so this dimming of disabled text must
  // come after them or it would be overwritten.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, attenuee(t.surSurface, 0.38));
  return p;
}

void appliquerTheme(const Theme& theme) {
  // Stored before anything is restyled, so that widgets reacting to the changes below already read
  // the new theme through themeCourant.
  courant() = theme;
  // The static initialiser runs once, so later theme changes keep the same style object, which
  // QApplication owns.
  static const bool styleInstalle = (QApplication::setStyle(new StyleQuillax), true);
  Q_UNUSED(styleInstalle);
  const QPalette palette = paletteDe(theme);
  QApplication::setPalette(palette);
  QToolTip::setPalette(palette);
  QApplication::setFont(policeInterface());
  qApp->setStyleSheet(feuilleDeStyle(theme));
}

}  // namespace quillax
