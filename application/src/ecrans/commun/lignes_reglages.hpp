#pragma once

#include <QString>
#include <QWidget>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "moteur/api.hpp"
#include "noyau/tache.hpp"

class QLabel;
class QLineEdit;
class QSlider;

namespace quillax {

// The rows of the settings screen. Each control reads and changes the working copy it is
// given, which must outlive it.

struct ChoixReglage {
  QString valeur;
  QString libelle;
};

// A titled block of rows separated by thin dividers.
QWidget* sectionReglages(const QString& titre, std::initializer_list<QWidget*> lignes);
QWidget* sectionReglages(const QString& titre, const std::vector<QWidget*>& lignes);
// The label of a row and, when given, its muted subtitle; it takes the row's free width.
QWidget* libelleReglage(const QString& libelle, const QString& sousTitre = {});
// A label with its control at the right.
QWidget* ligneReglage(QWidget* libelle, QWidget* controle);

// A drop-down of the choices: shows the copy's value when it is one of them, else the first
// without changing the copy.
QWidget* ligneChoix(const QString& libelle, const QString& cle, std::vector<ChoixReglage> choix, Reglages& copie,
                    const QString& sousTitre = {});
// On when the value is "1"; turning it on stores "1", off "0".
QWidget* ligneInterrupteur(const QString& libelle, const QString& cle, Reglages& copie, const QString& sousTitre = {});

// A whole number in [min, max] in a spin box, `pas` per arrow step and `unite` after it; a
// value of the copy that is no number shows `defaut` (brought into the range) without
// changing the copy until the user does.
struct BornesNombre {
  int min;
  int max;
  int pas;
  int defaut;
  QString unite;
};
QWidget* ligneNombre(const QString& libelle, const QString& cle, const BornesNombre& bornes, Reglages& copie,
                     const QString& sousTitre = {});

struct OptionsTexte {
  bool clavierNumerique = false;
  bool masquer = false;
  QString sousTitre;
};
// `champ` is the key's editing buffer, owned by the screen; the row gives it its look.
QWidget* ligneTexte(const QString& libelle, QLineEdit* champ, int largeur, const OptionsTexte& options = {});
// The text at the right in the monospace face, on one line.
QWidget* ligneStatique(const QString& libelle, const QString& texte, const QString& sousTitre = QString());

// "limite_historique" as the engine will keep it: the number typed within [1, 5000], or 200
// when the text holds none.
int limiteHistoriqueLue(const QString& saisie);
// How many captures the next capture deletes: the history keeps `limite` unpinned ones, the
// new one among them. None while the limit is not below the `nonEpinglees` held.
int capturesPurgees(int limite, int nonEpinglees);

// The history row, and under it, while the limit typed is below the unpinned captures held,
// how many the next capture will delete.
class LigneHistorique : public QWidget {
  Q_OBJECT

 public:
  // `champ` is the key's editing buffer, owned by the screen.
  explicit LigneHistorique(QLineEdit* champ, QWidget* parent = nullptr);

  // The unpinned captures of the library; the warning waits for it.
  void definirNonEpinglees(int nombre);
  // The warning shown, empty when there is none.
  QString avertissement() const;

 private:
  void _suivre();

  QLineEdit* champ_;
  QLabel* avertissement_;
  std::optional<int> nonEpinglees_;
};

// "qualite" on a slider from 40 to 100 in steps of 1, its value beside it.
class LigneCurseur : public QWidget {
  Q_OBJECT

 public:
  static constexpr int QUALITE_PAR_DEFAUT = 92;

  explicit LigneCurseur(Reglages& copie, QWidget* parent = nullptr);
  QSlider* curseur() const { return curseur_; }

 private:
  Reglages& copie_;
  QSlider* curseur_;
};

// "dossier_export": the folder or "Images/Quillax", "Choisir…", and the reset button while a
// folder is set.
class LigneDossier : public QWidget {
  Q_OBJECT

 public:
  explicit LigneDossier(Reglages& copie, QWidget* parent = nullptr);

  QString texteAffiche() const;
  QWidget* boutonDefaut() const { return defaut_; }
  void definir(const QString& dossier);

 private:
  Tache<void> _choisir();
  void montrer(const QString& dossier);

  Reglages& copie_;
  class TexteLimite* texte_;
  QWidget* defaut_;
};

// Where a dialog choosing an export place opens: the export folder when set and present, else
// the user's pictures folder (XDG user directories).
QString dossierDepartExport(const QString& dossierExport);

// The slider's value for a stored "qualite": the number read, else 92, within [40, 100].
int qualiteAffichee(const QString& valeur);

}  // namespace quillax
