/*
 * Builds the rows of the settings screens and the sections that hold them. The rows tied to a
 * setting read their first value from a shared copy of the settings and write each change back to
 * it at once, as text; nothing here saves that copy. They keep a reference to it, so it must
 * outlive them. Their handlers are connected after the first value is set, so showing a row does
 * not alter the copy, even when the stored value is unreadable or out of range. The free functions
 * for limits, quality and folders hold the rules for reading such values.
 */
#include "ecrans/commun/lignes_reglages.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "apparence/theme.hpp"
#include "composants/barre_accent.hpp"
#include "composants/bouton_icone.hpp"
#include "composants/boutons.hpp"
#include "composants/icones.hpp"
#include "composants/interrupteur.hpp"
#include "composants/menu_deroulant.hpp"
#include "composants/separateur.hpp"
#include "composants/texte_limite.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

namespace {

// Bounds shared by the slider and by the reading of a stored quality, so a value that is read
// always fits the slider.
constexpr int QUALITE_MIN = 40;
constexpr int QUALITE_MAX = 100;
constexpr int LARGEUR_CURSEUR = 220;
constexpr int LARGEUR_STATIQUE_MAX = 360;
constexpr int HISTORIQUE_MIN = 1;
constexpr int HISTORIQUE_MAX = 5000;
constexpr int HISTORIQUE_PAR_DEFAUT = 200;

// The rounded, faintly bordered block that holds a section's rows.
class BlocSection : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(QPen(attenuee(palette().color(QPalette::WindowText), 0.12), 1));
    peintre.setBrush(attenuee(palette().color(QPalette::WindowText), 0.02));
    // Half a pixel of inset keeps the one-pixel border whole inside the widget.
    peintre.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
};

}  // namespace

QWidget* sectionReglages(const QString& titre, std::initializer_list<QWidget*> lignes) {
  return sectionReglages(titre, std::vector<QWidget*>(lignes));
}

// Stacks the rows in one bordered block, which becomes their parent. The rows must not be null.
QWidget* sectionReglages(const QString& titre, const std::vector<QWidget*>& lignes) {
  auto* section = new QWidget;
  auto* pile = new QVBoxLayout(section);
  pile->setContentsMargins(0, 0, 0, 22);
  pile->setSpacing(6);
  auto* entete = new QLabel(titre);
  entete->setFont(policeTitre(17, QFont::Bold));
  pile->addWidget(entete);
  pile->addWidget(new BarreAccent(28, 3));
  pile->addSpacing(4);
  auto* bloc = new BlocSection;
  auto* rangees = new QVBoxLayout(bloc);
  rangees->setContentsMargins(16, 4, 16, 4);
  rangees->setSpacing(0);
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    // Separators go between rows only: three rows get two.
    if (i > 0) rangees->addWidget(new Separateur);
    // Rows are built without margins of their own; this gives them the same spacing whatever they
    // contain.
    lignes[i]->setContentsMargins(0, 10, 0, 10);
    rangees->addWidget(lignes[i]);
  }
  pile->addWidget(bloc);
  return section;
}

QWidget* libelleReglage(const QString& libelle, const QString& sousTitre) {
  auto* bloc = new QWidget;
  auto* pile = new QVBoxLayout(bloc);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(2);
  auto* texte = new QLabel(libelle);
  texte->setWordWrap(true);
  pile->addWidget(texte);
  if (!sousTitre.isEmpty()) {
    auto* sous = new QLabel(sousTitre);
    sous->setWordWrap(true);
    sous->setFont(policeInterface(11));
    sous->setForegroundRole(QPalette::PlaceholderText);
    pile->addWidget(sous);
  }
  // The label takes the free width, which pushes the control to the right edge of the row.
  bloc->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return bloc;
}

QWidget* ligneReglage(QWidget* libelle, QWidget* controle) {
  auto* ligne = new QWidget;
  auto* rangee = new QHBoxLayout(ligne);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(16);
  rangee->addWidget(libelle, 1);
  rangee->addWidget(controle, 0, Qt::AlignVCenter);
  return ligne;
}

QWidget* ligneChoix(const QString& libelle, const QString& cle, std::vector<ChoixReglage> choix, Reglages& copie,
                    const QString& sousTitre) {
  auto* menu = new MenuDeroulant<QString>;
  for (const ChoixReglage& c : choix) menu->ajouter(c.libelle, c.valeur);
  // A stored value that is not among the choices shows the first one, but the copy keeps the
  // stored value until the user picks another.
  if (!menu->montrer(copie.value(cle))) menu->setCurrentIndex(0);
  menu->surChoix([&copie, cle](const QString& valeur) { copie.insert(cle, valeur); });
  menu->setAccessibleName(libelle);
  return ligneReglage(libelleReglage(libelle, sousTitre), menu);
}

QWidget* ligneInterrupteur(const QString& libelle, const QString& cle, Reglages& copie, const QString& sousTitre) {
  auto* interrupteur = new Interrupteur;
  // Only "1" reads as on; any other text, an empty one included, reads as off.
  interrupteur->setChecked(copie.value(cle) == QLatin1String("1"));
  interrupteur->setAccessibleName(libelle);
  QObject::connect(interrupteur, &Interrupteur::toggled, interrupteur, [&copie, cle](bool actif) {
    copie.insert(cle, actif ? QStringLiteral("1") : QStringLiteral("0"));
  });
  return ligneReglage(libelleReglage(libelle, sousTitre), interrupteur);
}

QWidget* ligneNombre(const QString& libelle, const QString& cle, const BornesNombre& bornes, Reglages& copie,
                     const QString& sousTitre) {
  auto* nombre = new QSpinBox;
  nombre->setRange(bornes.min, bornes.max);
  nombre->setSingleStep(bornes.pas);
  nombre->setSuffix(bornes.unite);
  nombre->setLocale(QLocale(QLocale::French));
  nombre->setGroupSeparatorShown(true);
  nombre->setFont(policeMono(12));
  nombre->setAccessibleName(libelle);
  bool lu = false;
  const int valeur = copie.value(cle).trimmed().toInt(&lu);
  // The spin box brings the value into its range: with bounds of 1 to 10, a stored "50" shows 10,
  // while the copy still holds "50" until the user changes the number. Text that is not a whole
  // number shows the default.
  nombre->setValue(lu ? valeur : bornes.defaut);
  QObject::connect(nombre, &QSpinBox::valueChanged, nombre,
                   [&copie, cle](int nouvelle) { copie.insert(cle, QString::number(nouvelle)); });
  return ligneReglage(libelleReglage(libelle, sousTitre), nombre);
}

// Dresses a field made by the caller, who keeps the work of reading and storing its text. The row
// becomes the field's parent.
QWidget* ligneTexte(const QString& libelle, QLineEdit* champ, int largeur, const OptionsTexte& options) {
  champ->setFixedWidth(largeur);
  champ->setFont(policeMono(12));
  champ->setAccessibleName(libelle);
  if (options.clavierNumerique) {
    // Refuses letters and negative numbers, but the field can still be left empty; whoever reads
    // the text must handle that.
    champ->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), champ));
    champ->setInputMethodHints(Qt::ImhDigitsOnly);
  }
  if (options.masquer) {
    champ->setEchoMode(QLineEdit::Password);
    // No suggestions, no replacement of dashes and quotes, nothing kept by the input method.
    champ->setInputMethodHints(champ->inputMethodHints() | Qt::ImhHiddenText | Qt::ImhSensitiveData |
                               Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  }
  return ligneReglage(libelleReglage(libelle, options.sousTitre), champ);
}

QWidget* ligneStatique(const QString& libelle, const QString& texte, const QString& sousTitre) {
  auto* valeur = new TexteLimite(1);
  valeur->setFont(policeMono(12));
  valeur->definirTexte(texte);
  valeur->setToolTip(texte);
  // The whole text when the row has room for it; the ellipsis only in a narrow window.
  valeur->setMinimumWidth(std::min(QFontMetrics(valeur->font()).horizontalAdvance(texte) + 2, LARGEUR_STATIQUE_MAX));
  valeur->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return ligneReglage(libelleReglage(libelle, sousTitre), valeur);
}

// Reads the history limit as typed. "0" gives 1 and "9000" gives 5000; an empty or unreadable text
// gives 200. Reading 64 bits lets a number too large for an int, such as 3000000000, be brought
// down to 5000 instead of counting as unreadable.
int limiteHistoriqueLue(const QString& saisie) {
  bool lu = false;
  const qlonglong nombre = saisie.trimmed().toLongLong(&lu);
  if (!lu) return HISTORIQUE_PAR_DEFAUT;
  return static_cast<int>(std::clamp<qlonglong>(nombre, HISTORIQUE_MIN, HISTORIQUE_MAX));
}

// How many captures the next one will push out, counting the new one itself. With 120 held and a
// limit of 100, 120 + 1 - 100 = 21 go. A limit equal to the number held gives 0, so the smallest
// result other than 0 is 2: 100 held, limit 99.
int capturesPurgees(int limite, int nonEpinglees) { return limite < nonEpinglees ? nonEpinglees + 1 - limite : 0; }

// The warning starts hidden and stays so until definirNonEpinglees gives the number of captures
// held; after that it follows each keystroke in the field.
LigneHistorique::LigneHistorique(QLineEdit* champ, QWidget* parent)
    : QWidget(parent), champ_(champ), avertissement_(new QLabel) {
  avertissement_->setWordWrap(true);
  avertissement_->setFont(policeInterface(11, QFont::DemiBold));
  QPalette couleurs = avertissement_->palette();
  couleurs.setColor(QPalette::WindowText, ROUGE_ERREUR);
  avertissement_->setPalette(couleurs);
  avertissement_->hide();
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(6);
  pile->addWidget(ligneTexte(QStringLiteral("Captures conservées dans l'historique"), champ, 90,
                             {.clavierNumerique = true, .sousTitre = QStringLiteral("Les captures épinglées ne sont jamais purgées.")}));
  pile->addWidget(avertissement_);
  connect(champ_, &QLineEdit::textChanged, this, &LigneHistorique::_suivre);
}

void LigneHistorique::definirNonEpinglees(int nombre) {
  nonEpinglees_ = nombre;
  _suivre();
}

// Tests isHidden rather than isVisible, which would also be false while the window itself is not
// shown.
QString LigneHistorique::avertissement() const { return avertissement_->isHidden() ? QString() : avertissement_->text(); }

void LigneHistorique::_suivre() {
  // With no count yet, nothing is announced.
  const int purgees = nonEpinglees_ ? capturesPurgees(limiteHistoriqueLue(champ_->text()), *nonEpinglees_) : 0;
  // Never fewer than two: the warning shows only below what is held.
  avertissement_->setText(QStringLiteral("La prochaine capture supprimera %1 captures anciennes.").arg(purgees));
  avertissement_->setVisible(purgees > 0);
}

// Falls back to the pictures folder when the setting is empty, or when its path no longer exists
// or is not a folder.
QString dossierDepartExport(const QString& dossierExport) {
  if (!dossierExport.isEmpty() && QFileInfo(dossierExport).isDir()) return dossierExport;
  return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// Turns the stored quality into a slider position. "82.5" gives 83, "12" gives 40 and "150" gives
// 100.
int qualiteAffichee(const QString& valeur) {
  bool lu = false;
  const double nombre = valeur.trimmed().toDouble(&lu);
  const double qualite = lu && std::isfinite(nombre) ? nombre : LigneCurseur::QUALITE_PAR_DEFAUT;
  return static_cast<int>(std::lround(std::clamp(qualite, double(QUALITE_MIN), double(QUALITE_MAX))));
}

LigneCurseur::LigneCurseur(Reglages& copie, QWidget* parent)
    : QWidget(parent), copie_(copie), curseur_(new QSlider(Qt::Horizontal)) {
  const int qualite = qualiteAffichee(copie.value(QStringLiteral("qualite")));
  curseur_->setRange(QUALITE_MIN, QUALITE_MAX);
  curseur_->setSingleStep(1);
  curseur_->setPageStep(5);
  curseur_->setFixedWidth(LARGEUR_CURSEUR);
  curseur_->setValue(qualite);
  curseur_->setToolTip(QString::number(qualite));
  curseur_->setAccessibleName(QStringLiteral("Qualité JPG / WebP"));
  auto* valeur = new QLabel(QString::number(qualite));
  valeur->setFont(policeMono(12));
  // Room for the widest number, so the slider does not move when the value goes from 99 to 100.
  valeur->setMinimumWidth(QFontMetrics(valeur->font()).horizontalAdvance(QStringLiteral("100")));
  valeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The copy, the number beside the slider and the tooltip change together.
  connect(curseur_, &QSlider::valueChanged, this, [this, valeur](int nouvelle) {
    copie_.insert(QStringLiteral("qualite"), QString::number(nouvelle));
    valeur->setText(QString::number(nouvelle));
    curseur_->setToolTip(QString::number(nouvelle));
  });
  auto* controle = new QWidget;
  auto* rangee = new QHBoxLayout(controle);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(10);
  rangee->addWidget(curseur_);
  rangee->addWidget(valeur);
  auto* ligne = new QHBoxLayout(this);
  ligne->setContentsMargins(0, 0, 0, 0);
  ligne->setSpacing(16);
  ligne->addWidget(libelleReglage(QStringLiteral("Qualité JPG / WebP")), 1);
  ligne->addWidget(controle);
}

LigneDossier::LigneDossier(Reglages& copie, QWidget* parent)
    : QWidget(parent), copie_(copie), texte_(new TexteLimite(1)), defaut_(new BoutonIcone(iconeAnnuler, QStringLiteral("Revenir au dossier par défaut"))) {
  texte_->setFont(policeMono(12));
  // The path does not count in the width of the row, so a long one cannot stretch the window; the
  // minimum below keeps a part of it readable.
  texte_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  texte_->setMinimumWidth(120);
  QPushButton* choisir = bouton(Variante::contour, QStringLiteral("Choisir…"));
  connect(choisir, &QPushButton::clicked, this, [this] { _choisir(); });
  connect(static_cast<BoutonIcone*>(defaut_), &QToolButton::clicked, this, [this] { definir(QString()); });
  auto* libelle = libelleReglage(QStringLiteral("Dossier d'export"), QStringLiteral("Vide: dossier Images/Quillax."));
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(10);
  rangee->addWidget(libelle, 2);
  rangee->addWidget(texte_, 2);
  rangee->addWidget(choisir);
  rangee->addWidget(defaut_);
  // Displays the stored folder without going through definir, which would write it back to the
  // copy.
  montrer(copie.value(QStringLiteral("dossier_export")));
}

QString LigneDossier::texteAffiche() const { return texte_->texte(); }

// The one way to change the folder, for the dialog and for the reset button. An empty text stands
// for the default folder.
void LigneDossier::definir(const QString& dossier) {
  copie_.insert(QStringLiteral("dossier_export"), dossier);
  montrer(dossier);
}

// The reset button shows only when there is a chosen folder to give up.
void LigneDossier::montrer(const QString& dossier) {
  texte_->definirTexte(dossier.isEmpty() ? QStringLiteral("Images/Quillax") : dossier);
  texte_->setToolTip(texte_->texte());
  defaut_->setVisible(!dossier.isEmpty());
}

// Lets the user choose a folder without blocking the window. A dialog that is cancelled or yields
// nothing leaves the setting as it was.
Tache<void> LigneDossier::_choisir() {
  QPointer<LigneDossier> garde(this);
  // The dialog is a child of the row and goes with it, so it needs a guard of its own during the
  // wait.
  QPointer<QFileDialog> dialogue = new QFileDialog(this, QStringLiteral("Dossier d'export"));
  dialogue->setFileMode(QFileDialog::Directory);
  dialogue->setOption(QFileDialog::ShowDirsOnly);
  dialogue->setDirectory(dossierDepartExport(copie_.value(QStringLiteral("dossier_export"))));
  const Tache<int> choix = attendreDialogue(dialogue);
  const int code = co_await choix;
  // Read before the dialog is given up for deletion; if it has already gone, the list is empty and
  // nothing changes.
  const QStringList choisis = dialogue ? dialogue->selectedFiles() : QStringList();
  if (dialogue) dialogue->deleteLater();
  if (!garde || code != QDialog::Accepted || choisis.isEmpty()) co_return;
  definir(choisis.constFirst());
}

}  // namespace quillax
