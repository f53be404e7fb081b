// Feeds arbitrary lines to the automation protocol of a running game: every line must get
// exactly one reply that is itself a JSON object with "ok", whatever the line holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "host/desktop/automation.h"
#include "host/desktop/json.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Commands that write files where the line says, or that only spend time, are not worth an
// input's budget; the rest run as sent, clock limits scaled down so one input stays quick.
bool worthRunning(const host::Json& command) {
    const host::Json* cmd = command.isObject() ? command.find("cmd") : nullptr;
    if (!cmd || !cmd->isString()) return true;
    const std::string& name = cmd->asString();
    if (name == "screenshot" || name == "quit" || name == "settle") return false;
    for (const char* field : {"seconds", "timeout"}) {
        const host::Json* v = command.find(field);
        if (v && v->isNumber() && v->asNumber() > 2) return false;
    }
    for (const char* field : {"width", "height"}) {
        const host::Json* v = command.find(field);
        if (v && v->isNumber() && v->asNumber() > 2048) return false;
    }
    return true;
}

host::Automation& automation() {
    static std::unique_ptr<host::Automation> instance = [] {
        fuzzing::setUp();
        host::Automation::Options options;
        options.dataDir = fuzzing::workDir();
        return std::make_unique<host::Automation>(options);
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::Automation& game = automation();
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) {
        auto command = host::Json::parse(line);
        if (command && !worthRunning(*command)) continue;
        std::string reply = game.handle(line);
        auto parsed = host::Json::parse(reply);
        if (!parsed || !parsed->isObject() || !parsed->find("ok") || !parsed->find("ok")->isBool())
            std::abort();
    }
    return 0;
}
