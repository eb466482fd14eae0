#pragma once
// The program's composition root: installs every service the lower layers declare with its real
// implementation (transports, presenters, the props façade, the loading overlay and toasts, the
// page dialogs, the image fetcher). `gameClientLaunch()` calls it before the application
// launches; the shell installs the web engine and the desktop's URL handlers itself.
// Main thread.
#include <string>
#include <vector>

void installClientServices();

// The services whose implementation is not part of this build yet, and so keep their stand-ins
// in the program (checked by the start-up test, emptied as they come).
const std::vector<std::string>& clientServicesNotYetBuilt();
