// The HTTP client over libcurl: one easy handle per request, bounded in time and in the size of
// what it takes in, limited to http and https so a board address cannot read local files.
#include <curl/curl.h>

#include "platform/http/http.h"

namespace http {
namespace {

constexpr long connectSeconds = 5;
constexpr long exchangeSeconds = 30;

struct bodySink {
    std::string body;
    bool tooLarge = false;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* sink) {
    auto& into = *static_cast<bodySink*>(sink);
    const std::size_t bytes = size * count;
    if (into.body.size() + bytes > largestBody) {
        into.tooLarge = true;
        return 0;  // ends the transfer with an error
    }
    into.body.append(data, bytes);
    return bytes;
}

class curlClient : public client {
  public:
    response get(const std::string& url) override { return perform(url, nullptr, nullptr); }

    response post(const std::string& url, std::string_view body,
                  const std::string& contentType) override {
        return perform(url, &body, &contentType);
    }

  private:
    static response perform(const std::string& url, const std::string_view* body,
                            const std::string* contentType) {
        response answer;
        CURL* curl = curl_easy_init();
        if (!curl) {
            answer.error = "the HTTP library could not start";
            return answer;
        }
        bodySink sink;
        curl_slist* headers = nullptr;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, exchangeSeconds);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, takeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "zuvelo/" ZUVELO_VERSION);
        if (body) {
            headers = curl_slist_append(headers, ("Content-Type: " + *contentType).c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body->size()));
        }
        const CURLcode done = curl_easy_perform(curl);
        if (done == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
            answer.body = std::move(sink.body);
        } else {
            answer.error = sink.tooLarge ? "the answer was too large" : curl_easy_strerror(done);
        }
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        return answer;
    }
};

}  // namespace

std::unique_ptr<client> makeClient() {
    // Once, before any thread asks: the library's start is not safe to race.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!started) {
        return nullptr;
    }
    return std::make_unique<curlClient>();
}

}  // namespace http
