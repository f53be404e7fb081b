// Where the promotion server lives and the fixed values the game reports to it, in one place, and
// the address building shared by the catalogue request and the download report.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace game {

// The defaults are our own made-up identifiers. No server is set by default: the desktop host sets
// one with --promo-server, and without one no promotion request leaves the device.
struct PromoConfig {
    // Base address of the promotion server, "host[:port]" or "http://host[:port]"; empty means
    // no server is configured.
    std::string server;
    // Reported as "user_id" with the catalogue request: 8-4-4-4-12 upper-case hexadecimal digits.
    std::string deviceId = "6F1C2B9E-4D3A-4B7E-9C21-5A8E0F3D7B42";
    // Reported as "bundle_id" with the catalogue request; the same app id the host reports.
    std::string applicationId = "com.boltwick.robotworkshop";
    // "brand_id" of the catalogue request and of the download report; they differ on purpose.
    std::string catalogueBrandId = "BWK-7301";
    std::string downloadBrandId = "BWK-7302";

    // The configuration every promotion object reads.
    static PromoConfig& shared();

    bool hasServer() const { return !server.empty(); }
    // "http://" and the server without trailing slashes, keeping a scheme the server names.
    std::string baseUrl() const;
    // The base address, the path and the query in the given order; values are used as they are.
    std::string url(const std::string& path,
                    const std::vector<std::pair<std::string, std::string>>& query) const;

    // Percent-encodes everything but the RFC 3986 unreserved characters, byte by byte.
    static std::string percentEncode(const std::string& value);
};

} // namespace game
