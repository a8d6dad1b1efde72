#include "radude/package_manager/http.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <mutex>

#include "radude/package_manager/auth.hpp"
#include "radude/package_manager/error_texts.hpp"
#include "radude/package_manager/utils.hpp"

namespace pelmar_core::http {

namespace {
std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}
}  // namespace

std::string get(const std::string& url) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    utils::HttpClientBuilder builder;
    utils::set_client_identity(builder);
    CURL* curl = curl_easy_init();
    if (!curl) throw make_error("HttpSourceError::Request", {url, "failed to create an HTTP client"});
    std::string body;
    curl_slist* headers = nullptr;
    for (auto& [name, value] : builder.default_headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
    const auth::AuthPolicy* policy = auth::current_policy();
    const auth::Credential* credential = nullptr;
    if (policy) {
        std::optional<std::string> authorization;
        try {
            authorization = policy->authorization_for(url);
        } catch (...) {
            curl_slist_free_all(headers);
            curl_easy_cleanup(curl);
            throw;
        }
        if (authorization) {
            headers = curl_slist_append(headers, ("authorization: " + *authorization).c_str());
            credential = policy->credential_for(url);
            // Redirects must not carry the credential elsewhere.
            curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        }
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (!credential) curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (credential && status >= 400 && status < 500) auth::warn_if_credential_expired(*credential);
    if (code != CURLE_OK) throw make_error("HttpSourceError::Request", {url, curl_easy_strerror(code)}).with("url", url);
    if (status < 200 || status >= 300)
        throw make_error("HttpSourceError::Status", {url, std::to_string(status)}).with("status", std::to_string(status)).with("url", url);
    return body;
}

}  // namespace pelmar_core::http
