#pragma once
// Starting the product: the shell's program entry calls this once, on the main thread, after it
// has installed the platform (web view factory, main loop, profiles).
#include <memory>

class AppDelegate;
class ViewController;

// Makes the application delegate with the main window and the game page's controller as its
// root, and launches the application (which holds 2.0 s, then starts the channel core).
void gameClientLaunch();

// The delegate and root controller of the running client (null before gameClientLaunch).
std::shared_ptr<AppDelegate> gameClientAppDelegate();
std::shared_ptr<ViewController> gameClientRootViewController();
