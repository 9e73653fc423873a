#pragma once
// The outcome of one `HttpRequest`, handed to its callback on the engine thread.
// Success means the transfer completed and the status was 2xx; any other outcome carries an
// error text (the transfer error, or "HTTP status N").

#include <string>
#include <vector>

namespace engine {

class HttpRequest;

class HttpResponse {
public:
    HttpResponse(HttpRequest* request, bool succeeded, long status, std::vector<char> body, std::string error)
        : request_(request), succeeded_(succeeded), status_(status), body_(std::move(body)), error_(std::move(error)) {}

    // The request this answers (its tag, URL); valid during the callback.
    HttpRequest* getHttpRequest() const { return request_; }
    bool isSucceed() const { return succeeded_; }
    // The last HTTP status received, or 0 when none (refused, time-out before headers, bad URL).
    long getResponseCode() const { return status_; }
    // The body received (also for a non-2xx status).
    const std::vector<char>* getResponseData() const { return &body_; }
    const std::string& getErrorBuffer() const { return error_; }

private:
    HttpRequest* request_;
    bool succeeded_;
    long status_;
    std::vector<char> body_;
    std::string error_;
};

} // namespace engine
