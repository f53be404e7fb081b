// The promotion catalogue: fetched once per launch from the promotion server, kept in the settings
// store as four "$"-joined lists, one promoted app picked from it and that app's image downloaded.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/services/http_client.h"
#include "engine/services/http_response.h"

namespace game {

// Keeps nothing itself: everything it learns goes to the settings store. It is never added to the
// node tree: the host bridge keeps the one that registered the device callback for the rest of the
// process, and each request keeps it alive until its handler has run.
class DetailForCrossPromotion : public engine::Node {
  public:
    static DetailForCrossPromotion* create();

    // Starts the fetch when one is still due in this launch; `layer` is not used further.
    void callForInformation(engine::Layer* layer);
    // The host's answer to "getInformationOfDevice"; both arguments are ignored.
    void getInformationOfDevice(engine::Ref* sender, const std::string& data);
    void downloadFile(const std::string& url);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    // Stores the catalogue's lists when it names at least one game; returns how many it named.
    int mainParsing(const std::vector<char>& bytes);
    void setNextItemtoShow();
    void downLoadImage(const std::string& url);
    void onImageDownLoaded(engine::HttpClient* client, engine::HttpResponse* response);

    // The catalogue address with its fixed query, in the order the server reads it.
    static std::string catalogueUrl();
    // Longer values are cut (at a character boundary), so one hostile entry cannot make the
    // store or the popup's text rendering carry megabytes.
    static constexpr std::size_t kMaxValueBytes = 4096;
};

} // namespace game
