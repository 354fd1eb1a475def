// What a submission through the SOAP toolkit stand-in costs over the HTTP
// exchange itself: Execute with one 10 MB attached file (document, DIME
// composition reading the file, the exchange, the answer) against libcurl
// posting the very bytes Execute sent, with the same headers, to the same
// service double. The sides alternate in rounds and the medians are
// compared (goal: at most 1.3).
//   kv_bench_soap [ROUNDS]
#include <curl/curl.h>
#include <dlfcn.h>
#include <objbase.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <kvtest/machine_store.h>
#include <kvtest/temp_dir.h>

#include "kv_client.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "kv_bench_soap: %s\n", what);
    std::exit(1);
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// One POST of body with the headers Execute's connector sends.
bool PostWithCurl(const std::string& url, const std::string& body) {
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/dime");
    headers = curl_slist_append(
        headers, "SOAPAction: \"http://www.korvane.com/KVAPI/action/KVServer.AddRecord\"");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return code == CURLE_OK && status == 200;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    kvtest::ScopedMachineStore store;
    const std::string state = store.Root() + "/double";
    if (mkdir(state.c_str(), 0700) != 0 || mkdir((state + "/requests").c_str(), 0700) != 0)
        Fail("cannot make the double's folder");

    pid_t pid = 0;
    char* childArgv[] = {const_cast<char*>(KV_SOAP_DOUBLE), const_cast<char*>(state.c_str()),
                         nullptr};
    if (posix_spawn(&pid, KV_SOAP_DOUBLE, nullptr, nullptr, childArgv, environ) != 0)
        Fail("cannot start the service double");
    std::string port;
    for (int i = 0; i < 100 && port.empty(); ++i) {
        usleep(50000);
        if (kvtest::FileExists(state + "/port"))
            port = kvtest::ReadFile(state + "/port");
    }
    while (!port.empty() && (port.back() == '\n'))
        port.pop_back();
    if (port.empty())
        Fail("the service double did not start");

    void* module = dlopen(KV_SOAP_TOOLKIT_MODULE, RTLD_NOW | RTLD_LOCAL);
    auto reg =
        module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
    if (!reg || reg() != S_OK)
        Fail("cannot register the SOAP toolkit");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const std::string file = store.Root() + "/attachment.bin";
    std::string content(10u << 20, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 2654435761u) >> 24);
    if (!kvtest::WriteFile(file, content))
        Fail("cannot write the attachment");

    const std::string base = "http://127.0.0.1:" + port + "/";
    std::vector<double> execute, baseline;
    std::string sentBody;
    for (int round = 0; round < rounds; ++round) {
        kvemailadd::KVClient client;
        const std::string id = "bench" + std::to_string(round);
        client.PutWorkgroupURL(Wide(base + id + "/result/"));
        client.BeginAddRecord();
        client.SetTextField(u"Title", u"A record with a large file");
        client.AttachFile(Wide(file), u"ten megabytes");
        client.EndAddRecord();
        auto start = Clock::now();
        if (client.Execute(u"AddRecord") != 1)
            Fail("Execute did not succeed");
        execute.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (sentBody.empty())
            sentBody = kvtest::ReadFile(state + "/requests/" + id + ".body");

        const std::string baseId = "curl" + std::to_string(round);
        start = Clock::now();
        if (!PostWithCurl(base + baseId + "/result/API/kvaddAPI.asp", sentBody))
            Fail("curl's post did not succeed");
        baseline.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double measured = Median(execute), base_ = Median(baseline);
    std::printf("%-40s %10.2f ms   baseline %10.2f ms   ratio %6.2f (goal <= 1.3)\n",
                "Execute, one 10 MB attachment", measured * 1e3, base_ * 1e3, measured / base_);

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    CoUninitialize();
    return 0;
}
