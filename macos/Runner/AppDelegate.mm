#import "AppDelegate.h"

#include <os/log.h>

#include "plateforme/controle_fenetre.hpp"
#include "plateforme/reponses_application.hpp"

@implementation AppDelegate

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
  return quillax::QUITTER_APRES_DERNIERE_FENETRE ? YES : NO;
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender {
  os_log(OS_LOG_DEFAULT, "%{public}s", quillax::LIGNE_DEMANDE_FIN);
  return NSTerminateNow;
}

- (BOOL)applicationSupportsSecureRestorableState:(NSApplication*)app {
  return quillax::ETAT_RESTAURABLE_SECURISE ? YES : NO;
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
  const bool traitee = quillax::rouvrir(quillax::fenetreApplication(), flag == YES);
  if (!flag) {
    for (NSWindow* fenetre in [sender windows]) [fenetre makeKeyAndOrderFront:self];
    [sender activateIgnoringOtherApps:YES];
  }
  return traitee ? YES : NO;
}

@end
