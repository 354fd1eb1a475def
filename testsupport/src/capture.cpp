// The stream capture: a temporary file, read back with pread so that the
// writer's position stays where it is.
#include <kvtest/capture.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

StreamCapture::StreamCapture() : file_(std::tmpfile()) {
    if (file_ == nullptr)
        throw std::runtime_error("tmpfile failed");
}

StreamCapture::~StreamCapture() {
    std::fclose(file_);
}

std::string StreamCapture::Text() const {
    std::fflush(file_);
    const int fd = fileno(file_);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return "";
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return text;
}

} // namespace kvtest
