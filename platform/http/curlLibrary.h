// libcurl's functions as the HTTP client calls them, looked up when a board is first asked for;
// a table of its own so a test can stand in for one of them (an option the library refuses).
#pragma once

#include <curl/curl.h>

#include <memory>

#include "platform/http/http.h"

namespace http {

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

// The library's functions, started once; nullptr when it cannot be loaded or started.
const curlFunctions* loadCurl();

// The client over these functions, which must outlive it.
std::unique_ptr<client> makeCurlClient(const curlFunctions& curl);

}  // namespace http
