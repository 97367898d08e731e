#include "console/OpenConsole.hpp"

#include "console/PipeConsole.hpp"

#include <iostream>

namespace bosco {

std::unique_ptr<Console> openConsole() {
    std::ios::sync_with_stdio(false);
    return std::make_unique<PipeConsole>(std::cin, std::cout);
}

} // namespace bosco
