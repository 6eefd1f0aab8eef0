#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quillax {

// Receives the failure of a task that ended in error while nobody awaited it. Setting one
// gives back the one it replaces.
using GestionnaireEchecs = std::function<void(std::exception_ptr)>;
GestionnaireEchecs definirGestionnaireEchecs(GestionnaireEchecs gestionnaire);

namespace detail {

void signalerEchec(std::exception_ptr echec) noexcept;

template <class T>
using Stocke = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct EtatTache {
  std::optional<Stocke<T>> valeur;
  std::exception_ptr echec;
  bool terminee = false;
  bool observee = false;
  std::vector<std::function<void()>> suites;

  EtatTache() = default;
  EtatTache(const EtatTache&) = delete;
  EtatTache& operator=(const EtatTache&) = delete;
  ~EtatTache() {
    if (echec && !observee) signalerEchec(echec);
  }

  void terminer() noexcept {
    terminee = true;
    auto enAttente = std::move(suites);
    suites.clear();
    for (auto& suite : enAttente) suite();
  }
};

template <class T>
struct BasePromesse {
  std::shared_ptr<EtatTache<T>> etat = std::make_shared<EtatTache<T>>();
  void return_value(T valeur) { etat->valeur.emplace(std::move(valeur)); }
};

template <>
struct BasePromesse<void> {
  std::shared_ptr<EtatTache<void>> etat = std::make_shared<EtatTache<void>>();
  void return_void() { etat->valeur.emplace(); }
};

}  // namespace detail

template <class T>
class Promesse;

// The result of asynchronous work on the interface thread: a coroutine that starts at once
// (as an async function does) or a Promesse kept later. Any number of coroutines may await
// the same task; each gets a copy of its value or its failure.
template <class T = void>
class Tache {
 public:
  struct promise_type : detail::BasePromesse<T> {
    Tache get_return_object() { return Tache(this->etat); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Fin {
        bool await_ready() noexcept { return false; }
        // The frame goes first, so that the awaiting coroutines resume on a finished task.
        void await_suspend(std::coroutine_handle<promise_type> cadre) noexcept {
          auto etat = cadre.promise().etat;
          cadre.destroy();
          etat->terminer();
        }
        void await_resume() noexcept {}
      };
      return Fin{};
    }
    void unhandled_exception() { this->etat->echec = std::current_exception(); }
  };

  bool terminee() const { return etat_->terminee; }

  // Runs `suite` once the task has ended (at once when it has); the caller then owns any failure.
  void alors(std::function<void()> suite) const {
    etat_->observee = true;
    auto protegee = [suite = std::move(suite)]() noexcept {
      try {
        suite();
      } catch (...) {
        detail::signalerEchec(std::current_exception());
      }
    };
    if (etat_->terminee)
      protegee();
    else
      etat_->suites.push_back(std::move(protegee));
  }

  // The value, or the failure thrown again; only once the task has ended.
  T resultat() const {
    etat_->observee = true;
    if (etat_->echec) std::rethrow_exception(etat_->echec);
    if constexpr (!std::is_void_v<T>) return *etat_->valeur;
  }

  bool await_ready() const noexcept { return etat_->terminee; }
  void await_suspend(std::coroutine_handle<> attente) const {
    etat_->suites.push_back([attente] { attente.resume(); });
  }
  T await_resume() const { return resultat(); }

 private:
  friend class Promesse<T>;
  explicit Tache(std::shared_ptr<detail::EtatTache<T>> etat) : etat_(std::move(etat)) {}

  std::shared_ptr<detail::EtatTache<T>> etat_;
};

// The writing end of a task that something other than a coroutine completes (a network
// reply, a process, a timer). Only the first outcome counts.
template <class T = void>
class Promesse {
 public:
  Tache<T> tache() const { return Tache<T>(etat_); }
  bool reglee() const { return etat_->terminee; }

  void tenir(detail::Stocke<T> valeur)
    requires(!std::is_void_v<T>)
  {
    if (etat_->terminee) return;
    etat_->valeur.emplace(std::move(valeur));
    etat_->terminer();
  }
  void tenir()
    requires std::is_void_v<T>
  {
    if (etat_->terminee) return;
    etat_->valeur.emplace();
    etat_->terminer();
  }
  void rompre(std::exception_ptr echec) {
    if (etat_->terminee) return;
    etat_->echec = std::move(echec);
    etat_->terminer();
  }

 private:
  std::shared_ptr<detail::EtatTache<T>> etat_ = std::make_shared<detail::EtatTache<T>>();
};

}  // namespace quillax
