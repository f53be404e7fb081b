// The outcome of one HTTP request, handed to its handler on the main thread: success, status
// code, body bytes, the error text of a failure, and the request it answers.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/services/http_request.h"

namespace engine {

class HttpResponse : public Ref {
  public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    // True for a completed transfer with a 2xx status.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return code_; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return {data_.begin(), data_.end()}; }
    const std::string& getErrorBuffer() const { return error_; }
    HttpRequest* getHttpRequest() const { return request_.get(); }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(long code) { code_ = code; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setErrorBuffer(std::string error) { error_ = std::move(error); }

  private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
};

} // namespace engine
