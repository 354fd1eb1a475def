// Requests per second of dbadmin's get_version through lighttpd, against a
// minimal C CGI program that answers with a page of the same size, all
// served by the same server in the same run. The sides take turns in rounds
// (the order turns with every round), so that a change in the machine's
// load meets them alike; each round gives a ratio, and the median of the
// rounds is the result. A third side, the minimal program linked with the
// ODBC driver manager that it never calls, shows how much of dbadmin's gap
// is the loading of the driver manager alone. Loopback only, a bounded
// number of requests.
//   get_version_bench [REQUESTS [ROUNDS [DBADMIN]]]
// REQUESTS per side and round (default 200), ROUNDS (default 15); DBADMIN
// replaces this build's dbadmin, to compare builds of it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace {

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

class Server {
  public:
    explicit Server(const std::string& dbadmin) {
        const std::string command = std::string(KV_LIGHTTPD_START) + " " + kState +
                                    " dbadmin=" + dbadmin + " baseline=" + KV_BASELINE_CGI +
                                    " baseline_odbc=" + KV_BASELINE_ODBC_CGI + " >/dev/null";
        started_ = std::system(command.c_str()) == 0;
        std::ifstream portFile(std::string(kState) + "/port");
        portFile >> port_;
    }
    ~Server() {
        const std::string command = std::string(KV_LIGHTTPD_STOP) + " " + kState;
        if (std::system(command.c_str()) != 0)
            fprintf(stderr, "stopping lighttpd failed\n");
    }
    bool Ok() const { return started_ && port_ > 0; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    static constexpr const char* kState = KV_BENCH_STATE_DIR;
    bool started_ = false;
    int port_ = 0;
};

class Client {
  public:
    Client() : curl_(curl_easy_init()) {
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    }
    ~Client() { curl_easy_cleanup(curl_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The body, or "" when the request failed.
    const std::string& Get(const std::string& url) {
        body_.clear();
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(curl_) != CURLE_OK ||
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            body_.clear();
        return body_;
    }

  private:
    CURL* curl_;
    std::string body_;
};

// Requests per second of count requests of url; 0 when one fails.
double Rate(Client& client, const std::string& url, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (client.Get(url).empty())
            return 0;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return count / elapsed.count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

// The rates of one side, round by round.
struct Side {
    const char* name;
    std::string url;
    std::vector<double> rates;
};

int main(int argc, char** argv) {
    int requests = argc > 1 ? std::atoi(argv[1]) : 200;
    if (requests < 1 || requests > 100000)
        requests = 200;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    if (rounds < 1 || rounds > 1000)
        rounds = 15;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int result = 1;
    {
        Server server(argc > 3 ? argv[3] : KV_DBADMIN_EXE);
        Client client;
        const std::string dbadmin =
            server.Url("/cgi-bin/dbadmin?importer_function=get_version&image_dir=%2Fkv");
        const size_t pageSize = server.Ok() ? client.Get(dbadmin).size() : 0;
        if (pageSize == 0) {
            fprintf(stderr, "lighttpd or dbadmin did not answer\n");
        } else {
            const std::string size = "?size=" + std::to_string(pageSize);
            Side sides[] = {
                {"baseline", server.Url("/cgi-bin/baseline" + size), {}},
                {"baseline+ODBC", server.Url("/cgi-bin/baseline_odbc" + size), {}},
                {"dbadmin", dbadmin, {}},
            };
            constexpr int kSides = 3;
            for (Side& side : sides)
                Rate(client, side.url, 20); // warmed up
            std::vector<double> ratios, driverManagerRatios;
            bool failed = false;
            for (int round = 0; round < rounds && !failed; ++round) {
                double rate[kSides] = {};
                for (int turn = 0; turn < kSides && !failed; ++turn) {
                    const int side = (round + turn) % kSides;
                    rate[side] = Rate(client, sides[side].url, requests);
                    failed = rate[side] <= 0;
                }
                if (failed)
                    break;
                for (int side = 0; side < kSides; ++side)
                    sides[side].rates.push_back(rate[side]);
                ratios.push_back(rate[0] / rate[2]);
                driverManagerRatios.push_back(rate[0] / rate[1]);
                printf("round %2d: baseline %7.1f/s  baseline+ODBC %7.1f/s  dbadmin %7.1f/s  "
                       "ratio %.2fx\n",
                       round + 1, rate[0], rate[1], rate[2], rate[0] / rate[2]);
            }
            if (failed) {
                fprintf(stderr, "a request failed\n");
            } else {
                printf("page size            %zu bytes, %d requests per side and round\n", pageSize,
                       requests);
                for (const Side& side : sides)
                    printf("%-20s %.1f requests/s (median)\n", side.name, Median(side.rates));
                const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
                printf("driver manager load  ratio baseline/baseline+ODBC median %.2fx\n",
                       Median(driverManagerRatios));
                printf("ratio (baseline/dbadmin) median %.2fx, rounds %.2fx to %.2fx "
                       "(goal: at most 1.30x)\n",
                       Median(ratios), *low, *high);
                result = 0;
            }
        }
    }
    curl_global_cleanup();
    return result;
}
