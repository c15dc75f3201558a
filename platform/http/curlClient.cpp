// The HTTP client over libcurl: one easy handle per request, bounded in time and in the size of
// what it takes in, limited to http and https so a board address cannot read local files. Every
// option is checked: a library that refuses one (the protocol limit needs 7.85) sends nothing.
// libcurl and the thirty libraries it brings are loaded only when a board is first asked for:
// linked in, they cost every start of the game about a third of its library loading.
#include <dlfcn.h>

#include "platform/http/curlLibrary.h"

namespace http {
namespace {

// The soname of libcurl 7.x and 8.x; the functions looked up exist in every one of them.
constexpr const char* curlLibrary = "libcurl.so.4";

template <class F>
bool lookUp(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(dlsym(library, name));
    return into != nullptr;
}

constexpr long connectSeconds = 5;
static_assert(connectSeconds < longestExchange.count());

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

// Sets a request's options one by one until the library refuses one, and remembers which.
class optionSetter {
  public:
    optionSetter(const curlFunctions& lib, CURL* curl) : lib(lib), curl(curl) {}

    template <class T>
    void set(CURLoption option, const char* name, T value) {
        if (!refused.empty()) {
            return;
        }
        if (const CURLcode code = lib.easySetopt(curl, option, value); code != CURLE_OK) {
            refused = std::string("libcurl refused the option ") + name + " (" +
                      lib.easyStrerror(code) + ")";
            if (option == CURLOPT_PROTOCOLS_STR) {
                refused += "; the game needs libcurl 7.85 or later";
            }
        }
    }
    // Empty when every option was taken; else one line naming the one refused.
    const std::string& failure() const { return refused; }

  private:
    const curlFunctions& lib;
    CURL* curl;
    std::string refused;
};

#define ZUVELO_SET(setter, option, value) setter.set(option, #option, value)

class curlClient : public client {
  public:
    explicit curlClient(const curlFunctions& curl) : lib(curl) {}

    response get(const std::string& url) override { return perform(url, nullptr, {}); }

    response post(const std::string& url, std::string_view body, const std::string& contentType,
                  const headerLines& headers) override {
        headerLines all{"Content-Type: " + contentType};
        all.insert(all.end(), headers.begin(), headers.end());
        return perform(url, &body, all);
    }

  private:
    const curlFunctions& lib;

    // The options of every request, then those of a POST.
    void setOptions(optionSetter& options, const std::string& url, bodySink& sink,
                    curl_slist* headers, const std::string_view* body) const {
        ZUVELO_SET(options, CURLOPT_URL, url.c_str());
        ZUVELO_SET(options, CURLOPT_PROTOCOLS_STR, "http,https");
        ZUVELO_SET(options, CURLOPT_FOLLOWLOCATION, 0L);
        ZUVELO_SET(options, CURLOPT_NOSIGNAL, 1L);
        ZUVELO_SET(options, CURLOPT_CONNECTTIMEOUT, connectSeconds);
        ZUVELO_SET(options, CURLOPT_TIMEOUT, static_cast<long>(longestExchange.count()));
        ZUVELO_SET(options, CURLOPT_WRITEFUNCTION, takeBody);
        ZUVELO_SET(options, CURLOPT_WRITEDATA, &sink);
        ZUVELO_SET(options, CURLOPT_USERAGENT, "zuvelo/" ZUVELO_VERSION);
        if (body) {
            ZUVELO_SET(options, CURLOPT_HTTPHEADER, headers);
            ZUVELO_SET(options, CURLOPT_POST, 1L);
            ZUVELO_SET(options, CURLOPT_POSTFIELDS, body->data());
            ZUVELO_SET(options, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        }
    }

    // The header lines as libcurl's list; nullptr when one could not be added, or one would
    // end early and start a header of its own.
    curl_slist* headerList(const headerLines& lines) const {
        curl_slist* list = nullptr;
        for (const std::string& line : lines) {
            curl_slist* longer = line.find_first_of("\r\n") == std::string::npos
                                     ? lib.slistAppend(list, line.c_str())
                                     : nullptr;
            if (!longer) {
                lib.slistFreeAll(list);
                return nullptr;
            }
            list = longer;
        }
        return list;
    }

    response perform(const std::string& url, const std::string_view* body,
                     const headerLines& lines) const {
        response answer;
        CURL* curl = lib.easyInit();
        if (!curl) {
            answer.error = "the HTTP library could not start";
            return answer;
        }
        bodySink sink;
        curl_slist* headers = body ? headerList(lines) : nullptr;
        optionSetter options(lib, curl);
        setOptions(options, url, sink, headers, body);
        if (body && !headers) {
            answer.error = "libcurl could not make the request's headers";
        } else if (!options.failure().empty()) {
            answer.error = options.failure();
        } else if (const CURLcode done = lib.easyPerform(curl); done != CURLE_OK) {
            answer.error = sink.tooLarge ? "the answer was too large" : lib.easyStrerror(done);
        } else if (lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status) != CURLE_OK) {
            answer.error = "libcurl gave no status of the answer";
        } else {
            answer.body = std::move(sink.body);
        }
        lib.slistFreeAll(headers);
        lib.easyCleanup(curl);
        return answer;
    }
};

}  // namespace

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

std::unique_ptr<client> makeCurlClient(const curlFunctions& curl) {
    return std::make_unique<curlClient>(curl);
}

std::unique_ptr<client> makeClient() {
    const curlFunctions* curl = loadCurl();
    if (!curl) {
        return nullptr;
    }
    return makeCurlClient(*curl);
}

}  // namespace http
