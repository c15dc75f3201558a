// The HTTP client over libcurl: one easy handle per request, bounded in time and in the size of
// what it takes in, limited to http and https so a board address cannot read local files.
// libcurl and the thirty libraries it brings are loaded only when a board is first asked for:
// linked in, they cost every start of the game about a third of its library loading.
#include <curl/curl.h>
#include <dlfcn.h>

#include "platform/http/http.h"

namespace http {
namespace {

// The libcurl ABI of every release since 7.16; its functions looked up once.
constexpr const char* curlLibrary = "libcurl.so.4";

struct curlFunctions {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
};

template <class F>
bool lookUp(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(library, name));
    return into != nullptr;
}

// The library's functions, or nullptr when it cannot be loaded or started.
const curlFunctions* loadCurl() {
    static const curlFunctions* loaded = []() -> const curlFunctions* {
        void* library = dlopen(curlLibrary, RTLD_NOW | RTLD_LOCAL);
        static curlFunctions f;
        const bool found = library && lookUp(library, "curl_global_init", f.globalInit) &&
                           lookUp(library, "curl_easy_init", f.easyInit) &&
                           lookUp(library, "curl_easy_setopt", f.easySetopt) &&
                           lookUp(library, "curl_easy_perform", f.easyPerform) &&
                           lookUp(library, "curl_easy_getinfo", f.easyGetinfo) &&
                           lookUp(library, "curl_easy_strerror", f.easyStrerror) &&
                           lookUp(library, "curl_easy_cleanup", f.easyCleanup) &&
                           lookUp(library, "curl_slist_append", f.slistAppend) &&
                           lookUp(library, "curl_slist_free_all", f.slistFreeAll);
        // Once, before any thread asks: the library's start is not safe to race.
        return found && f.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &f : nullptr;
    }();
    return loaded;
}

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
    explicit curlClient(const curlFunctions& curl) : lib(curl) {}

    response get(const std::string& url) override { return perform(url, nullptr, nullptr); }

    response post(const std::string& url, std::string_view body,
                  const std::string& contentType) override {
        return perform(url, &body, &contentType);
    }

  private:
    const curlFunctions& lib;

    response perform(const std::string& url, const std::string_view* body,
                     const std::string* contentType) const {
        response answer;
        CURL* curl = lib.easyInit();
        if (!curl) {
            answer.error = "the HTTP library could not start";
            return answer;
        }
        bodySink sink;
        curl_slist* headers = nullptr;
        lib.easySetopt(curl, CURLOPT_URL, url.c_str());
        lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
        lib.easySetopt(curl, CURLOPT_TIMEOUT, exchangeSeconds);
        lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, takeBody);
        lib.easySetopt(curl, CURLOPT_WRITEDATA, &sink);
        lib.easySetopt(curl, CURLOPT_USERAGENT, "zuvelo/" ZUVELO_VERSION);
        if (body) {
            headers = lib.slistAppend(headers, ("Content-Type: " + *contentType).c_str());
            lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
            lib.easySetopt(curl, CURLOPT_POST, 1L);
            lib.easySetopt(curl, CURLOPT_POSTFIELDS, body->data());
            lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(body->size()));
        }
        const CURLcode done = lib.easyPerform(curl);
        if (done == CURLE_OK) {
            lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
            answer.body = std::move(sink.body);
        } else {
            answer.error = sink.tooLarge ? "the answer was too large" : lib.easyStrerror(done);
        }
        lib.slistFreeAll(headers);
        lib.easyCleanup(curl);
        return answer;
    }
};

}  // namespace

std::unique_ptr<client> makeClient() {
    const curlFunctions* curl = loadCurl();
    if (!curl) {
        return nullptr;
    }
    return std::make_unique<curlClient>(*curl);
}

}  // namespace http
