/*
 * Turns the command line into options and runs the game with them; a parse error exits with 2 on
 * stderr, help with 0 on stdout.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const engine::Result<app::Options> parsed = app::ParseCommandLine(args);
    if (!parsed) {
        std::fprintf(stderr, "orbcast: %s\n", parsed.Text().c_str());
        return 2;
    }
    if (parsed.Value().help) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    return app::RunGame(parsed.Value());
}
