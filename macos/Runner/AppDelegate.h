// The application delegate: the toolkit installs its own delegate and forwards to this one
// the questions it does not answer itself, so it must be in place before the toolkit starts.
#import <Cocoa/Cocoa.h>

@interface AppDelegate : NSObject <NSApplicationDelegate>
@end
