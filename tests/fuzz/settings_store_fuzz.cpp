// Opens a settings store file made of arbitrary bytes, as a damaged or planted file on the
// device would be. The store must always open (moving an unreadable file aside), read any key
// without failing, and keep a write it acknowledged across closing and opening again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/services/settings_store.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUp();
    fuzzing::emptyWorkDir();
    const std::string path = fuzzing::workDir() + "settings.sqlite";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::SettingsStore store;
    check(store.open(path));
    for (const char* key : {"sound", "isFirst", "RobotSelect", "head", "cp_app_name"}) {
        store.getBool(key);
        store.getInt(key);
        store.getString(key);
    }
    store.entries();
    store.setInt("RobotSelect", 3);
    store.setString("cp_app_name", "Gear$Sprocket");
    store.close();
    check(store.open(path));
    check(store.getInt("RobotSelect") == 3);
    check(store.getString("cp_app_name") == "Gear$Sprocket");
    store.close();
    return 0;
}
