// The page stream: one buffered text stream, standard output unless a test
// points it elsewhere, through which every piece of the page is written.
#include "pages/pages.h"

namespace dbadmin {
namespace {

FILE* pageStream = nullptr;

} // namespace

FILE* PageStream() {
    return pageStream ? pageStream : stdout;
}

void SetPageStream(FILE* stream) {
    pageStream = stream;
}

void WritePageText(std::string_view text) {
    if (!text.empty())
        fwrite(text.data(), 1, text.size(), PageStream());
}

void FlushPage() {
    fflush(PageStream());
}

} // namespace dbadmin
