#include <iostream>
#include <string>
#include <vector>

#include "app/headless_run.h"
#include "app/options.h"
#include "app/window_run.h"

int main(int argc, char** argv)
{
    using namespace korvane::app;
    auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (auto* error = std::get_if<OptionError>(&parsed)) {
        std::cerr << "korvane: " << error->message << "\nTry 'korvane --help'.\n";
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "korvane " << KORVANE_VERSION << '\n';
        return 0;
    }
    return options.headless ? runHeadless(argc, argv, options) : runWindow(argc, argv, options);
}
