// One HTTP request as the game builds it: method, address, headers, body, a tag that comes back
// with the response, and the handler (with the target it keeps alive) that receives it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

enum class HttpMethod { Get, Post, Put, Delete };

class HttpRequest : public Ref {
  public:
    using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;
    // Work on the body of a successful response that is too slow for the main thread (parsing
    // megabytes), run on the client's worker before the handler is queued. It must use plain
    // data only (nothing reference counted, no engine state); a result it returns reaches the
    // handler as HttpResponse::getWorkerResult in place of the body.
    using WorkerStep = std::function<std::shared_ptr<const void>(const std::vector<char>& body)>;

    // A new request with its one reference handed to the autorelease pool.
    static HttpRequest* create();

    void setMethod(HttpMethod method) { method_ = method; }
    HttpMethod getMethod() const { return method_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }
    // Each entry is one "Name: value" line.
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setBody(std::string body) { body_ = std::move(body); }
    const std::string& getBody() const { return body_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }

    void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return callback_; }
    void setWorkerStep(WorkerStep step) { workerStep_ = std::move(step); }
    const WorkerStep& getWorkerStep() const { return workerStep_; }
    // The object the handler works on; it is retained until the handler has run.
    void setTarget(Ref* target) { target_ = target; }
    Ref* getTarget() const { return target_.get(); }

  private:
    HttpMethod method_ = HttpMethod::Get;
    std::string url_;
    std::vector<std::string> headers_;
    std::string body_;
    std::string tag_;
    ResponseCallback callback_;
    WorkerStep workerStep_;
    RefPtr<Ref> target_;
};

} // namespace engine
