// The outcome of one HTTP request, handed to its handler on the main thread: success, status
// code, body bytes, the error text of a failure, and the request it answers.
#pragma once

#include <memory>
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
    // What the request's worker step made of the body; null without a step or on failure.
    template <typename T> std::shared_ptr<const T> getWorkerResult() const {
        return std::static_pointer_cast<const T>(workerResult_);
    }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(long code) { code_ = code; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setErrorBuffer(std::string error) { error_ = std::move(error); }
    void setWorkerResult(std::shared_ptr<const void> result) { workerResult_ = std::move(result); }

  private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
    std::shared_ptr<const void> workerResult_;
};

} // namespace engine
