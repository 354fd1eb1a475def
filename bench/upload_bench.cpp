// What saving an upload costs over writing its bytes. For a body of 10 MB
// and one of 100 MB (a plain field and one file part of pseudo-random
// bytes, held in a byte array as a page holds Request.BinaryRead's result),
// ParseAndSaveFile into a fresh folder against write(2) of the file's bytes
// into a new file (O_CREAT|O_EXCL, one call, closed), alternating in rounds
// and comparing medians (goal: at most 1.3). Both sizes print their cost
// per MB, so a cost that grows faster than the body shows; and the growth
// of the peak resident memory over the upload rounds shows what the parser
// holds beyond the caller's array (goal: under 1 MB).
//   kv_bench_upload [ROUNDS]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <kvtest/temp_dir.h>
#include <kvwin/com_object.h>

#include "helper_object.h"

namespace {

using Clock = std::chrono::steady_clock;

void Fail(const char* what) {
    std::fprintf(stderr, "a benchmark step failed: %s\n", what);
    std::exit(1);
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A body with one plain field and one file of `fileBytes` bytes, in a byte
// array; *contentOffset receives where the file's bytes start.
VARIANT MakeBody(size_t fileBytes, size_t* contentOffset) {
    const std::string head = "-----------------------------9051914041544843365972754266\r\n"
                             "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
                             "A report\r\n"
                             "-----------------------------9051914041544843365972754266\r\n"
                             "Content-Disposition: form-data; name=\"attachment\"; "
                             "filename=\"C:\\Users\\someone\\big.bin\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n";
    const std::string tail = "\r\n-----------------------------9051914041544843365972754266--\r\n";
    VARIANT body;
    VariantInit(&body);
    body.vt = VT_ARRAY | VT_UI1;
    body.parray =
        SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(head.size() + fileBytes + tail.size()));
    auto* bytes = static_cast<unsigned char*>(body.parray->pvData);
    std::memcpy(bytes, head.data(), head.size());
    std::mt19937 random(42);
    for (size_t i = 0; i < fileBytes; ++i)
        bytes[head.size() + i] = static_cast<unsigned char>(random());
    std::memcpy(bytes + head.size() + fileBytes, tail.data(), tail.size());
    *contentOffset = head.size();
    return body;
}

struct Sides {
    double upload;
    double baseline;
    long extraPeakKb;
};

Sides Measure(size_t megabytes, int rounds, const std::string& dir) {
    const size_t fileBytes = megabytes << 20;
    size_t contentOffset = 0;
    VARIANT body = MakeBody(fileBytes, &contentOffset);
    const INT total = static_cast<INT>(body.parray->rgsabound[0].cElements);
    const unsigned char* content = static_cast<unsigned char*>(body.parray->pvData) + contentOffset;
    std::u16string wideDir(dir.begin(), dir.end());
    BSTR target = SysAllocStringLen(wideDir.data(), static_cast<UINT>(wideDir.size()));
    const std::string saved = dir + "/big.bin";
    const std::string plain = dir + "/plain.bin";

    auto upload = [&] {
        kvhelper::IHelper* helper = nullptr;
        if (kvwin::com::CreateObject<kvhelper::Helper>(kvhelper::IID_IHelper, &helper) != S_OK)
            Fail("create");
        auto start = Clock::now();
        if (helper->ParseAndSaveFile(&body, target, total, 1252) != S_OK)
            Fail("parse");
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        helper->Release();
        if (std::filesystem::file_size(saved) != fileBytes)
            Fail("saved size");
        std::filesystem::remove(saved);
        return seconds;
    };
    auto baseline = [&] {
        auto start = Clock::now();
        int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, content, fileBytes) != static_cast<ssize_t>(fileBytes))
            Fail("write");
        close(fd);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::filesystem::remove(plain);
        return seconds;
    };

    baseline(); // warm-up, the array's pages touched
    const long peakBefore = PeakRssKb();
    std::vector<double> uploads, baselines;
    for (int round = 0; round < rounds; ++round) {
        uploads.push_back(upload());
        baselines.push_back(baseline());
    }
    const long peakAfter = PeakRssKb();
    SysFreeString(target);
    VariantClear(&body);
    return {Median(uploads), Median(baselines), peakAfter - peakBefore};
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    kvtest::TempDir dir("kv_bench_upload");
    std::printf("ParseAndSaveFile against write(2) of the file's bytes, median of %d rounds\n",
                rounds);
    for (size_t megabytes : {size_t{10}, size_t{100}}) {
        Sides sides = Measure(megabytes, rounds, dir.Path());
        std::printf("%4zu MB   upload %8.2f ms (%6.3f ms/MB)   write(2) %8.2f ms (%6.3f ms/MB)   "
                    "ratio %5.2f   peak memory beyond the array %ld KB\n",
                    megabytes, sides.upload * 1e3, sides.upload * 1e3 / megabytes,
                    sides.baseline * 1e3, sides.baseline * 1e3 / megabytes,
                    sides.upload / sides.baseline, sides.extraPeakKb);
    }
    return 0;
}
