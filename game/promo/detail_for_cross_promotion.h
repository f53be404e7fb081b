// The promotion catalogue: fetched once per launch from the promotion server, kept in the settings
// store as four "$"-joined lists, one promoted app picked from it and that app's image downloaded.
#pragma once

#include <array>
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
    // Stores the catalogue's lists when it names at least one game; returns how many it stored.
    int mainParsing(const std::vector<char>& bytes);

    // A catalogue read into its four lists, without touching the store (safe on any thread).
    struct ParsedCatalogue {
        bool readable = false;
        std::string error;
        int games = 0;                    // Kept, at most kMaxGames.
        int ignored = 0;                  // Listed after the first kMaxGames.
        std::array<std::string, 4> lists; // Names, links, promotion texts, image addresses.
    };
    static ParsedCatalogue parseCatalogue(const char* data, std::size_t size);
    // Logs what the parse found and stores it when it holds a game; returns the games stored.
    int storeCatalogue(const ParsedCatalogue& catalogue);
    void setNextItemtoShow();
    void downLoadImage(const std::string& url);
    void onImageDownLoaded(engine::HttpClient* client, engine::HttpResponse* response);

    // A downloaded image as it was saved, without touching the store (safe on any thread).
    struct SavedImage {
        std::string path; // Stored for the popup even when nothing could be written there.
        bool decoded = false;
        bool written = false;
    };
    // Decodes the download and writes it as "folder + fileName", removing every other
    // downloaded image (all of them when nothing was written).
    static SavedImage saveImage(const std::vector<char>& body, const std::string& folder,
                                const std::string& fileName);

    // The catalogue address with its fixed query, in the order the server reads it.
    static std::string catalogueUrl();
    // Longer values are cut (at a character boundary), so one hostile entry cannot make the
    // store or the popup's text rendering carry megabytes.
    static constexpr std::size_t kMaxValueBytes = 4096;
    // A catalogue offers at most this many games; later ones are ignored, so neither parsing
    // nor the lists kept in the store grow with what a server sends.
    static constexpr int kMaxGames = 500;
};

} // namespace game
