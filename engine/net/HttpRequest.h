#pragma once
// One HTTP request for `HttpClient`: method, URL, tag and the response callback.
// Reference-counted: the maker holds it; `HttpClient::send` retains it until the response was
// delivered. Clearing the callback before that (`setResponseCallback(nullptr)`) detaches the
// request: its response is dropped. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET };

    // Called on the engine thread with the response; both pointers live only during the call.
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // A new autoreleased request (GET, no URL, no tag, no callback).
    static HttpRequest* create();
    HttpRequest() = default;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // Extra request headers, "Name: value" each.
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::string tag_;
    std::vector<std::string> headers_;
    Callback callback_;
};

} // namespace engine
