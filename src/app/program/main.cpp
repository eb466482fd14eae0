// The program's entry: the desktop shell window, with the client started inside it.
#include <cstdio>

#include "app/game_client.h"
#include "channel/channel_settings.h"
#include "platform/shell/shell_program.h"

int main(int argc, char** argv) {
    auto options = plat::shell::parseShellOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "gameclient: %s\n", options.error().message.c_str());
        return 2;
    }
    options->singleInstance = true;
    if (!options->startPage.empty()) SKXJHChannelSettings::overrideStartPage(options->startPage);
    return plat::shell::runShell(*options, [](plat::shell::ShellWindow&) { gameClientLaunch(); });
}
