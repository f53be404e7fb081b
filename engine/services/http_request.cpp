/*
 * Creates requests that the autorelease pool frees unless someone retains them.
 */
#include "engine/services/http_request.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    return autoreleased(new HttpRequest());
}

} // namespace engine
