/*
 * Copies a picture that the engine left in POSIX shared memory into a QImage. Opening checks the
 * description, takes the descriptor, removes the name and then checks the file behind it. The
 * object serves for one read: `lire` closes the descriptor whether or not it succeeds, and a later
 * call gives a null image. Failure shows as a null pointer or a null image, and on Windows that is
 * the only outcome.
 */
#include "moteur/pixels_partages.hpp"

#include <QtGlobal>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "noyau/image_fraiche.hpp"
#include "noyau/journal.hpp"

namespace quillax {

namespace {

// As large a picture as the selector takes from PNG bytes.
constexpr qint64 PIXELS_MAX = 178'956'970;

void signaler(const QString& quoi) { journal(QStringLiteral("pixels partagés: ") + quoi); }

#if !defined(Q_OS_WIN)
QString raison() { return QString::fromLocal8Bit(std::strerror(errno)); }

// pread may deliver fewer bytes than asked, so the loop advances all three values by what came. An
// interrupted call is retried; end of file before `taille` bytes counts as failure. The position
// is passed explicitly, so the descriptor's own offset plays no part.
bool lireTout(int fd, uchar* destination, qint64 taille, qint64 depuis) {
  while (taille > 0) {
    const ssize_t lus = pread(fd, destination, size_t(taille), off_t(depuis));
    if (lus < 0 && errno == EINTR) continue;
    if (lus <= 0) return false;
    destination += lus;
    depuis += lus;
    taille -= lus;
  }
  return true;
}
#endif

}  // namespace

#if defined(Q_OS_WIN)

// The engine shares no pixels there: its PNG serves.
std::shared_ptr<PixelsPartages> PixelsPartages::ouvrir(const DescriptionPixels& description) {
  signaler(QStringLiteral("non pris en charge ici: ") + description.nom);
  return nullptr;
}

PixelsPartages::~PixelsPartages() = default;

void PixelsPartages::fermer() {}

QImage PixelsPartages::lire() { return {}; }

#else

std::shared_ptr<PixelsPartages> PixelsPartages::ouvrir(const DescriptionPixels& description) {
  // The search for a second slash starts at 1 to pass over the leading one. The width is widened
  // before multiplying: 60000 by 60000 is 3.6 billion, which would overflow an int, and is refused
  // here as too large.
  const QByteArray nom = description.nom.toUtf8();
  // One name under the engine's prefix, nothing that reaches elsewhere.
  if (!nom.startsWith("/quillax-") || nom.indexOf('/', 1) >= 0 ||
      qint64(description.largeur) * description.hauteur > PIXELS_MAX) {
    signaler(QStringLiteral("description refusée: ") + description.nom);
    return nullptr;
  }
  // O_NOFOLLOW refuses a symbolic link. Once open, the descriptor keeps the memory readable even
  // though its name is removed next.
  const int fd = shm_open(nom.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) {
    signaler(QStringLiteral("ouverture impossible: ") + raison());
    return nullptr;
  }
  // Unlinked before anything else: the name must not outlive this call, whatever follows.
  shm_unlink(nom.constData());
  // From here the object owns the descriptor, so each later return closes it through the
  // destructor.
  std::shared_ptr<PixelsPartages> pixels(new PixelsPartages(fd, description));
  struct stat etat {};
  // The file must be a regular one, owned by this user, closed to group and others, and hold every
  // row: 1080 rows of 7680 bytes need 8294400.
  const qint64 attendu = qint64(description.octetsParLigne) * description.hauteur;
  if (fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_uid != geteuid() || (etat.st_mode & 077) != 0 ||
      etat.st_size < attendu) {
    signaler(QStringLiteral("fichier refusé: ") + description.nom);
    return nullptr;
  }
  return pixels;
}

PixelsPartages::~PixelsPartages() { fermer(); }

// Resetting to -1 lets this run twice, as it does when the destructor follows `lire`. Otherwise
// the second call could close a number the system had since given to another file.
void PixelsPartages::fermer() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

QImage PixelsPartages::lire() {
  if (fd_ < 0) return {};
  QImage image = imageReprise(taille(), QImage::Format_RGB32);
  if (image.isNull()) {
    fermer();
    return {};
  }
  const qsizetype ligne = qsizetype(description_.largeur) * 4;
  bool lue = true;
  // Equal row lengths allow one read for the whole picture. Otherwise each row is read alone and
  // the source's padding skipped: with a width of 100 and rows of 448 bytes, 400 are read and row
  // 2 starts at 896.
  if (description_.octetsParLigne == image.bytesPerLine()) {
    lue = lireTout(fd_, image.bits(), image.sizeInBytes(), 0);
  } else {
    for (int y = 0; lue && y < description_.hauteur; ++y)
      lue = lireTout(fd_, image.scanLine(y), ligne, qint64(y) * description_.octetsParLigne);
  }
  if (!lue) signaler(QStringLiteral("lecture incomplète: ") + raison());
  fermer();
  return lue ? image : QImage();
}

#endif

}  // namespace quillax
