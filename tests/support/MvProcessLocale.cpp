// Linked into the front-end suites: with MV_TEST_PROCESS_LOCALE set the process takes
// the locale of its environment, as a program's toolkit does at start-up, so that the
// run under a comma-decimal locale shows that texts and numbers ignore it.
#include <clocale>
#include <cstdlib>

namespace {

const bool gLocaleTaken = [] {
    if (std::getenv("MV_TEST_PROCESS_LOCALE"))
        std::setlocale(LC_ALL, "");
    return true;
}();

} // namespace
