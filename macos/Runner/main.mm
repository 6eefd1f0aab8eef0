// The macOS executable: the delegate first, then the application's entry.
#import <Cocoa/Cocoa.h>

#import "AppDelegate.h"
#include "coquille/main.hpp"

int main(int argc, char** argv) {
  AppDelegate* delegue = nil;
  @autoreleasepool {
    [NSApplication sharedApplication];
    delegue = [[AppDelegate alloc] init];
    [NSApp setDelegate:delegue];
  }
  return quillax::lancer(argc, argv);
}
