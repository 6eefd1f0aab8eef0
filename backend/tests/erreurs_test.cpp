/*
 * Checks how system and SQLite error codes become sentences for the user. Each test walks a table
 * that pairs a code with an optional sentence, where an empty one means the code gets no
 * explanation. The system test also sends each code through echec_fichier, which is expected to
 * throw ErreurExpliquee when a sentence exists and std::system_error otherwise.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <system_error>

#include "base/erreurs.hpp"

namespace quillax {
namespace {

// Each cause the user can mend has its sentence; any other stays unexplained.
TEST(Erreurs, PhrasesDesCausesSysteme) {
  const std::filesystem::path dossier = "/mnt/exports";
  const std::string seule = "Dossier en lecture seule (/mnt/exports): choisissez-en un autre ou rendez-le "
                            "accessible en écriture, puis réessayez.";
  const std::string droits = "Dossier non accessible en écriture (/mnt/exports): vérifiez ses droits ou "
                             "choisissez-en un autre, puis réessayez.";
  const std::string absent = "Dossier introuvable (/mnt/exports): vérifiez qu'il existe ou choisissez-en un autre, "
                             "puis réessayez.";
  struct Cas {
    int code;
    std::optional<std::string> phrase;
  };
  // Codes with the same remedy share a sentence: a full disk and an exceeded quota, a missing
  // folder and a path component that is not a folder.
  const Cas cas[] = {{ENOSPC, DISQUE_PLEIN}, {EDQUOT, DISQUE_PLEIN}, {EROFS, seule},   {EACCES, droits},
                     {EPERM, droits},        {ENOENT, absent},      {ENOTDIR, absent}, {EIO, std::nullopt},
                     {EINVAL, std::nullopt}};
  for (const Cas& c : cas) {
    EXPECT_EQ(phrase_systeme(c.code, dossier), c.phrase) << c.code;
    try {
      echec_fichier(c.code, dossier, "Écriture impossible: /mnt/exports/x.png");
    } catch (const ErreurExpliquee& e) {
      // Must stop the test here if there is no sentence, because the next check dereferences it.
      ASSERT_TRUE(c.phrase) << c.code;
      EXPECT_EQ(e.what(), *c.phrase);
      // What the system said stays in the detail, for the log.
      EXPECT_EQ(e.detail(), "Écriture impossible: /mnt/exports/x.png: " + std::generic_category().message(c.code));
    } catch (const std::system_error& e) {
      EXPECT_FALSE(c.phrase) << c.code;
      // Without a sentence, the original code still reaches the caller.
      EXPECT_EQ(e.code().value(), c.code);
    }
  }
}

TEST(Erreurs, PhrasesDesCausesSqlite) {
  const std::string pleine = "Base de données pleine: libérez de la place sur le disque puis réessayez.";
  const std::string occupee = "Bibliothèque occupée par une autre opération: réessayez dans un instant.";
  const std::string seule =
      "Bibliothèque en lecture seule: rendez le dossier de données accessible en écriture puis réessayez.";
  struct Cas {
    int code;
    std::optional<std::string> phrase;
  };
  // An extended SQLite code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517 =
  // 2 x 256 + 5, and 5 is SQLITE_BUSY. Extended codes therefore share the sentence of their
  // family.
  const Cas cas[] = {{SQLITE_FULL, pleine},
                     {SQLITE_BUSY, occupee},
                     {SQLITE_BUSY_SNAPSHOT, occupee},
                     {SQLITE_LOCKED, occupee},
                     {SQLITE_LOCKED_SHAREDCACHE, occupee},
                     {SQLITE_READONLY, seule},
                     {SQLITE_READONLY_DIRECTORY, seule},
                     {SQLITE_CORRUPT, std::nullopt},
                     {SQLITE_CONSTRAINT_UNIQUE, std::nullopt}};
  for (const Cas& c : cas) EXPECT_EQ(phrase_sqlite(c.code), c.phrase) << c.code;
}

}  // namespace
}  // namespace quillax
