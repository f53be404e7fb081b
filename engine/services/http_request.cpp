#include "engine/services/http_request.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

} // namespace engine
